#!/bin/sh
# The quick save and the load screen's save, damaged in one of the ways
# `save damage` knows, loaded by the title's "つづきから" and by F8 on the
# story's first page: each route says the save is damaged before anything
# is left, and the title (or the page) stays and goes on. The sound saves
# are made by the first run; the damaged pair takes their place for a run
# of its own, whose snapshots must equal the reviewed pictures.
#   damaged-loads.sh PROGRAM SAVE_TOOL GAME_FOLDER SCRIPTED_FOLDER WORK_FOLDER GOLDEN_FOLDER first-run KIND...
#   damaged-loads.sh PROGRAM SAVE_TOOL GAME_FOLDER SCRIPTED_FOLDER WORK_FOLDER GOLDEN_FOLDER KIND
. "$4/damaged-runs.sh"
quick_save() { ls "$work"/data/*/DATA11*.SAV 2>/dev/null | head -n 1; }
chosen_save() { ls "$work"/data/*/DATA0000.SAV 2>/dev/null | head -n 1; }
if [ "$step" = first-run ]; then
  play "$scripted/make-saves.input"
  quick=$(quick_save) chosen=$(chosen_save)
  [ -n "$quick" ] && [ -n "$chosen" ] || { echo "the first run did not write both saves"; exit 1; }
  cp "$quick" "$work/quick.sav" && cp "$chosen" "$work/chosen.sav" || exit 1
  finish_first_run "$@"
fi
start_from_first_run
quick=$(quick_save) chosen=$(chosen_save)
"$savetool" damage "$first/quick.sav" "$quick" "$step" && "$savetool" damage "$first/chosen.sav" "$chosen" "$step" ||
  { echo "$step: no damaged copies"; exit 1; }
play "$scripted/load-damaged-saves.input"
# The page after the notice is the page as it was before the load.
for pair in title-notice:title-notice title-after-notice:title-after-notice page-before-load:page-before-load \
            page-notice:page-notice page-after-notice:page-before-load page-next:page-next; do
  check_shot "${pair%%:*}" "${pair#*:}"
done
exit $failed
