# Shared by the tests that load saves damaged in each of the ways
# `save damage` knows, through the program. A test is one step: either the
# first run, which makes the sound saves in a player's folder and keeps it,
# or the run of one damage kind, which starts from a copy of that folder
# with the damaged saves in place and compares its snapshots with the
# reviewed pictures. Each step plays in a folder of its own under
# WORK_FOLDER, with its own data, configuration and run-time folders (the
# last holds the single-copy guard), so the kinds run side by side.
# Sourced with the test's own arguments:
#   PROGRAM SAVE_TOOL GAME_FOLDER SCRIPTED_FOLDER WORK_FOLDER GOLDEN_FOLDER first-run KIND...
#   PROGRAM SAVE_TOOL GAME_FOLDER SCRIPTED_FOLDER WORK_FOLDER GOLDEN_FOLDER KIND
# The first run is given every kind the tests check, and fails when they are
# not exactly the kinds the save tool knows.
set -u
command -v compare >/dev/null 2>&1 || { echo "ImageMagick's compare is not installed"; exit 77; }
program=$1 savetool=$2 game=$3 scripted=$4 base=$5 golden=$6 step=$7
shift 7
first="$base/first-run"
work="$base/$step"
failed=0
rm -rf "$work"
mkdir -p "$work/data" "$work/config" && mkdir -m 700 "$work/runtime" || exit 1

# Runs the sample game headless on an input file; a run that does not end
# well ends the test with its output.
play() {
  : >"$work/run.log"
  (cd "$work" && XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
     "$program" --headless --input "$1" "/L$game") >>"$work/run.log" 2>&1
  status=$?
  [ $status -eq 0 ] || { echo "the run of $1 ended with status $status:"; cat "$work/run.log"; exit 1; }
}

# The first run's player's folder is kept for the kinds' runs (the same
# settings and read pages), and the kinds given must be those the tool knows.
finish_first_run() {
  cp -R "$work/data" "$work/data-after-save" || exit 1
  known=$("$savetool" damage --list | sort | tr '\n' ' ')
  given=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  [ "$known" = "$given" ] || { echo "the damage kinds checked ($given) are not those the save tool knows ($known)"; exit 1; }
  exit 0
}

# Each kind's run starts from the player's folder as the first run left it.
start_from_first_run() {
  [ -d "$first/data-after-save" ] || { echo "no first run in $first"; exit 1; }
  rm -rf "$work/data" && cp -R "$first/data-after-save" "$work/data" || exit 1
}

# check_shot SHOT PICTURE: the run's SHOT.png must equal the reviewed
# PICTURE.png; a different one is kept under failed/ to be looked at.
check_shot() {
  if [ ! -s "$work/$1.png" ]; then
    echo "$step: the run wrote no $1.png"; failed=1
  elif ! compare -metric AE "$golden/$2.png" "$work/$1.png" null: >/dev/null 2>&1; then
    mkdir -p "$work/failed" && cp "$work/$1.png" "$work/failed/$step-$1.png"
    echo "$step: $1.png differs from $2.png ($work/failed/$step-$1.png)"; failed=1
  fi
}
