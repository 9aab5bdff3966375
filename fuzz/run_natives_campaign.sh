#!/bin/sh
# Seeded campaign of the natives fuzzer without libFuzzer:
#   fuzz/run_natives_campaign.sh <fuzz_NativesFuzz> <out folder> <first seed> <chunks> <inputs per chunk>
# Each chunk runs in a world of its own under <out folder>/<seed>: HOME, the
# XDG folders, TMPDIR (where the game folder with its save folder is made)
# and the working folder. A chunk is clean when the program says it ran all
# its inputs and nothing was reported; a clean chunk whose world holds
# anything besides the run's own files and the empty HOME and XDG folders
# wrote outside the game and save folders. Failed chunks are kept, with
# every input their process ran up to its end (natives-run.bin, replayable by
# the program as a fuzz input: the groups run in order, as they ran); the
# tally goes to <out folder>/campaign.log. Run two of these side by side at
# most. The game loads its movie library, pixel operations and Ogg codec
# from beside the program, as in the build's bin folder: a copy of the
# program run elsewhere needs them copied beside it, or the runs would miss
# the movies, the sounds and the packed kernels.
# The sanitizer runtime's record of each library's thread-local block is
# left off (intercept_tls_get_addr=0, as in make test): with it, GCC 12's
# leak checker took a block that malloc placed 16 bytes past a page start
# for one with an old C library's header, and crashed at the exit scan
# ("Tracer caught signal") after every input ran with nothing reported. Should
# the checker still crash on its own, the chunk says nothing of the program:
# it is run once more, from a clean world, and counted only if that run is
# clean; one that crashes again is kept and logged apart from the failures,
# as one whose leak check never finished.
set -u
program=$1; out=$2; seed=$3; chunks=$4; runs=$5
for library in WENDLE.so tvpgl.so wuvorbis.so; do
  if [ ! -f "$(dirname "$program")/$library" ]; then
    echo "run_natives_campaign.sh: $library is not beside $program" >&2
    exit 2
  fi
done
mkdir -p "$out"
run_chunk() {
  rm -rf "$d"
  mkdir -p "$d/home" "$d/tmp" "$d/xdg/config" "$d/xdg/data" "$d/xdg/cache" "$d/xdg/state" "$d/xdg/runtime"
  chmod 700 "$d/xdg/runtime"
  (cd "$d" && env HOME="$d/home" TMPDIR="$d/tmp" XDG_CONFIG_HOME="$d/xdg/config" XDG_DATA_HOME="$d/xdg/data" \
    XDG_CACHE_HOME="$d/xdg/cache" XDG_STATE_HOME="$d/xdg/state" XDG_RUNTIME_DIR="$d/xdg/runtime" \
    ORRIVEL_NATIVES_FUZZ_RUNS="$runs:$s" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$program" >out.txt 2>err.txt)
}
all_ran_clean() {
  grep -q "random inputs of seed $s ran" "$d/out.txt" &&
    ! grep -q "runtime error\|Sanitizer\|past its time" "$d/err.txt"
}
only_leak_checker_crashed() {
  grep -q "random inputs of seed $s ran" "$d/out.txt" &&
    grep -q "Tracer caught signal" "$d/err.txt" &&
    ! grep -q "runtime error\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer: detected\|past its time" "$d/err.txt"
}
i=0
while [ "$i" -lt "$chunks" ]; do
  s=$((seed + i)); d=$out/$s
  run_chunk
  if ! all_ran_clean && only_leak_checker_crashed; then
    echo "RERUN seed $s: the leak checker crashed on its own" >>"$out/campaign.log"
    run_chunk
  fi
  if all_ran_clean; then
    extra=$(cd "$d" && find . -mindepth 1 |
            grep -v -E '^\./(out\.txt|err\.txt|natives-(run|group)\.bin|home|tmp|xdg|xdg/(config|data|cache|state|runtime))$')
    if [ -n "$extra" ]; then
      echo "OUTSIDE seed $s: $extra" >>"$out/campaign.log"
    else
      grep "random inputs" "$d/out.txt" >>"$out/campaign.log"
      rm -rf "$d"
    fi
  elif only_leak_checker_crashed; then
    echo "LEAK CHECK UNFINISHED seed $s: every input ran with nothing reported, not counted" >>"$out/campaign.log"
  else
    echo "FAILED seed $s" >>"$out/campaign.log"
  fi
  i=$((i + 1))
done
