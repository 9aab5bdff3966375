#!/bin/sh
# Runs one tool on each of its rows of bad inputs and checks how it answers:
# a status of its own other than 0 (never the end by a signal an abort or a
# sanitizer brings), a message on standard error naming the argument or the
# file, and the folder it worked in left exactly as it was (no temporary,
# no half output, no existing file touched).
#
#   bad-input-table.sh TOOL BINARY TABLE SOURCE_DIR SCRATCH
#
# TABLE rows: TOOL NAMED ARGUMENT... ("#" starts a comment). The arguments
# are words without spaces, relative to the working folder, where the
# files below are made first, the good ones by the tool itself.
tool="$1"
binary="$2"
table="$3"
source_dir="$4"
scratch="$5"

rm -rf "$scratch"
mkdir -p "$scratch/work" || exit 1
cd "$scratch/work" || exit 1

fail_setup() {
  echo "setup failed: $*"
  exit 1
}

# What every tool is handed: a folder, an empty file, a file of junk, and a
# plain file where a folder belongs.
mkdir AFOLDER
: > EMPTY.x
printf 'this is no file of any kind a tool reads, only words and lines\n%.0s' 1 2 3 4 5 6 7 8 > JUNK.x
printf 'a plain file\n' > AFILE

# The first half of a file.
cut_half() {
  size=$(wc -c < "$1")
  head -c $((size / 2)) "$1" > "$2"
}

# A 4 x 2 picture, 24 bits, as a bitmap file.
write_bitmap() {
  printf 'BM\106\000\000\000\000\000\000\000\066\000\000\000' > "$1"
  printf '\050\000\000\000\004\000\000\000\002\000\000\000\001\000\030\000' >> "$1"
  printf '\000\000\000\000\020\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000' >> "$1"
  printf '\000\000\377\000\377\000\377\000\000\377\377\377' >> "$1"
  printf '\020\040\060\100\120\140\160\200\220\240\260\300' >> "$1"
}

case "$tool" in
  tob)
    cp "$source_dir/sample/story/story.tgs" ok.tgs
    "$binary" build ok.tgs story > /dev/null || fail_setup "tob build"
    cut_half story/MAIN.TOB CUT.TOB
    cut_half story/TGS_INIT.DAT CUTINIT.DAT
    # A folder where the last file of a build goes.
    rm story/TGS_INIT.DAT && mkdir story/TGS_INIT.DAT
    ;;
  cfg)
    cp "$source_dir/sample/settings/USER.CFG.txt" user.txt
    mkdir -p good CFGDIR/USER.CFG CUTCFG EMPTYCFG JUNKCFG
    "$binary" build user.txt good/USER.CFG || fail_setup "cfg build"
    cut_half good/USER.CFG CUTCFG/USER.CFG
    : > EMPTYCFG/USER.CFG
    cp JUNK.x JUNKCFG/USER.CFG
    ;;
  voiceinf)
    cp "$source_dir/sample/story/voices.txt" voices.txt
    ;;
  save)
    # One int variable, then the history flag.
    printf '\000\000\001\002\003\004\000' > state.bin
    "$binary" write ok.sav state.bin --title Hi --stored > /dev/null || fail_setup "save write"
    cut_half ok.sav CUT.sav
    ;;
  elg)
    write_bitmap ok.bmp
    "$binary" encode ok.bmp ok.elg || fail_setup "elg encode"
    "$binary" decode ok.elg ok.png || fail_setup "elg decode"
    cut_half ok.elg CUT.elg
    cut_half ok.png CUT.png
    ;;
  layout)
    "$binary" lgm ok.lgm P:1:0:0:255:1 || fail_setup "layout lgm"
    "$binary" lag ok.lag 1 --frame 0:0:0:0 --pattern 4x4:0:0 || fail_setup "layout lag"
    cut_half ok.lgm CUT.lgm
    cut_half ok.lag CUT.lag
    ;;
  lpk)
    mkdir members
    printf 'first member\n' > members/ONE.TXT
    printf 'second member\n' > members/TWO.TXT
    "$binary" pack members ok.lpk > /dev/null || fail_setup "lpk pack"
    cut_half ok.lpk CUT.lpk
    ;;
  sob)
    cp "$source_dir/tools/sob/example.sas" ok.sas
    "$binary" build ok.sas scripts || fail_setup "sob build"
    # A folder where one file of a build goes.
    rm scripts/USER_VAR.SOB && mkdir scripts/USER_VAR.SOB
    ;;
esac

snapshot() {
  find . -type f -exec cksum {} + | sort
  find . ! -type f | sort
}

cp -a . "$scratch/pristine" || exit 1
rows=0
failed=0
while read -r row_tool named arguments; do
  case "$row_tool" in
    "$tool") ;;
    *) continue ;;
  esac
  rows=$((rows + 1))
  before=$(snapshot)
  set -f
  # shellcheck disable=SC2086
  set -- $arguments
  set +f
  timeout -s KILL 300 "$binary" "$@" > "$scratch/stdout" 2> "$scratch/stderr" < /dev/null
  status=$?
  after=$(snapshot)
  problem=""
  if [ "$status" -eq 0 ]; then
    problem="status 0"
  elif [ "$status" -ge 124 ]; then
    problem="ended by signal or timeout (status $status)"
  elif [ ! -s "$scratch/stderr" ]; then
    problem="status $status with nothing on standard error"
  elif ! grep -qF -- "$named" "$scratch/stderr"; then
    problem="status $status, the message does not name \"$named\""
  fi
  if [ "$before" != "$after" ]; then
    problem="${problem:+$problem; }the working folder changed: $(printf '%s\n' "$after" | grep -vxF -- "$before" | tr '\n' ' ')"
  fi
  if [ -n "$problem" ]; then
    failed=$((failed + 1))
    echo "FAILED: $tool $arguments: $problem"
    sed 's/^/  stderr: /' "$scratch/stderr" | head -5
    head -c 300 "$scratch/stdout" | sed 's/^/  stdout: /' | head -3
  else
    echo "ok ($status): $tool $arguments: $(head -n 1 "$scratch/stderr")"
  fi
  if [ "$before" != "$after" ]; then
    # Put the folder back as it was for the next row.
    cd "$scratch" && rm -rf work && cp -a pristine work && cd work || exit 1
  fi
done < "$table"

echo "$tool: $rows rows, $failed failed"
[ "$rows" -gt 0 ] && [ "$failed" -eq 0 ]
