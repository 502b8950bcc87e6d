#!/usr/bin/env bash
# In a real terminal (tmux, 80x25): TERM=dumb ends the editor and `kobaltine play` with one line
# on standard error and status 1, while the commands that draw nothing still work there; a
# non-empty NO_COLOR gives the monochrome look, and --colour wins over it.
# Usage: bash terminal_conventions.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

DIR="$WORK/folder"
mkdir -p "$DIR"
(cd "$DIR" && "$BIN" --init >/dev/null)
printf 'AB' >"$DIR/pic.ans"

# run_refused OPTION...: the launcher under TERM=dumb in a pane of its own; it must end at once.
run_refused() {
  rm -f "$WORK/rc" "$WORK/err"
  stop_server
  EDITOR_ENV=("TERM=dumb")
  "${TM[@]}" new-session -d -s kob -x 80 -y 25 "$(launch_command "$DIR" "$@")"
  wait_for "kobaltine $* to end under TERM=dumb" ended
  [[ $(exit_status) == 1 ]] || fail "kobaltine $* under TERM=dumb ended with status $(exit_status)"
  [[ $(wc -l <"$WORK/err") == 1 ]] || fail "kobaltine $* under TERM=dumb wrote: $(cat "$WORK/err")"
  grep -q '^kobaltine: the terminal (TERM=dumb) cannot place the cursor' "$WORK/err" ||
    fail "kobaltine $* under TERM=dumb says: $(cat "$WORK/err")"
}
run_refused
run_refused play pic.ans
# Nothing drawn, nothing refused.
(cd "$DIR" && TERM=dumb "$BIN" --help >/dev/null) || fail "--help under TERM=dumb"
(cd "$DIR" && TERM=dumb "$BIN" export --to=utf8 -o - pic.ans | grep -q AB) || fail "export under TERM=dumb"
echo "ok: TERM=dumb refused in one line, status 1; --help and export still work"

# The status line's colour codes as tmux holds them, for a run with the environment given.
status_codes() {
  EDITOR_ENV=("$@")
  start_in_pane "$DIR" "${OPTS[@]}"
  "${TM[@]}" capture-pane -p -e -t kob | sed -n 25p | grep -o $'\e\\[[0-9;]*m' | sort -u | tr -d '\n' | cat -v
  quit_editor
  expect_exit 0
}
# Any foreground or background colour code: 30-37, 40-47, 90-97.
has_colour() { grep -Eq '\[([0-9;]*;)?(3[0-7]|4[0-7]|9[0-7])[;m]' <<<"$1"; }
OPTS=()
plain=$(status_codes)
has_colour "$plain" || fail "the status line shows no colour without NO_COLOR: $plain"
mono=$(status_codes NO_COLOR=1)
has_colour "$mono" && fail "NO_COLOR=1 still shows colours: $mono"
empty=$(status_codes NO_COLOR=)
has_colour "$empty" || fail "an empty NO_COLOR took the colours away: $empty"
OPTS=(--colour)
coloured=$(status_codes NO_COLOR=1)
has_colour "$coloured" || fail "--colour shows no colour under NO_COLOR=1: $coloured"
echo "ok: NO_COLOR selects the monochrome look unless --colour asks for colour"
