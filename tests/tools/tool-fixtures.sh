#!/bin/sh
# The files the tool tables run among, made in the current folder:
#
#   . tool-fixtures.sh; make_tool_fixtures TOOL BINARY SOURCE_DIR
#
# or, for a table driver run as DRIVER TOOL BINARY TABLE SOURCE_DIR SCRATCH,
# enter_tool_scratch with those arguments: it sets $tool, $binary, $table,
# $source_dir and $scratch, and makes the fixtures in an empty
# $scratch/work, the current folder from then on.
#
# AFOLDER is a folder, AFILE a plain file, EMPTY.x an empty file, JUNK.x a
# file of words, AFIFO (and AFIFO.bmp, AFIFO.png) a FIFO; CUT.* is the first
# half of a good file the tool made itself, ok.* a good input.
fail_setup() {
  echo "setup failed: $*"
  exit 1
}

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

make_tool_fixtures() {
  # What every tool is handed: a folder, an empty file, a file of junk, a
  # plain file where a folder belongs, and a FIFO nobody writes to (an input
  # a tool must refuse at once, never wait on).
  mkdir AFOLDER
  : > EMPTY.x
  printf 'this is no file of any kind a tool reads, only words and lines\n%.0s' 1 2 3 4 5 6 7 8 > JUNK.x
  printf 'a plain file\n' > AFILE
  mkfifo AFIFO AFIFO.bmp AFIFO.png || fail_setup "mkfifo"

  case "$1" in
    tob)
      cp "$3/sample/story/story.tgs" ok.tgs
      "$2" build ok.tgs story > /dev/null || fail_setup "tob build"
      cut_half story/MAIN.TOB CUT.TOB
      cut_half story/TGS_INIT.DAT CUTINIT.DAT
      # A folder where the last file of a build goes.
      rm story/TGS_INIT.DAT && mkdir story/TGS_INIT.DAT
      ;;
    cfg)
      cp "$3/sample/settings/USER.CFG.txt" user.txt
      mkdir -p good CFGDIR/USER.CFG CUTCFG EMPTYCFG JUNKCFG
      "$2" build user.txt good/USER.CFG || fail_setup "cfg build"
      cut_half good/USER.CFG CUTCFG/USER.CFG
      : > EMPTYCFG/USER.CFG
      cp JUNK.x JUNKCFG/USER.CFG
      # A settings file's own name on a FIFO; values too wide for their
      # fields (a byte, the 16-bit count).
      mkdir FIFOCFG && mkfifo FIFOCFG/USER.CFG
      printf 'user.5 = 300\n' > wide.txt
      printf 'count = 70000\n' > count.txt
      ;;
    voiceinf)
      cp "$3/sample/story/voices.txt" voices.txt
      ;;
    save)
      # One int variable, then the history flag.
      printf '\000\000\001\002\003\004\000' > state.bin
      "$2" write ok.sav state.bin --title Hi --stored > /dev/null || fail_setup "save write"
      cut_half ok.sav CUT.sav
      ;;
    elg)
      write_bitmap ok.bmp
      "$2" encode ok.bmp ok.elg || fail_setup "elg encode"
      "$2" decode ok.elg ok.png || fail_setup "elg decode"
      cut_half ok.elg CUT.elg
      cut_half ok.png CUT.png
      ;;
    layout)
      "$2" lgm ok.lgm P:1:0:0:255:1 || fail_setup "layout lgm"
      "$2" lag ok.lag 1 --frame 0:0:0:0 --pattern 4x4:0:0 || fail_setup "layout lag"
      cut_half ok.lgm CUT.lgm
      cut_half ok.lag CUT.lag
      ;;
    lpk)
      mkdir members
      printf 'first member\n' > members/ONE.TXT
      printf 'second member\n' > members/TWO.TXT
      "$2" pack members ok.lpk > /dev/null || fail_setup "lpk pack"
      cut_half ok.lpk CUT.lpk
      ;;
    sob)
      cp "$3/tools/sob/example.sas" ok.sas
      "$2" build ok.sas scripts || fail_setup "sob build"
      # A folder where one file of a build goes.
      rm scripts/USER_VAR.SOB && mkdir scripts/USER_VAR.SOB
      # Numbers that do not fit or do not read: scene flags, a \x escape.
      printf 'scene MAIN flags 1 abc\n  ret\n' > flags.sas
      printf 'scene MAIN flags 1 70000\n  ret\n' > wideflags.sas
      printf 'scene MAIN\n  ret\ndata\nbad: string "\\xZZ"\n' > escape.sas
      ;;
  esac
}

enter_tool_scratch() {
  tool="$1"
  binary="$2"
  table="$3"
  source_dir="$4"
  scratch="$5"
  rm -rf "$scratch"
  mkdir -p "$scratch/work" || exit 1
  cd "$scratch/work" || exit 1
  make_tool_fixtures "$tool" "$binary" "$source_dir"
}
