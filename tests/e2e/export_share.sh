#!/usr/bin/env bash
# In a real terminal (tmux, 80x25, UTF-8): two buffers shown by Alt-P in the editor, one written
# in the trace's record format (positions, colour codes, Chinese, single and double box lines,
# blink, reverse, a two-colour character), one traced in the editor (a box drawn in mode G); for
# each, its utf8 export shown by cat, `kobaltine play` of it and `asciinema cat` of its cast
# export must leave exactly the editor's rows 1 to 24. Also: play without a terminal and with a
# missing file.
# Usage: bash export_share.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

DIR="$WORK/art"
mkdir -p "$DIR"
(cd "$DIR" && "$BIN" --init >/dev/null)
{
  printf '\e[2;3H\e[0;37;40m\xa2\x7a\xa2\x77\xa2\x77\xa2\x7b\e[3;3H\xa2\x78\e[1;33m\xa4\xa4\xa4\xe5\e[0;37;40m\xa2\x78\r\n'
  printf '\e[4;3H\xa2\x7c\xa2\x77\xa2\x77\xa2\x7d\e[2;20H\e[0;36;40m\xf9\xdd\xf9\xf9\xf9\xdf\e[3;20H\xf9\xf8\r\n'
  printf '\e[5;31mAB\e[0;36;40m\xf9\xf8\e[4;20H\xf9\xe3\xf9\xf9\xf9\xe5\e[6;1H\e[7mREV\e[0;37;40m \r\n'
  printf '\e[0;32;44m\xa4\e[0;31;47m\xa4\e[0;37;40m end\e[10;30H\e[1;35mKOBALTINE \xa4\xa4\xa4\xe5\e[24;1H\e[0;33mbottom row\r\n'
} >"$DIR/Logo1.Buf"

# Buffer 2 traced in the editor: a box drawn in mode G with the arrow keys, then "AB中" typed.
start_in_pane "$DIR" --blank
wait_for "the cursor at 1,1" at 1 1
choose_trace g 2
wait_for "tracing on in mode G, buffer 2" status_has "記錄: G 2"
wait_for "the dialog gone" screen_lacks "ANSI 畫面資料追縱"
# One key at a time: in grid mode a second key already waiting is dropped.
stroke() {
  key "$1"
  wait_for "the pen at $2,$3" at "$2" "$3"
}
for s in "Down 2 1" "Down 3 1" "Right 3 3" "Right 3 5" "Right 3 7" "Down 4 7" "Down 5 7" \
  "Left 5 5" "Left 5 3" "Left 5 1" "Up 4 1" "Up 3 1"; do
  # shellcheck disable=SC2086 # the three words are the key and the position
  stroke $s
done
quit_editor
expect_exit 0
[[ -s $DIR/Logo2.Buf ]] || fail "nothing traced into Logo2.Buf"

# A shell command in a fresh 80x25 pane; done when it has written $WORK/done.
in_pane() {
  rm -f "$WORK/done"
  stop_server
  "${TM[@]}" new-session -d -s kob -x 80 -y 25 "cd $(printf %q "$DIR") && printf '\\033[H\\033[2J' && $1; echo \$? >$(printf %q "$WORK/done"); sleep 60"
  wait_for "$2" test -f "$WORK/done"
  [[ $(cat "$WORK/done") == 0 ]] || fail "$2 ended with status $(cat "$WORK/done")"
}
same_as_editor() {
  picture >"$WORK/$1.txt"
  diff -u "$WORK/editor.txt" "$WORK/$1.txt" >"$WORK/$1.diff" || { cat "$WORK/$1.diff"; fail "$1 differs from the editor's picture"; }
}

# check N MARK ROW: Alt-P of buffer N in the editor ends with MARK on row ROW; the utf8 export
# shown by cat, kobaltine play and asciinema cat of the cast export must show the same rows 1-24.
check() {
  local n=$1
  start_in_pane "$DIR" --blank
  alt p
  wait_for "the buffer question" status_has "(1-9)"
  key "$n"
  wait_for "the played picture of buffer $n" row_has "$3" "$2"
  wait_for "the next buffer question" status_has "(1-9)"
  picture >"$WORK/editor.txt"
  key Escape
  wait_for "the view closed" screen_lacks "$2"
  quit_editor
  expect_exit 0

  "$BIN" export --to=utf8 "$DIR/Logo$n.Buf" || fail "utf8 export of buffer $n failed"
  in_pane "cat Logo$n.utf8" "cat of the utf8 export of buffer $n"
  same_as_editor "utf8-$n"

  in_pane "$(printf %q "$BIN") play --baud=115200 Logo$n.Buf" "kobaltine play of buffer $n"
  same_as_editor "play-$n"

  if command -v asciinema >/dev/null; then
    "$BIN" export --to=cast "$DIR/Logo$n.Buf" || fail "cast export of buffer $n failed"
    in_pane "asciinema cat Logo$n.cast" "asciinema cat of buffer $n"
    same_as_editor "cast-$n"
  else
    echo "SKIP: asciinema is not installed; the cast check did not run"
  fi
}

check 1 "bottom row" 24
grep -qF "║ AB║" "$WORK/editor.txt" || fail "the editor's picture of buffer 1 lacks the double box"
check 2 "└─────┘" 5

# Without a terminal, and with a file that is not there.
set +e
"$BIN" play "$DIR/Logo1.Buf" </dev/null >"$WORK/out" 2>"$WORK/err"
rc=$?
set -e
[[ $rc == 1 ]] && grep -q "needs a terminal" "$WORK/err" || fail "play without a terminal: status $rc, $(cat "$WORK/err")"
set +e
"$BIN" play "$DIR/none.ans" </dev/null 2>"$WORK/err"
rc=$?
set -e
[[ $rc == 1 ]] && grep -q "none.ans" "$WORK/err" || fail "play of a missing file: status $rc, $(cat "$WORK/err")"
echo "PASS: the utf8 export, play and the cast each end on the editor's picture"
