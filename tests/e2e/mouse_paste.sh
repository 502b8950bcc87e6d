#!/usr/bin/env bash
# In a real terminal (tmux, 80x25): the mouse and bracketed paste. The editor asks for SGR button
# and drag reports and for bracketed paste while it has the terminal, and gives them back at
# Alt-X, around the shell escape, and not at all with --no-mouse. Reports sent as the terminal
# sends them: a click places the cursor, a dragged box gives the buffer the arrows give, a colour
# is chosen by clicks in the colour dialog, X10 reports type nothing, a paste is one undo step.
# Usage: bash mouse_paste.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

DIR="$WORK/art"
mkdir -p "$DIR"
(cd "$DIR" && "$BIN" --init >/dev/null)

# The pane's mouse modes as tmux keeps them, one digit each: button and drag reports (1002,
# which tmux keeps in place of 1000) and the SGR form (1006).
modes() { "${TM[@]}" display-message -p -t kob '#{mouse_button_flag}#{mouse_sgr_flag}'; }
modes_are() { [[ $(modes) == "$1" ]]; }
# bytes TEXT: written to the pane as the terminal would send them.
bytes() { "${TM[@]}" send-keys -t kob -H $(printf '%s' "$1" | od -An -tx1 -v); }
# An SGR report: button code, column, row, M (press or move) or m (release).
report() { bytes "$(printf '\033[<%d;%d;%d%s' "$1" "$2" "$3" "$4")"; }
click() { report 0 "$1" "$2" M; report 0 "$1" "$2" m; }
# drag_box TOP LEFT BOTTOM RIGHT: the left button pressed at the top left, moved cell by cell
# round the box, released there.
drag_box() {
  local t=$1 l=$2 b=$3 r=$4 c row
  report 0 "$l" "$t" M
  for ((c = l + 1; c <= r; c++)); do report 32 "$c" "$t" M; done
  for ((row = t + 1; row <= b; row++)); do report 32 "$r" "$row" M; done
  for ((c = r - 1; c >= l; c--)); do report 32 "$c" "$b" M; done
  for ((row = b - 1; row >= t; row--)); do report 32 "$l" "$row" M; done
  report 0 "$l" "$t" m
}
trace_into() { # $1 mode letter, $2 buffer digit
  choose_trace "$1" "$2"
  wait_for "the dialog gone" screen_lacks "ANSI 畫面資料追縱"
}

[[ $(tmux -V) == "tmux 3."* ]] || { echo "SKIP: needs tmux 3 for the pane's mouse flags"; exit 0; }

start_in_pane "$DIR" --blank
wait_for "the cursor at 1,1" at 1 1
wait_for "mouse reports asked for" modes_are 11

# A click places the cursor; one on the status line does nothing; the wheel does nothing.
click 61 18
wait_for "the click at 18,61" at 18 61
click 5 25
report 65 10 10 M
sleep 0.3
at 18 61 || fail "a click on row 25 or the wheel moved the cursor"
# An X10 report (ESC [ M and three bytes) types nothing.
bytes "$(printf '\033[M !!')"
text "Q"
wait_for "Q typed at 18,61" at 18 62
row_has 18 "Q" || fail "Q not typed"
[[ $(line 18 | tr -d ' ') == "Q" ]] || fail "an X10 report typed something: '$(line 18)'"

# A box dragged in grid mode, traced in mode G: drawn, and recorded as the arrows record it.
alt g
wait_for "grid mode on" status_has "格線"
wait_for "the grid message gone" screen_lacks "格線功能"
trace_into g 1
drag_box 5 10 9 30
wait_for "the box's bottom corners" row_has 9 "└"
[[ $(line 5) == *"┐"* && $(line 9) == *"└"*"┘"* && $(line 7) == *"│"*"│"* ]] || fail "the dragged box: $(line 5) / $(line 9)"
cp "$DIR/Logo1.Buf" "$WORK/dragged.buf"
[[ -s "$WORK/dragged.buf" ]] || fail "the drag recorded nothing"
# Alt-U takes the whole drag back, records and all.
alt u
wait_for "the box undone" screen_lacks "┘"
[[ ! -s "$DIR/Logo1.Buf" ]] || fail "undo left records: $(od -c "$DIR/Logo1.Buf" | head -3)"
# The same box with the arrow keys, from a click at the same corner.
click 10 5
wait_for "the corner" at 5 10
# One arrow at a time: a repeat already waiting would be dropped, as a held key's are.
for c in $(seq 12 2 30); do key Right; wait_for "the arrow to 5,$c" at 5 "$c"; done
for r in $(seq 6 9); do key Down; wait_for "the arrow to $r,30" at "$r" 30; done
for c in $(seq 28 -2 10); do key Left; wait_for "the arrow to 9,$c" at 9 "$c"; done
for r in $(seq 8 -1 5); do key Up; wait_for "the arrow to $r,10" at "$r" 10; done
sleep 0.3
cmp -s "$WORK/dragged.buf" "$DIR/Logo1.Buf" ||
  fail "the dragged box's records differ from the arrows': $(od -c "$WORK/dragged.buf" | head -4) vs $(od -c "$DIR/Logo1.Buf" | head -4)"

# A bracketed paste is typed and undone as one step.
alt g
wait_for "grid mode off" screen_lacks "格線功能"
click 1 20
wait_for "row 20" at 20 1
"${TM[@]}" set-buffer -b p -- "ab中文cd"
"${TM[@]}" paste-buffer -p -b p -d -t kob
wait_for "the paste typed" at 20 9
row_has 20 "ab中文cd" || fail "the paste shows as '$(line 20)'"
alt u
wait_for "the paste undone in one step" at 20 1
[[ -z $(line 20 | tr -d ' ') ]] || fail "one undo left '$(line 20)'"

# The shell escape gives the mouse back and takes it again.
alt o
wait_for "the shell" modes_are 00
key e x i t Enter
wait_for "back from the shell" modes_are 11
quit_editor
expect_exit 0
modes_are 00 || fail "Alt-X left the mouse modes $(modes)"

# Colour mode: a swatch clicked twice sets the drawing colours (foreground 4 on background 2).
start_in_pane "$DIR" --blank --colour
wait_for "the cursor at 1,1" at 1 1
trace_into k 2
alt l
wait_for "the colour dialog" screen_has "顏色選擇"
click 19 7
click 19 7
wait_for "the colour dialog gone" screen_lacks "顏色選擇"
text "x"
wait_for "x typed" at 1 2
grep -q $'\033\\[0;31;42m' "$DIR/Logo2.Buf" || fail "the colour chosen by clicks was not recorded: $(od -c "$DIR/Logo2.Buf" | head -3)"
quit_editor
expect_exit 0

# --no-mouse asks for nothing.
start_in_pane "$DIR" --blank --no-mouse
wait_for "the cursor at 1,1" at 1 1
modes_are 00 || fail "--no-mouse asked for the mouse: $(modes)"
quit_editor
expect_exit 0

echo "PASS: mouse modes asked for and given back (Alt-X, shell, --no-mouse), a click, X10 reports dropped, a dragged box recorded as the arrows record it and undone in one step, a paste undone in one step, a colour chosen by clicks"
