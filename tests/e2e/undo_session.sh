#!/usr/bin/env bash
# In a real terminal (tmux, 80x25): a box drawn while tracing in mode G, its last two strokes
# undone with Alt-U and drawn differently, then Alt-X y. Started again on a blank screen, Alt-P
# replays buffer 1: the replay shows the second drawing only, never the undone strokes.
# Usage: bash undo_session.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

(cd "$WORK" && "$BIN" --init >/dev/null)
start_in_pane "$WORK" --blank
wait_for "the cursor at 1,1" at 1 1

# Tracing in mode G into an emptied buffer 1; mode G turns grid drawing on.
choose_trace g 1
wait_for "tracing on in mode G, buffer 1" status_has "記錄: G 1"
wait_for "the dialog gone" screen_lacks "ANSI 畫面資料追縱"

# Strokes one key at a time: in grid mode a second key already waiting is dropped.
# stroke KEY ROW COL: press KEY and wait for the pen at ROW, COL.
stroke() {
  key "$1"
  wait_for "the pen at $2,$3" at "$2" "$3"
}
stroke Down 2 1
stroke Down 3 1
stroke Right 3 3
stroke Right 3 5
stroke Right 3 7
stroke Down 4 7
stroke Down 5 7
stroke Left 5 5
stroke Left 5 3
stroke Left 5 1
stroke Up 4 1
stroke Up 3 1
boxed=$(picture)

# Undo the two Up strokes: the pen goes back to row 5, column 1 and the left side is gone.
alt u
wait_for "the first undo" at 4 1
alt u
wait_for "the second undo" at 5 1
[[ $(picture) != "$boxed" ]] || fail "the undos left the picture as it was"

# Drawn differently: down and to the right, away from the box.
stroke Down 6 1
stroke Down 7 1
stroke Right 7 3
final=$(picture)
[[ $final != "$boxed" ]] || fail "the second drawing is the first one"

quit_editor
expect_exit 0

# A new run on a blank screen replays buffer 1 with Alt-P.
start_in_pane "$WORK" --blank
wait_for "the cursor at 1,1" at 1 1
alt p
wait_for "the playback prompt" row_has 25 "動畫資料暫存區(1-9)"
key 1
replayed() { [[ $(picture) == "$final" ]]; }
wait_for "the replay to show the second drawing" replayed
key Escape
wait_for "the status line back" status_has "記錄: N"
quit_editor
expect_exit 0
echo "ok: undone strokes are not in the replay"
