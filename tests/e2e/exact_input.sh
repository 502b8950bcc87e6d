#!/usr/bin/env bash
# In a real terminal (tmux, 80x25): exact input and exact replay. A paste of mixed ASCII and
# Chinese in grid mode and in trace mode M types and records every character whole; different
# Alt-arrows alternating in one burst all act while a burst of one repeated arrow loses its
# waiting repeats; a paste of 3,000 CR LF lines gives 3,000 Enters; Ctrl-J changes nothing;
# Alt-G then three arrows 150 ms apart draws three steps. A relative trace with Alt-W, Alt-J's
# set position and move and a stamped macro replays (Alt-P) in place.
# Usage: bash exact_input.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

DIR="$WORK/art"
mkdir -p "$DIR"
(cd "$DIR" && "$BIN" --init >/dev/null)
printf '1,1,"STAMP1.ANS"\r\n' >"$DIR/Active.Cfg"
printf 'XY\033[1B\033[2DZW' >"$DIR/STAMP1.ANS"
big5() { printf '%s' "$1" | iconv -f UTF-8 -t CP950; }
paste_text() { # $1: the text, pasted as one burst (line ends as given)
  "${TM[@]}" set-buffer -b p -- "$1"
  "${TM[@]}" paste-buffer -r -b p -d -t kob
}
grid_on() { alt g; wait_for "grid mode on" status_has "格線"; wait_for "the grid message gone" screen_lacks "格線功能"; }
grid_is_off() { ! status_has "格線"; }
grid_off() { alt g; wait_for "grid mode off" grid_is_off; }
# Keys written to the terminal in one go, as hex bytes.
burst() { "${TM[@]}" send-keys -t kob -H "$@"; }

start_in_pane "$DIR" --blank
wait_for "the cursor at 1,1" at 1 1

# Ctrl-J (a lone LF) changes nothing.
key C-j
sleep 0.2
at 1 1 || fail "Ctrl-J moved the cursor"
[[ -z "$(line 1 | tr -d ' ')" ]] || fail "Ctrl-J typed something: '$(line 1)'"

# A paste of mixed text in grid mode: every character typed, none split or dropped.
grid_on
paste_text "ABCDEFGH你好世界"
wait_for "the pasted text in grid mode" at 1 17
[[ $(line 1) == "ABCDEFGH你好世界"* ]] || fail "grid-mode paste shows as '$(line 1)'"

# Alt-arrows alternating in one burst all act; one arrow repeated in a burst loses its repeats.
grid_off
key Home Down Down
wait_for "row 3" at 3 1
grid_on
alt_right=(1b 5b 31 3b 33 43) alt_down=(1b 5b 31 3b 33 42) alt_up=(1b 5b 31 3b 33 41)
burst "${alt_right[@]}" "${alt_down[@]}" "${alt_right[@]}" "${alt_down[@]}" "${alt_right[@]}" "${alt_up[@]}"
wait_for "the alternating Alt-arrows" at 4 4
right=(1b 5b 43)
burst "${right[@]}" "${right[@]}" "${right[@]}" "${right[@]}" "${right[@]}" "${right[@]}"
sleep 0.5
if at 4 16; then fail "a burst of one repeated arrow drew every repeat"; fi

# Alt-G off and on again, then three arrows 150 ms apart: three steps, none lost to the pause.
grid_off
key Home Down Down Down
wait_for "row 7" at 7 1
alt g
sleep 0.15
key Right
sleep 0.15
key Right
sleep 0.15
key Right
wait_for "three grid steps" at 7 7
[[ $(line 7 | tr -d ' ') == "──────"* ]] || fail "three arrows after Alt-G drew '$(line 7)'"
grid_off

# A paste of 3,000 short CR LF lines, then one letter: exactly 3,000 Enters (125 rounds of the
# 24 rows bring the cursor back to row 9, where it began).
key Home Down Down
wait_for "row 9" at 9 1
lines=$(for _ in $(seq 3000); do printf 'q\r\n'; done; printf Z)
paste_text "$lines"
wait_for "the 3,000-line paste" at 9 2
[[ $(line 9) == Z* ]] || fail "after the 3,000-line paste row 9 is '$(line 9)'"
quit_editor
expect_exit 0

# Trace mode M and a paste: every character recorded whole.
rm -f "$DIR/Logo1.Buf"
start_in_pane "$DIR" --blank
wait_for "the cursor at 1,1" at 1 1
choose_trace m 1
wait_for "tracing in mode M" status_has "記錄: M 1"
wait_for "the dialog gone" screen_lacks "ANSI 畫面資料追縱"
paste_text "台灣BBS藝術"
wait_for "the pasted text in mode M" at 1 12
want="\033[1;1H$(big5 台)\033[1;3H$(big5 灣)\033[1;5HB\033[1;6HB\033[1;7HS\033[1;8H$(big5 藝)\033[1;10H$(big5 術)"
expect_bytes "$DIR/Logo1.Buf" "$want"
quit_editor
expect_exit 0

# A relative trace: W after Alt-W at 4,8; S after Alt-J's set position 9,30; J after Alt-J's
# move right 5; Q after a two-row block stamped at 5,11. Alt-P draws it all where it was drawn.
rm -f "$DIR/Logo1.Buf"
start_in_pane "$DIR" --blank
wait_for "the cursor at 1,1" at 1 1
choose_trace k 1
wait_for "tracing in mode K" status_has "記錄: K 1"
alt r
wait_for "relative mode" status_has "相對"
key Down Down Down Tab Left Left
wait_for "4,8" at 4 8
alt w
text "W"
wait_for "W typed" at 4 9
alt j
wait_for "the cursor-code dialog" screen_has "游標控制碼選擇"
key 1 Enter 0 9 Enter 3 0 Enter Enter
wait_for "9,30" at 9 30
text "S"
wait_for "S typed" at 9 31
alt j
wait_for "the cursor-code dialog" screen_has "游標控制碼選擇"
key 4 Enter 0 5 Enter Enter
wait_for "9,36" at 9 36
text "J"
key Up Up Up Up Home Tab Right
wait_for "5,11" at 5 11
alt 1
wait_for "the stamp" row_has 6 "ZW"
key Tab Right
wait_for "5,21" at 5 21
text "Q"
wait_for "Q typed" at 5 22
drawn=$(picture)
alt p
wait_for "the playback prompt" status_has "動畫資料暫存區(1-9)"
key 1
wait_for "the replayed Q" row_has 5 "Q"
sleep 0.5
[[ $(picture) == "$drawn" ]] || fail "the replay differs from the drawing: $(diff <(echo "$drawn") <(picture) | head -8)"
key Escape
wait_for "back from playback" screen_has "W"
quit_editor
expect_exit 0

echo "PASS: pastes typed and traced whole, Alt-arrow bursts, repeats dropped, 3,000 pasted lines, Ctrl-J, keys during the grid message, a relative trace replayed in place"
