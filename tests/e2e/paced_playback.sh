#!/usr/bin/env bash
# In a real terminal (tmux, 80x25), Alt-P plays a buffer of about 10,000 bytes at the default line
# speed: the picture is seen to grow over many frames, each a little more of it in drawing order,
# before the final picture. A second replay with "+" shows the new speed over row 25, a finishing
# key draws the rest at once and is thrown away, and the editing screen comes back.
# Usage: bash paced_playback.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

(cd "$WORK" && "$BIN" --init >/dev/null)
# Rows 1 to 20 filled cell by cell, each '#' in a colour of its own: 9,760 bytes.
{
  for r in $(seq 1 20); do
    printf '\033[%d;1H' "$r"
    for c in $(seq 1 80); do printf '\033[3%dm#' $(((r + c) % 7 + 1)); done
  done
} >"$WORK/Logo1.Buf"
size=$(stat -c %s "$WORK/Logo1.Buf")
((size > 9000 && size < 11000)) || fail "the buffer has $size bytes"

start_in_pane "$WORK"
wait_for "the cursor at 1,1" at 1 1

# The number of '#' cells drawn, when the picture is a prefix of the buffer's drawing order
# (full rows, then the start of one row, nothing else); -1 when it is not.
drawn() {
  picture | awk '
    { n = gsub(/#/, "#"); rest = $0; gsub(/[# ]/, "", rest) }
    rest != "" { bad = 1 }
    { if (n > 0 && (done || length($0) != n)) bad = 1
      if (n < 80) done = 1
      total += n }
    END { print bad ? -1 : total }'
}
drawn_is() { [[ $(drawn) -eq $1 ]]; }

alt p
wait_for "the playback prompt" status_has "暫存區ANSI顯示效果, 動畫資料暫存區(1-9)"
key 1
counts=()
last=0
for _ in $(seq 1 2000); do
  n=$(drawn)
  ((n >= 0)) || fail "a frame that is no prefix of the drawing"
  ((n >= last)) || fail "the picture went back from $last to $n cells"
  if ((n > last)); then counts+=("$n"); fi
  last=$n
  ((n == 1600)) && break
  sleep 0.02
done
((last == 1600)) || fail "the final picture did not come (last seen: $last cells)"
partial=$((${#counts[@]} - 1))
((partial >= 8)) || fail "only $partial partial pictures before the final one: ${counts[*]}"
echo "ok: the picture grows over $partial partial frames before the final one"
wait_for "the next choice" status_has "動畫資料暫存區(1-9)1"

# Again, one step faster, then a finishing key: the rest at once, the key thrown away.
key 1
key +
wait_for "the new speed over row 25" status_has "播放速度: 57600 bps"
n=$(drawn)
((n < 1600)) || fail "the replay was over before the speed showed"
key q
wait_for "the final picture at once" drawn_is 1600
wait_for "the next choice after the finishing key" status_has "動畫資料暫存區(1-9)1"
sleep 0.3
status_has "動畫資料暫存區(1-9)1" || fail "the finishing key reached the prompt: '$(line 25)'"
echo "ok: + shows the speed over row 25; another key finishes the buffer and is thrown away"

key x
wait_for "the editing screen back" drawn_is 0
wait_for "the status line back" status_has "ALT-H"
quit_editor
expect_exit 0
echo "ok: paced playback in a real terminal"
