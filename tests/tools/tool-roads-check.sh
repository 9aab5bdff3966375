#!/bin/sh
# Finds, in the tools' sources (tools/ and the sample's art programs), every
# number conversion and every open of a file that does not go through the
# one reader and the one opener: NumberArgument.h reads every number a tool
# takes (whole word, range of its field, a message naming the word) and
# ToolFiles.h opens every file (inputs as plain files or refused, a FIFO
# never waited on; outputs through a temporary file, or in place when they
# are not plain files). A new strtol, atoi, stoi, fopen, ifstream or open
# anywhere else fails the regular test run.
#
#   tool-roads-check.sh SOURCE_DIR [FIXTURE_DIR]
#
# With FIXTURE_DIR, the check is also run on each *.fixture file there,
# whose every line that is not a comment holds one such call: each must be
# found, and a call named only in a comment or a string must not be.
source_dir="$1"
fixture_dir="$2"

numbers='(^|[^A-Za-z0-9_])(strto(l|ul|ll|ull|q|uq|imax|umax|f|d|ld)|ato(i|l|ll|f)|sto(i|l|ll|ul|ull|f|d|ld)|s?scanf|fscanf|from_chars)[[:space:]]*\('
opens='(^|[^A-Za-z0-9_])(fopen|freopen|fdopen|open|open64|openat|creat|opendir|png_image_begin_read_from_file|png_image_write_to_file)[[:space:]]*\(|(^|[^A-Za-z0-9_])(std::)?(i|o)?fstream([^A-Za-z0-9_]|$)'

# The lines of the files named that hold such a call outside comments and
# strings, as FILE:LINE: TEXT.
offending() {
  for file in "$@"; do
    sed -e 's://.*$::' -e 's/"\([^"\\]\|\\.\)*"/""/g' -e "s/'\\([^'\\\\]\\|\\\\.\\)'/''/g" "$file" |
      grep -nE -- "$numbers|$opens" | sed "s|^|$file:|"
  done
}

status=0
files=$(find "$source_dir/tools" "$source_dir/sample/art" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' \) \
          ! -path "$source_dir/tools/ToolFiles.h" ! -path "$source_dir/tools/NumberArgument.h" | sort)
# shellcheck disable=SC2086
found=$(offending $files)
if [ -n "$found" ]; then
  echo "Numbers read or files opened outside NumberArgument.h and ToolFiles.h:"
  printf '%s\n' "$found"
  status=1
fi

if [ -n "$fixture_dir" ]; then
  for fixture in "$fixture_dir"/*.fixture; do
    expected=$(grep -cvE '^[[:space:]]*(//|$)' "$fixture")
    got=$(offending "$fixture" | wc -l)
    if [ "$got" -ne "$expected" ] || [ "$expected" -eq 0 ]; then
      echo "The check finds $got of the $expected calls in $fixture:"
      offending "$fixture"
      status=1
    fi
  done
fi

[ "$status" -eq 0 ] && echo "every number and every file of the tools goes through the one reader and opener"
exit "$status"
