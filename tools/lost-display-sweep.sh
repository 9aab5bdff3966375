#!/bin/sh
# Takes the X server away under the program at every moment of play the
# lost-display program test knows (start-up, the title, a page, each kind
# of box, the settings sheet, the drawn menu and file dialog, full screen,
# a transition, a save), RUNS times in each thread mode, in each build
# folder given, a few moments at a time; then prints one line per run:
# build, moment, thread mode, run, and how the program ended.
#
#   tools/lost-display-sweep.sh [-r RUNS] [-j JOBS] BUILD_FOLDER...
#
# The builds' test_game must be built (with the program and the sample
# game). The report is also left in lost-display-sweep.txt.
set -u
runs=5
jobs=2
while getopts r:j: option; do
  case $option in
    r) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) echo "usage: $0 [-r RUNS] [-j JOBS] BUILD_FOLDER..." >&2; exit 64 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-r RUNS] [-j JOBS] BUILD_FOLDER..." >&2; exit 64; }

moments="during start-up
later in start-up
as the window shows
at the title
at the title, running on
with the quit question open
with the frame's box open
with a script's box open
on a page
with the settings sheet open
with the drawn menu open
with the drawn file dialog open
in full screen
during a transition
during a save"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
report=lost-display-sweep.txt
: >"$report"

# One line per build and moment: the build folder, a tab, the moment.
for build in "$@"; do
  printf '%s\n' "$moments" | while IFS= read -r moment; do printf '%s\t%s\n' "$build" "$moment"; done
done >"$work/cases"

sweep_one() {
  build=$1 moment=$2 out=$3
  ORRIVEL_LOST_DISPLAY_SWEEP=$runs ORRIVEL_LOST_DISPLAY_MOMENT=$moment \
    ORRIVEL_LOST_DISPLAY_SWEEP_REPORT="$out.report" \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/bin/test_game" --gtest_filter=LostDisplayProgramTest.Sweep >"$out.log" 2>&1
  sed "s|^|$(basename "$build")\t|" "$out.report" 2>/dev/null
}

count=0
while IFS="$(printf '\t')" read -r build moment; do
  count=$((count + 1))
  sweep_one "$build" "$moment" "$work/$count" >>"$work/$count.lines" &
  # A few at a time: each run holds a display, a window manager and the
  # program.
  if [ $((count % jobs)) -eq 0 ]; then wait; fi
done <"$work/cases"
wait
cat "$work"/*.lines | sort >"$report"
cat "$report"
