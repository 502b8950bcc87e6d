#!/usr/bin/env bash
# Alt-X y when Last.sav cannot be written (a folder stands there): the editor ends with status 0,
# the picture stays on the normal screen, and a line after it says what was not saved and why.
# Usage: bash unsaved_exit.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

(cd "$WORK" && "$BIN" --init >/dev/null)
mkdir "$WORK/Last.sav"
"${TM[@]}" new-session -d -s kob -x 80 -y 25 "PS1='kobtest\$ ' /bin/sh"
key "clear; $(launch_command "$WORK" --blank)" Enter
wait_for "the editor to start" started
text "UNSAVED"
wait_for "the typed text" row_has 1 "UNSAVED"
quit_editor
expect_exit 0
wait_for "the picture on the normal screen" screen_has "UNSAVED"
grep -qF "the picture was not saved in Last.sav: it is a folder" "$WORK/err" ||
  fail "no word of the unsaved picture: '$(cat "$WORK/err")'"
[[ -d "$WORK/Last.sav" ]] || fail "the folder in the way was touched"
echo "PASS: an exit picture that cannot be saved is told after the exit"
