#!/usr/bin/env bash
# The real terminal, in tmux at 80x25: the status line at start, typing ASCII, Chinese and the
# F1 text, Ctrl-C as a key, wrap-around moves, the Alt-Q/Alt-R/Alt-G switches, a resize below
# 80x25 and back, Alt-X y leaving the shell's screen and terminal modes as they were, and the
# same give-back after SIGTERM and a crash signal.
# Usage: bash terminal.sh /path/to/kobaltine
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: bash $0 /path/to/kobaltine" >&2
  exit 2
fi
BIN=$(readlink -f "$1")
export LANG=C.UTF-8 LC_ALL=C.UTF-8

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kobterm-XXXXXX")
TM=(tmux -L kobtest -f "$WORK/tmux.conf")
cleanup() {
  "${TM[@]}" kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

(cd "$WORK" && "$BIN" --init >/dev/null)
cat >"$WORK/tmux.conf" <<'EOF'
set -g status off
set -g default-shell /bin/sh
set -sg escape-time 0
EOF
# Runs the editor from a plain sh: notes the terminal modes before and after, the pid and the
# exit status. sh itself leaves the modes alone, so "after" shows what the editor gave back.
{
  echo '#!/bin/sh'
  printf 'cd %q || exit 99\n' "$WORK"
  echo 'ulimit -c 0'
  echo 'stty -g >modes-before'
  printf 'sh -c %q %q\n' 'echo $$ >pid; exec "$0" 2>err' "$BIN"
  echo 'echo $? >rc'
  echo 'stty -g >modes-after'
} >"$WORK/run.sh"
chmod +x "$WORK/run.sh"

fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  capture || true
  [[ -s "$WORK/err" ]] && { echo "--- stderr ---"; cat "$WORK/err"; }
  exit 1
}
capture() { "${TM[@]}" capture-pane -p -t kob; }
line() { capture | sed -n "${1}p"; }
wait_for() { # poll for up to about five seconds
  local what=$1
  shift
  for _ in $(seq 1 100); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for $what"
}
status_has() { line 25 | grep -qF -- "$1"; }
row_has() { line "$1" | grep -qF -- "$2"; }
# Row text without blanks: an ambiguous glyph such as ○ is followed by a blank filler on
# terminals that draw it one column wide.
row_is() { [[ "$(line "$1" | tr -d ' ')" == "$2" ]]; }
at() { status_has "$(printf '< %2d %2d > ' "$1" "$2")"; }
key() { "${TM[@]}" send-keys -t kob "$@"; }
alt() { "${TM[@]}" send-keys -t kob -H 1b "$(printf '%x' "'$1")"; }
alt_screen() { [[ $("${TM[@]}" display -p -t kob '#{alternate_on}') == "$1" ]]; }
ended() { [[ -f "$WORK/rc" ]]; }
prompt_back() { capture | grep -qF "MARK-BEFORE-LAUNCH"; }

# An interactive shell in the pane; the editor is started from it like a user would.
"${TM[@]}" new-session -d -s kob -x 80 -y 25 "PS1='kobtest\$ ' /bin/sh"
launch() {
  rm -f "$WORK/rc" "$WORK/pid" "$WORK/modes-after"
  key "clear; echo MARK-BEFORE-LAUNCH; $(printf '%q' "$WORK/run.sh")" Enter
  started() { ended || status_has "ALT-H"; }
  wait_for "the editor to start" started
  if ended; then
    fail "kobaltine ended at start with status $(cat "$WORK/rc")"
  fi
}
check_given_back() { # $1: how the editor ended
  wait_for "the shell after $1" ended
  wait_for "the main screen after $1" alt_screen 0
  wait_for "the screen before launch after $1" prompt_back
  [[ -f "$WORK/modes-after" ]] || wait_for "the modes noted after $1" test -f "$WORK/modes-after"
  [[ $(cat "$WORK/modes-before") == $(cat "$WORK/modes-after") ]] ||
    fail "terminal modes differ after $1: $(cat "$WORK/modes-before") / $(cat "$WORK/modes-after")"
}

launch
alt_screen 1 || fail "the editor is not on the alternate screen"
line 25 | grep -q '^ALT-H 操作說明 ' || fail "row 25 does not begin with the help key"
wait_for "the cursor field at 1,1" at 1 1
status_has "覆蓋" || fail "the status line lacks the overwrite label"

# Typing: ASCII, a Chinese character as UTF-8, the F1 text (○); Ctrl-C and Ctrl-Z are keys
# (Ctrl-C is bound to nothing; Ctrl-Z is byte 26, typed and shown as the PC's →).
key -l "ab"
wait_for "ab typed" at 1 3
row_has 1 "ab" || fail "typed ASCII not shown"
key -l "中"
wait_for "中 typed" at 1 5
row_has 1 "ab中" || fail "typed Chinese not shown"
key F1
wait_for "the F1 text" at 1 7
row_is 1 "ab中○" || fail "F1 did not type ○"
key C-c
key C-z
wait_for "Ctrl-Z typed as a byte" at 1 8
row_is 1 "ab中○→" || fail "byte 26 is not shown as →"

# Moves: Home, then Left at 1,1 wraps to 24,80; Right wraps back; Down/Up; End.
key Home
wait_for "Home" at 1 1
key Left
wait_for "Left at 1,1 to wrap to 24,80" at 24 80
key Right
wait_for "Right at 24,80 to wrap to 1,1" at 1 1
key Down
wait_for "Down" at 2 1
key End
wait_for "End" at 2 80
key Up
wait_for "Up" at 1 80

# Switches: Alt-Q (sound; nothing to see but the editor goes on), Alt-R, Alt-G.
alt q
key Home
wait_for "Home after Alt-Q" at 1 1
status_has "絕對" || fail "absolute mode not shown at start"
alt r
wait_for "relative mode after Alt-R" status_has "相對"
alt g
wait_for "grid mode after Alt-G" status_has "格線"
# In grid mode Down draws a box line and moves on.
key Down
wait_for "the pen moved" at 2 1
row_has 1 "│" || fail "grid step drew no │ on row 1"
alt g
grid_off() { ! status_has "格線"; }
wait_for "grid mode off" grid_off

# Too small: a notice; large again: the picture and status line come back.
"${TM[@]}" resize-window -t kob -x 60 -y 20
wait_for "the too-small notice" row_has 1 "needs 80x25"
"${TM[@]}" resize-window -t kob -x 80 -y 25
wait_for "the status line after the resize" status_has "ALT-H"
row_is 1 "│中○→" || fail "the picture did not come back after the resize"

# Alt-X then y: the program ends and the terminal is as it was.
alt x
wait_for "the exit question" status_has "離開KOBALTINE確定嗎? (YN)"
key y
check_given_back "Alt-X y"
[[ $(cat "$WORK/rc") == 0 ]] || fail "exit status $(cat "$WORK/rc") after Alt-X y"

# Signals from outside: the terminal is given back all the same.
for sig in TERM HUP SEGV; do
  launch
  kill "-$sig" "$(cat "$WORK/pid")"
  check_given_back "SIG$sig"
done

echo "PASS: terminal start, typing, moves, switches, resize and every way out"
