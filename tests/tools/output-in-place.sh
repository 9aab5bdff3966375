#!/bin/sh
# Runs one tool on each of its rows of outputs.table and checks that an
# output which is not a plain file is written in place and stays what it
# was: a FIFO gets the bytes a plain file gets and stays a FIFO, a device
# stays a device (a node made here with mknod c 1 3 when run as root, then
# /dev/null itself), a link to standard output stays a link and the bytes
# come out there. A plain output goes through a temporary file that never
# stays behind. Every run has a time limit: a tool that blocks fails.
#
#   output-in-place.sh TOOL BINARY TABLE SOURCE_DIR SCRATCH
# The files every row is run among (tool-fixtures.sh), in $scratch/work.
. "$(dirname "$0")/tool-fixtures.sh"
enter_tool_scratch "$@"

root=false
[ "$(id -u)" -eq 0 ] && root=true
rows=0
failed=0
problem=""

fail() {
  problem="${problem:+$problem; }$*"
}

# The row's arguments, one a line, with "@" or "@NAME" replaced by $1.
arguments_for() {
  IFS=' '
  for word in $row_arguments; do
    case "$word" in
      @*) printf '%s\n' "$1" ;;
      *) printf '%s\n' "$word" ;;
    esac
  done
}

# Runs the tool with the output at $1 and standard output to $2; its
# status goes to $scratch/status, its standard error to $scratch/stderr.
run_to() {
  sink="$2"
  set -f
  old_ifs=$IFS
  IFS='
'
  # shellcheck disable=SC2046
  set -- $(arguments_for "$1")
  IFS=$old_ifs
  set +f
  timeout -s KILL 120 "$binary" "$@" > "$sink" 2> "$scratch/stderr" < /dev/null 4>&-
  echo $? > "$scratch/status"
}

no_temporary() {
  [ -e "$1.tmp" ] && fail "$1.tmp stayed behind"
}

while read -r row_tool kind row_arguments; do
  [ "$row_tool" = "$tool" ] || continue
  rows=$((rows + 1))
  problem=""
  name=OUT
  for word in $row_arguments; do
    case "$word" in
      @?*) name="${word#@}" ;;
    esac
  done
  rm -rf plain fifo node link
  mkdir plain fifo node link

  # A plain file: the bytes every other case is held to.
  run_to "plain/$name" "$scratch/stdout"; status=$(cat "$scratch/status")
  [ "$status" -eq 0 ] || fail "plain file: status $status: $(head -n 2 "$scratch/stderr")"
  [ -f "plain/$name" ] && [ ! -L "plain/$name" ] || fail "plain file: not written"
  no_temporary "plain/$name"

  # A FIFO, drained by a reader. The test holds a write end of its own
  # (which neither the reader nor the tool inherits) while the tool runs,
  # so that the reader never waits on a tool that never opened it, and
  # lets it go after.
  mkfifo "fifo/$name"
  exec 4<> "fifo/$name"
  cat "fifo/$name" > "$scratch/fifo.got" 4>&- &
  reader=$!
  run_to "fifo/$name" "$scratch/stdout"; status=$(cat "$scratch/status")
  exec 4>&-
  wait "$reader"
  [ "$status" -eq 0 ] || fail "FIFO: status $status: $(head -n 2 "$scratch/stderr")"
  [ -p "fifo/$name" ] || fail "FIFO: replaced by $(stat -c %F "fifo/$name")"
  cmp -s "$scratch/fifo.got" "plain/$name" || fail "FIFO: the reader got other bytes than the plain file"
  no_temporary "fifo/$name"

  # A character device node like /dev/null's, made here so that a tool
  # that would replace it replaces only this one.
  device_kept=true
  if $root; then
    mknod "node/$name" c 1 3
    run_to "node/$name" "$scratch/stdout"; status=$(cat "$scratch/status")
    [ "$status" -eq 0 ] || fail "device node: status $status: $(head -n 2 "$scratch/stderr")"
    if [ ! -c "node/$name" ] || [ "$(stat -c %t,%T "node/$name")" != "1,3" ]; then
      fail "device node: replaced by $(stat -c %F "node/$name")"
      device_kept=false
    fi
    no_temporary "node/$name"
  fi

  if [ "$kind" != named ]; then
    # /dev/null itself, once the node above stayed a node.
    if $device_kept; then
      run_to /dev/null "$scratch/stdout"; status=$(cat "$scratch/status")
      [ "$status" -eq 0 ] || fail "/dev/null: status $status: $(head -n 2 "$scratch/stderr")"
      [ -c /dev/null ] || fail "/dev/null: replaced by $(stat -c %F /dev/null)"
      no_temporary /dev/null
    fi
    # Standard output through a link of our own (standard output a file),
    # then through /dev/stdout (standard output a pipe) once the link stayed.
    ln -s /proc/self/fd/1 "link/$name"
    run_to "link/$name" "$scratch/link.got"; status=$(cat "$scratch/status")
    [ "$status" -eq 0 ] || fail "link to standard output: status $status: $(head -n 2 "$scratch/stderr")"
    if [ -L "link/$name" ]; then
      [ "$kind" = any ] && ! cmp -s "$scratch/link.got" "plain/$name" &&
        fail "link to standard output: other bytes than the plain file"
      no_temporary "link/$name"
      run_to /dev/stdout /dev/stdout | cat > "$scratch/pipe.got"
      status=$(cat "$scratch/status")
      [ "$status" -eq 0 ] || fail "/dev/stdout: status $status: $(head -n 2 "$scratch/stderr")"
      [ -L /dev/stdout ] || fail "/dev/stdout: replaced by $(stat -c %F /dev/stdout)"
      [ "$kind" = any ] && ! cmp -s "$scratch/pipe.got" "plain/$name" &&
        fail "/dev/stdout: other bytes than the plain file"
      [ -s "$scratch/pipe.got" ] || fail "/dev/stdout: nothing came out"
    else
      fail "link to standard output: replaced by $(stat -c %F "link/$name")"
    fi
  fi

  if [ -n "$problem" ]; then
    failed=$((failed + 1))
    echo "FAILED: $tool $row_arguments: $problem"
  else
    echo "ok: $tool $row_arguments"
  fi
done < "$table"

echo "$tool: $rows rows, $failed failed"
[ "$rows" -gt 0 ] && [ "$failed" -eq 0 ]
