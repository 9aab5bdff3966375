#!/bin/sh
# Runs a tool on an argument it must refuse: the tool ends with a status of
# its own (never by a signal, as an abort would end it) and names the
# argument on standard error.
#   refused-argument.sh NAMED TOOL ARGUMENT...
named="$1"
shift
err=$("$@" 2>&1 >/dev/null)
status=$?
if [ "$status" -eq 0 ]; then
  echo "accepted: $*"
  exit 1
fi
if [ "$status" -ge 128 ]; then
  echo "ended by signal $((status - 128)): $err"
  exit 1
fi
case "$err" in
  *"$named"*) exit 0 ;;
esac
echo "status $status, without naming \"$named\": $err"
exit 1
