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
# The files every row is run among (tool-fixtures.sh), in $scratch/work.
. "$(dirname "$0")/tool-fixtures.sh"
enter_tool_scratch "$@"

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
  timeout -s KILL 120 "$binary" "$@" > "$scratch/stdout" 2> "$scratch/stderr" < /dev/null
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
