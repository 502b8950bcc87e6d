#!/usr/bin/env bash
# Under Xvfb, a real xterm driven by xdotool (pointer moves, button presses, keys): a box dragged
# in grid mode while tracing is recorded as the arrow keys record it (their trace made in tmux),
# and after Alt-X the xterm's own mouse is back: a drag selects the text the editor left.
# Screenshots are kept in e2e-artefacts/xterm_mouse/ of the folder the test runs in.
# Skipped, with a message, where Xvfb, xterm, xdotool or xsel are missing.
# Usage: bash xterm_mouse.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

for tool in Xvfb xterm xdotool xsel; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (make test installs xvfb, xterm, xdotool, xsel)"; exit 0; }
done
ART="$PWD/e2e-artefacts/xterm_mouse"
mkdir -p "$ART"
rm -f "$ART"/*
shot() { command -v xwd >/dev/null && xwd -root -silent -out "$ART/$1.xwd" || true; }

# A display of our own.
n=90
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB=$!
export DISPLAY=":$n"
XTERM=""
stop_x() {
  [[ -n $XTERM ]] && kill "$XTERM" 2>/dev/null || true
  kill "$XVFB" 2>/dev/null || true
  wait 2>/dev/null || true
  cleanup
}
trap stop_x EXIT
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done
xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"

DIR="$WORK/xart"
mkdir -p "$DIR"
(cd "$DIR" && "$BIN" --init >/dev/null)
xterm -geometry 80x25+0+0 -b 0 -fn fixed -xrm 'XTerm*allowSendEvents: false' \
  -e sh -c "$WORK/run.sh $DIR --blank --ambiwidth=single; sleep 120" >"$WORK/xterm.log" 2>&1 &
XTERM=$!
WID=$(xdotool search --sync --onlyvisible --class xterm | head -n1)
eval "$(xdotool getwindowgeometry --shell "$WID")"
CW=$((WIDTH / 80)) CH=$((HEIGHT / 25))
for _ in $(seq 200); do [[ -e $DIR/Logo1.Buf ]] && break; sleep 0.05; done
[[ -e $DIR/Logo1.Buf ]] || fail "the editor did not start in the xterm: $(cat "$WORK/err" 2>/dev/null)"
sleep 1
xdotool windowfocus --sync "$WID" 2>/dev/null || true
# The pointer to the middle of the cell at row $1, column $2.
to() { xdotool mousemove --window "$WID" $((($2 - 1) * CW + CW / 2)) $((($1 - 1) * CH + CH / 2)); sleep 0.02; }
keys() { xdotool key --delay 80 "$@"; sleep 0.4; }

keys H E L L O
keys alt+g
sleep 0.6
keys alt+t
keys g Return
keys 1 Return
keys Return
# The box: pressed at 5,10, moved cell by cell round to 9,30 and back, released.
to 5 10
xdotool mousedown 1
for ((c = 11; c <= 30; c++)); do to 5 $c; done
for ((r = 6; r <= 9; r++)); do to $r 30; done
for ((c = 29; c >= 10; c--)); do to 9 $c; done
for ((r = 8; r >= 5; r--)); do to $r 10; done
xdotool mouseup 1
sleep 0.5
shot 1-dragged-box
keys alt+x
keys y
for _ in $(seq 100); do [[ -e $WORK/rc ]] && break; sleep 0.05; done
[[ $(cat "$WORK/rc" 2>/dev/null) == 0 ]] || fail "the editor in the xterm ended with $(cat "$WORK/rc" 2>/dev/null)"
cp "$DIR/Logo1.Buf" "$WORK/xterm.buf"
[[ -s "$WORK/xterm.buf" ]] || fail "the drag in the xterm recorded nothing"

# The xterm's own mouse: a drag over the whole window selects the picture left on it.
sleep 0.5
to 1 1
xdotool mousedown 1
to 12 40
to 25 80
xdotool mouseup 1
sleep 0.3
shot 2-selected-after-exit
sel=$(xsel -o -p 2>/dev/null || true)
[[ $sel == *HELLO* ]] || fail "after Alt-X a drag selected no text (the xterm still reports the mouse): '$sel'"

# The same box with the arrow keys, in tmux: the same records.
REF="$WORK/tart"
mkdir -p "$REF"
(cd "$REF" && "$BIN" --init >/dev/null)
start_in_pane "$REF" --blank --ambiwidth=single
wait_for "the cursor at 1,1" at 1 1
text "HELLO"
alt g
wait_for "grid mode on" status_has "格線"
wait_for "the grid message gone" screen_lacks "格線功能"
choose_trace g 1
wait_for "the dialog gone" screen_lacks "ANSI 畫面資料追縱"
"${TM[@]}" send-keys -t kob -H $(printf '\033[<0;10;5M\033[<0;10;5m' | od -An -tx1 -v)
wait_for "the corner" at 5 10
# One arrow at a time: a repeat already waiting would be dropped, as a held key's are.
for c in $(seq 12 2 30); do key Right; wait_for "the arrow to 5,$c" at 5 "$c"; done
for r in $(seq 6 9); do key Down; wait_for "the arrow to $r,30" at "$r" 30; done
for c in $(seq 28 -2 10); do key Left; wait_for "the arrow to 9,$c" at 9 "$c"; done
for r in $(seq 8 -1 5); do key Up; wait_for "the arrow to $r,10" at "$r" 10; done
quit_editor
expect_exit 0
cmp -s "$WORK/xterm.buf" "$REF/Logo1.Buf" ||
  fail "the xterm's dragged box differs from the arrows': $(od -c "$WORK/xterm.buf" | head -4) vs $(od -c "$REF/Logo1.Buf" | head -4)"

echo "PASS: a box dragged in a real xterm recorded as the arrows record it; after Alt-X the xterm selects text again (screenshots in $ART)"
