#!/usr/bin/env bash
# In a real terminal (tmux, 80x25, UTF-8): a buffer of traced records (positions, colour codes,
# Chinese, single and double box lines, blink, reverse, a two-colour character) shown by Alt-P in
# the editor; then its utf8 export shown by cat, `kobaltine play` of it and `asciinema cat` of its
# cast export must each leave exactly the editor's rows 1 to 24. Also: play without a terminal
# and with a missing file.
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

# The editor: Alt-P, buffer 1.
start_in_pane "$DIR" --blank
alt p
wait_for "the buffer question" status_has "(1-9)"
key 1
wait_for "the played picture" row_has 24 "bottom row"
wait_for "the next buffer question" status_has "(1-9)"
picture >"$WORK/editor.txt"
grep -qF "║ AB║" "$WORK/editor.txt" || fail "the editor's picture lacks the double box"
key Escape
wait_for "the view closed" screen_lacks "bottom row"
quit_editor
expect_exit 0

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

"$BIN" export --to=utf8 "$DIR/Logo1.Buf" || fail "utf8 export failed"
in_pane "cat Logo1.utf8" "cat of the utf8 export"
same_as_editor utf8

in_pane "$(printf %q "$BIN") play --baud=115200 Logo1.Buf" "kobaltine play"
same_as_editor play

if command -v asciinema >/dev/null; then
  "$BIN" export --to=cast "$DIR/Logo1.Buf" || fail "cast export failed"
  in_pane "asciinema cat Logo1.cast" "asciinema cat"
  same_as_editor cast
else
  echo "SKIP: asciinema is not installed; the cast check did not run"
fi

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
