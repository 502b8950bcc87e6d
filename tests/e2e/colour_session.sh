#!/usr/bin/env bash
# In a real terminal (tmux, 80x25), colour mode: a picture drawn in grey, bright red, green and
# bright white, with a two-colour Chinese character made by Alt-M, traced into buffer 1. Played
# back with Alt-P it shows the same characters in the same colours (capture-pane -e), and the
# buffer holds the colour codes byte for byte. Its HTML export, read back in headless Chromium,
# shows both halves of the two-colour character in their own colours (skipped without Chromium).
# Usage: bash colour_session.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

# The option is told by --help, and excludes the monochrome look.
"$BIN" --help | grep -q -- "--colour" || fail "--help does not tell --colour"
rc=0
"$BIN" --colour --mono 2>/dev/null || rc=$?
[[ $rc == 2 ]] || fail "--colour --mono ended with $rc, not the usage error 2"

DIR="$WORK/art"
mkdir -p "$DIR"
(cd "$DIR" && "$BIN" --init >/dev/null)
# NO_COLOR asks for the monochrome look, which --colour overrides: the colours must show.
EDITOR_ENV=(NO_COLOR=1)
start_in_pane "$DIR" --colour
wait_for "the colour-mode label" status_has "彩色"

choose_trace k 1
wait_for "tracing on in mode K, buffer 1" status_has "記錄: K 1"
wait_for "the dialog gone" screen_lacks "ANSI 畫面資料追縱"

# colour_dialog KEY...: Alt-L, the keys, Enter, and the dialog gone again.
colour_dialog() {
  alt l
  wait_for "the colour dialog" screen_has "顏色選擇"
  key "$@" Enter
  wait_for "the colour dialog gone" screen_lacks "顏色選擇"
}

text "grey"
wait_for "grey typed" at 1 5
colour_dialog Right Right Right Right Right          # foreground 12, bright red
text "red中文"
wait_for "red and two characters typed" at 1 12
key Left Left Left                                   # the second half of 中
wait_for "the cursor on the second half" at 1 9
colour_dialog Down                                   # bright red on blue
alt m
wait_for "the cursor past the painted half" at 1 10
key Left Left
wait_for "the cursor on the first half" at 1 8
wait_for "the two-colour mark" status_has "中*"
key Right Right Right Right
colour_dialog Left Left Left Left Left Left Left Left Left Left Up   # green on black
text "green"
wait_for "green typed" at 1 17
key Enter
alt c
wait_for "the attribute dialog" screen_has "屬性控制碼選擇"
key 1 Enter
wait_for "the attribute dialog gone" screen_lacks "屬性控制碼選擇"
text "white"
wait_for "white typed" at 2 6

# The first rows as the terminal shows them, colours included, without the codes that only
# colour the blanks after the last character.
rows() { "${TM[@]}" capture-pane -e -p -t kob | sed -n '1,2p' | sed -E 's/(\x1b\[[0-9;]*m)+$//'; }
drawn=$(rows)
grep -qF $'\e[91mred' <<<"$drawn" || fail "no bright red text in: $(cat -v <<<"$drawn")"
grep -qF $'\e[32mgreen' <<<"$drawn" || fail "no green text in: $(cat -v <<<"$drawn")"

alt p
wait_for "the playback question" status_has "暫存區ANSI顯示效果"
key 1
wait_for "the picture played" screen_has "white"
played=$(rows)
[[ $played == "$drawn" ]] || fail "the replay differs:
drawn:  $(cat -v <<<"$drawn")
played: $(cat -v <<<"$played")"
key Escape
wait_for "the editor back" status_has "記錄: K 1"

quit_editor
expect_exit 0
expect_bytes "$DIR/Logo1.Buf" '\033[0m\033[1;1Hg\033[1;2Hr\033[1;3He\033[1;4Hy\033[0;1;31m\033[1;5Hr\033[1;6He\033[1;7Hd\033[1;8H\xa4\xa4\033[1;10H\xa4\xe5\r\n\033[0;1;31;44m\033[1;9H\033[0;1;31;44m\xa4\033[0;32m\033[1;12Hg\033[1;13Hr\033[1;14He\033[1;15He\033[1;16Hn\033[0;1m\033[2;1Hw\r\n\033[2;2Hh\033[2;3Hi\033[2;4Ht\033[2;5He'
echo "ok: a colour picture with a two-colour character replays in its colours"

source "$(dirname "${BASH_SOURCE[0]}")/lib/browser.bash"
if [[ -z $BROWSER ]]; then
  echo "SKIP: chromium is not installed, no check of the html export"
  exit 0
fi
"$BIN" export --to=html -o "$WORK/art.html" "$DIR/Logo1.Buf" || fail "the html export failed"
# Row 1: g r e y r e d, then 中 once, as one element whose halves keep their colours.
cat >"$WORK/measure.html" <<'HTML'
<!DOCTYPE html><html><body>
<iframe id="f" src="art.html" width="900" height="600" onload="measure()"></iframe>
<pre id="out">not measured</pre>
<script>
function measure() {
  const d = document.getElementById('f').contentDocument;
  const w = d.defaultView;
  const runs = [...d.querySelector('.r').children];
  const red = runs.find((e) => e.textContent.startsWith('r'));
  const two = runs.find((e) => e.textContent === '中');
  document.getElementById('out').textContent = [
    'red=' + (red ? w.getComputedStyle(red).color : 'none'),
    'two=' + (two ? w.getComputedStyle(two).backgroundImage : 'none')].join('\n');
}
</script></body></html>
HTML
browser_flags "$WORK/profile"
result=$(measured "$WORK/measure.html" 60) || fail "chromium failed"
get() { sed -n "s/^$1=//p" <<<"$result"; }
red=$(get red)
[[ $red == 'rgb(255, 85, 85)' ]] || fail "row 1 of the html export: $result"
[[ $(get two) == "linear-gradient(90deg, $red 50%, $red 50%), linear-gradient(90deg, rgb(0, 0, 0) 50%, rgb(0, 0, 170) 50%)" ]] ||
  fail "the halves' colours: $result"
echo "ok: the html export shows both halves in their colours (on black and on blue)"
