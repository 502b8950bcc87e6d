# shellcheck shell=bash
# Shared harness for the end-to-end scripts: the editor in a real terminal, tmux at 80x25.
# Sourced by a script run as `bash script.sh /path/to/kobaltine`; on sourcing it checks the
# argument, sets BIN, makes the work folder WORK (removed on exit) with tmux.conf and the
# launcher run.sh in it, and names this run's own tmux server after WORK, so that runs from
# other build folders or in parallel never share a server.
#
# The launcher, run.sh FOLDER [OPTION...], starts the editor in FOLDER and notes in WORK:
# modes-before/modes-after (stty -g around the run), pid (the editor's own), err (its stderr)
# and rc (its exit status, also after a signal). EDITOR_ENV holds NAME=value words set for it.

if [[ $# -ne 1 ]]; then
  echo "usage: bash $0 /path/to/kobaltine" >&2
  exit 2
fi
BIN=$(readlink -f "$1")
[[ -x $BIN ]] || { echo "FAIL: $1 is not an executable"; exit 1; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kob-$(basename "$0" .sh)-XXXXXX")
EDITOR_ENV=()
# use_server [SUFFIX]: the tmux server for the calls that follow, named after WORK.
use_server() {
  TM_NAME="$(basename "$WORK")$1"
  TM=(tmux -L "$TM_NAME" -f "$WORK/tmux.conf")
}
stop_server() {
  "${TM[@]}" kill-server >/dev/null 2>&1 || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$TM_NAME"  # left behind if the server was killed
}
use_server ""
cleanup() {
  stop_server
  rm -rf "$WORK"
}
trap cleanup EXIT

cat >"$WORK/tmux.conf" <<'EOF'
set -g status off
set -g remain-on-exit on
set -g default-shell /bin/sh
set -sg escape-time 0
EOF

# sh itself leaves the terminal modes alone, so modes-after shows what the editor gave back.
# shellcheck disable=SC2016 # the launcher's own expansions stay unexpanded here
{
  echo '#!/bin/sh'
  echo 'cd "$1" || exit 99'
  echo 'shift'
  printf 'W=%q; export W\n' "$WORK"
  echo 'ulimit -c 0'
  echo 'stty -g >"$W/modes-before"'
  printf 'sh -c %q %q "$@"\n' 'echo $$ >"$W/pid"; exec "$0" "$@" 2>"$W/err"' "$BIN"
  echo 'echo $? >"$W/rc"'
  echo 'stty -g >"$W/modes-after"'
} >"$WORK/run.sh"
chmod +x "$WORK/run.sh"
# The launcher's command line for FOLDER [OPTION...], quoted for a shell.
launch_command() {
  if ((${#EDITOR_ENV[@]})); then
    printf '%q ' env "${EDITOR_ENV[@]}"
  fi
  printf '%q ' "$WORK/run.sh" "$@"
}

fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  capture || true
  [[ -s "$WORK/err" ]] && { echo "--- stderr ---"; cat "$WORK/err"; }
  exit 1
}
capture() { "${TM[@]}" capture-pane -p -t kob; }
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
row_has() { line "$1" | grep -qF -- "$2"; }
screen_has() { picture | grep -qF -- "$1"; }
screen_lacks() { ! picture | grep -qF -- "$1"; }
# The editor's cursor field says row $1, column $2.
at() { status_has "$(printf '< %2d %2d > ' "$1" "$2")"; }
key() { "${TM[@]}" send-keys -t kob "$@"; }
text() { "${TM[@]}" send-keys -t kob -l -- "$1"; }
alt() { "${TM[@]}" send-keys -t kob -H 1b "$(printf '%x' "'$1")"; }
ended() { [[ -f "$WORK/rc" ]]; }
started() { ended || status_has "ALT-H"; }
exit_status() { cat "$WORK/rc" 2>/dev/null || echo unknown; }

# start_in_pane FOLDER [OPTION...]: a fresh server whose one pane runs the editor.
start_in_pane() {
  rm -f "$WORK/rc" "$WORK/pid" "$WORK/err" "$WORK/modes-after"
  stop_server
  "${TM[@]}" new-session -d -s kob -x 80 -y 25 "$(launch_command "$@")"
  wait_for "the editor to start" started
  if ended; then
    if grep -q "needs a terminal" "$WORK/err" 2>/dev/null; then
      echo "SKIP: kobaltine reports it needs a terminal: $(head -n1 "$WORK/err")"
      exit 0
    fi
    fail "kobaltine ended at start with status $(exit_status)"
  fi
}

# Alt-X, then y to the exit question.
# Alt-T: trace mode $1 into buffer $2, answering the empty-buffer question with $3 (Enter alone
# when not given). The caller waits for what follows.
choose_trace() {
  alt t
  wait_for "the trace-mode dialog" screen_has "ANSI 畫面資料追縱"
  key "$1" Enter
  wait_for "the buffer question" screen_has "動畫資料暫存區(1-9):"
  key "$2" Enter
  wait_for "the empty-buffer question" screen_has "清除原暫存資料?(y/n)"
  if [[ -n ${3:-} ]]; then key "$3" Enter; else key Enter; fi
}

quit_editor() {
  alt x
  wait_for "the exit question" status_has "(YN)"
  key y
}
# The editor has ended with status $1.
expect_exit() {
  wait_for "the editor to end" ended
  [[ $(exit_status) == "$1" ]] || fail "kobaltine ended with status $(exit_status)"
}

# The terminal's own cursor (not the status line's field) stands at row $1, column $2.
cursor_at() { [[ $("${TM[@]}" display-message -p -t kob '#{cursor_y} #{cursor_x}') == "$(($1 - 1)) $(($2 - 1))" ]]; }
# File $1 holds exactly the bytes of the printf %b text $2.
expect_bytes() {
  local got want
  got=$(od -An -tx1 -v "$1" | tr -s ' \n' ' ')
  want=$(printf '%b' "$2" | od -An -tx1 -v | tr -s ' \n' ' ')
  [[ $got == "$want" ]] || fail "$(basename "$1") holds [$got], expected [$want]"
}
