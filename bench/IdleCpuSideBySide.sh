#!/bin/sh
# Two builds of the program waiting on the same page of the sample game in
# a window, measured by IdleCpuOnXvfb.sh one after the other, alternated
# RUNS times (3), so that both meet the same machine: a change's idle cost
# beside the build before it. Each line is one run; the last two lines
# give each build's mean share of a core.
#   bench/IdleCpuSideBySide.sh BEFORE AFTER [GAME_FOLDER]
# (BEFORE and AFTER are the programs, e.g. old/bin/orrivel build/bin/orrivel;
# the game defaults to build/sample-game)
set -u
[ $# -ge 2 ] || { echo "usage: $0 BEFORE AFTER [GAME_FOLDER]"; exit 2; }
before=$1
after=$2
game=${3:-build/sample-game}
runs=${RUNS:-3}
here=$(dirname "$0")
share() { TRACE=0 "$here/IdleCpuOnXvfb.sh" "$1" "$game" | sed -n 's/^idle on a page in a window: \([0-9.]*\) %.*/\1/p'; }
all_before=""
all_after=""
for run in $(seq "$runs"); do
  b=$(share "$before")
  a=$(share "$after")
  echo "run $run: before $b %, after $a % of a core"
  all_before="$all_before $b"
  all_after="$all_after $a"
done
mean() { echo "$@" | awk '{ s = 0; for (i = 1; i <= NF; ++i) s += $i; if (NF) printf "%.2f", s / NF }'; }
echo "before: $(mean $all_before) % of a core (runs:$all_before)"
echo "after:  $(mean $all_after) % of a core (runs:$all_after)"
