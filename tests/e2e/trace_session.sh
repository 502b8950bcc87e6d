#!/usr/bin/env bash
# In a real terminal (tmux, 80x25): tracing in mode K into buffer 1, typing "AB" and one Chinese
# character (sent as UTF-8, stored as Big5), then Alt-X y. Logo1.Buf must hold exactly the
# records, once with absolute codes and once in relative mode (Alt-R before typing).
# Usage: bash trace_session.sh /path/to/kobaltine
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: bash $0 /path/to/kobaltine" >&2
  exit 2
fi
BIN=$(readlink -f "$1")
export LANG=C.UTF-8 LC_ALL=C.UTF-8

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/kobtrace-XXXXXX")
# A tmux server of this run's own: runs from other build folders may go on at the same time.
TM=(tmux -L "$(basename "$ROOT")" -f "$ROOT/tmux.conf")
cleanup() {
  "${TM[@]}" kill-server >/dev/null 2>&1 || true
  rm -rf "$ROOT"
}
trap cleanup EXIT

cat >"$ROOT/tmux.conf" <<'EOF'
set -g status off
set -g remain-on-exit on
set -g default-shell /bin/sh
set -sg escape-time 0
EOF

WORK=
fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  capture || true
  [[ -n $WORK && -s "$WORK/err" ]] && { echo "--- stderr ---"; cat "$WORK/err"; }
  exit 1
}
capture() { "${TM[@]}" capture-pane -p -t kob -S 0 -E 24; }
line() { capture | sed -n "${1}p"; }
picture() { capture | sed -n '1,24p'; }
# Poll a condition for up to about ten seconds.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 1 200); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for $what"
}
status_has() { line 25 | grep -qF -- "$1"; }
screen_has() { picture | grep -qF -- "$1"; }
screen_lacks() { ! picture | grep -qF -- "$1"; }
at() { status_has "$(printf '< %2d %2d > ' "$1" "$2")"; }
key() { "${TM[@]}" send-keys -t kob "$@"; }
text() { "${TM[@]}" send-keys -t kob -l -- "$1"; }
alt() { "${TM[@]}" send-keys -t kob -H 1b "$(printf '%x' "'$1")"; }
# The editor has ended: its exit status was written, or (killed mode) its process is gone.
ended() { [[ -f "$WORK/rc" ]] || { [[ -f "$WORK/pid" ]] && ! kill -0 "$(cat "$WORK/pid")" 2>/dev/null; }; }

# One editor run in a fresh work folder; $1 is "absolute", "relative" or "killed" (absolute
# codes, and the editor is killed right after the last key instead of ending with Alt-X).
session() {
  local mode=$1
  WORK="$ROOT/$mode"
  mkdir -p "$WORK"
  (cd "$WORK" && "$BIN" --init >/dev/null)
  {
    echo '#!/bin/sh'
    printf 'cd %q || exit 99\n' "$WORK"
    if [[ $mode == killed ]]; then
      # The editor takes over this process, so the recorded id is the editor's own.
      printf 'echo $$ >%q\n' "$WORK/pid"
      printf 'exec %q 2>%q\n' "$BIN" "$WORK/err"
    else
      printf '%q 2>%q\n' "$BIN" "$WORK/err"
      printf 'echo $? >%q\n' "$WORK/rc"
    fi
  } >"$WORK/run.sh"
  chmod +x "$WORK/run.sh"

  "${TM[@]}" kill-server >/dev/null 2>&1 || true
  "${TM[@]}" new-session -d -s kob -x 80 -y 25 "$WORK/run.sh"
  started() { ended || status_has "ALT-H"; }
  wait_for "the editor to start" started
  if ended; then
    if grep -q "needs a terminal" "$WORK/err" 2>/dev/null; then
      echo "SKIP: kobaltine reports it needs a terminal: $(head -n1 "$WORK/err")"
      exit 0
    fi
    fail "kobaltine ended at start with status $(cat "$WORK/rc" 2>/dev/null || echo unknown)"
  fi
  wait_for "the cursor at 1,1" at 1 1

  # Alt-T, K, buffer 1, Y: every field ends on Enter.
  alt t
  wait_for "the trace-mode dialog" screen_has "ANSI 畫面資料追縱"
  key k Enter
  wait_for "the buffer question" screen_has "動畫資料暫存區(1-9):"
  key 1 Enter
  wait_for "the empty-buffer question" screen_has "清除原暫存資料?(y/n)"
  key Enter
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
    local pid
    pid=$(cat "$WORK/pid")
    kill -KILL "$pid"
    wait_for "the editor to be gone" ended
    return
  fi

  alt x
  wait_for "the exit question" status_has "(YN)"
  key y
  wait_for "the editor to end" ended
  [[ $(cat "$WORK/rc") == 0 ]] || fail "kobaltine ended with status $(cat "$WORK/rc")"
}

check_buffer() {
  local want=$1 got
  got=$(od -An -tx1 -v "$WORK/Logo1.Buf" | tr -s ' \n' ' ')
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
