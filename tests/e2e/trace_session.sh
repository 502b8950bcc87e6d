#!/usr/bin/env bash
# In a real terminal (tmux, 80x25): tracing in mode K into buffer 1, typing "AB" and one Chinese
# character (sent as UTF-8, stored as Big5), then Alt-X y. Logo1.Buf must hold exactly the
# records, once with absolute codes and once in relative mode (Alt-R before typing).
# Usage: bash trace_session.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

# One editor run in a fresh folder DIR; $1 is "absolute", "relative" or "killed" (absolute
# codes, and the editor is killed right after the last key instead of ending with Alt-X).
session() {
  local mode=$1
  DIR="$WORK/$mode"
  mkdir -p "$DIR"
  (cd "$DIR" && "$BIN" --init >/dev/null)
  start_in_pane "$DIR"
  wait_for "the cursor at 1,1" at 1 1

  # Alt-T, K, buffer 1, Y: every field ends on Enter.
  choose_trace k 1
  wait_for "tracing on in mode K, buffer 1" status_has "記錄: K 1"
  wait_for "the dialog gone" screen_lacks "ANSI 畫面資料追縱"

  if [[ $mode == relative ]]; then
    alt r
    wait_for "relative mode" status_has "相對"
    wait_for "the Alt-R notice gone" screen_lacks "以相對座標追縱"
  fi

  text "AB"
  wait_for "the cursor after AB" at 1 3
  text "中"
  wait_for "the cursor after the Chinese character" at 1 5
  [[ $(line 1) == "AB中"* ]] || fail "row 1 does not begin with AB中: '$(line 1)'"

  if [[ $mode == killed ]]; then
    kill -KILL "$(cat "$WORK/pid")"
    wait_for "the editor to be gone" ended
    return
  fi

  quit_editor
  expect_exit 0
}

check_buffer() {
  local want=$1 got
  got=$(od -An -tx1 -v "$DIR/Logo1.Buf" | tr -s ' \n' ' ')
  want=$(printf '%b' "$want" | od -An -tx1 -v | tr -s ' \n' ' ')
  [[ $got == "$want" ]] || fail "Logo1.Buf holds [$got], expected [$want]"
}

# Absolute codes before every record; fewer than ten records, so no CR LF.
session absolute
check_buffer '\033[1;1HA\033[1;2HB\033[1;3H\xa4\xa4'
echo "ok: absolute trace"

# Relative: the reference is the cursor (1,1) when Alt-R is pressed, and every character is
# typed where the previous one ended, so no record carries a positioning code.
session relative
check_buffer 'AB\xa4\xa4'
echo "ok: relative trace"

# Every record is in the file the moment its key has been handled: killing the editor loses none.
session killed
check_buffer '\033[1;1HA\033[1;2HB\033[1;3H\xa4\xa4'
echo "ok: records kept when the editor is killed"
