#!/usr/bin/env bash
# A terminal smaller than 80x25, in tmux at 60x20: the notice tells the size and the way out;
# Alt-X asks, any other key goes back to the notice, y ends the editor with status 0 and the
# picture kept (Last.sav and the normal screen); Ctrl-C does the same; other keys do nothing.
# Usage: bash small_terminal.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

(cd "$WORK" && "$BIN" --init >/dev/null)
kept_row1() { "$BIN" export --to=utf8 -o - "$WORK/Last.sav" 2>/dev/null | head -n 1 | sed 's/\x1b\[[0-9;]*m//g'; }

# Drawn at 80x25, then the terminal shrinks.
start_in_pane "$WORK" --blank
text "SMALL"
wait_for "the typed text" row_has 1 "SMALL"
"${TM[@]}" resize-window -t kob -x 60 -y 20
wait_for "the too-small notice" row_has 1 "KOBALTINE needs 80x25 (now 60x20)"
row_has 2 "Alt-X or Ctrl-C ends it" || fail "the notice does not tell the way out"
text "xyz"
alt z
sleep 0.3
ended && fail "a key other than Alt-X or Ctrl-C ended the editor"
row_has 1 "needs 80x25" || fail "other keys left the notice"
alt x
wait_for "the question" row_has 2 "(YN)"
key n
wait_for "the notice again" row_has 2 "Alt-X or Ctrl-C ends it"
ended && fail "n to the question ended the editor"
alt x
wait_for "the question again" row_has 2 "(YN)"
key y
expect_exit 0
[[ $(kept_row1) == SMALL* ]] || fail "Last.sav does not hold the picture: '$(kept_row1)'"
# The picture is printed on the normal screen; at 20 rows its first rows are in the history.
with_history() { "${TM[@]}" capture-pane -p -S -100 -t kob; }
wait_for "the picture on the normal screen" eval 'with_history | grep -qF SMALL'
with_history | grep -qF "xyz" && fail "keys typed under the notice reached the picture"
echo "ok: Alt-X y under the notice ends with status 0, the picture kept"

# Started small: Ctrl-C ends it the same way.
rm -f "$WORK/rc"
touch -d "2001-01-01" "$WORK/Last.sav"
stop_server
"${TM[@]}" new-session -d -s kob -x 60 -y 20 "$(launch_command "$WORK")"
wait_for "the too-small notice at start" row_has 1 "KOBALTINE needs 80x25 (now 60x20)"
key C-c
expect_exit 0
[[ $(stat -c %Y "$WORK/Last.sav") -gt $(date -d 2001-01-02 +%s) ]] || fail "Ctrl-C under the notice kept no picture"
[[ $(kept_row1) == SMALL* ]] || fail "the picture kept is not the one started with: '$(kept_row1)'"
echo "PASS: a terminal below 80x25 can always be left, keeping the picture"
