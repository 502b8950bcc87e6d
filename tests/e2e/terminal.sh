#!/usr/bin/env bash
# The real terminal, in tmux at 80x25: the command line (--help, --version, unknown options,
# no terminal, no Active.Cfg), the status line at start, typing ASCII, Chinese and the F1 text,
# a pasted line of mixed text in one frame, the bytes a typed key costs, Ctrl-C as a key,
# wrap-around moves, the Alt-Q/Alt-R/Alt-G switches, box lines joined in both ambiguous widths
# with the terminal's cursor where the editor's is, a resize below 80x25 and back, Alt-X y
# leaving the shell's screen and terminal modes as they were, and the same give-back after
# SIGTERM and a crash signal, xterm's Alt-as-Esc setting asked for at the start and given back
# on each of those ways out.
# Usage: bash terminal.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

# The command line, without a terminal.
"$BIN" --help | grep -q '^Usage: kobaltine' || { echo "FAIL: --help"; exit 1; }
"$BIN" --version | grep -q '^kobaltine [0-9]' || { echo "FAIL: --version"; exit 1; }
rc=0; "$BIN" --bogus >/dev/null 2>"$WORK/opt-err" || rc=$?
[[ $rc == 2 ]] && grep -q "unknown option '--bogus'" "$WORK/opt-err" || { echo "FAIL: unknown option gave $rc"; exit 1; }
rc=0; "$BIN" --ambiwidth=huge >/dev/null 2>&1 || rc=$?
[[ $rc == 2 ]] || { echo "FAIL: a bad --ambiwidth gave $rc"; exit 1; }
rc=0; "$BIN" </dev/null >/dev/null 2>"$WORK/opt-err" || rc=$?
[[ $rc == 1 ]] && grep -q "needs a terminal" "$WORK/opt-err" || { echo "FAIL: no terminal gave $rc"; exit 1; }

mkdir "$WORK/bare"  # a folder without Active.Cfg
(cd "$WORK" && "$BIN" --init >/dev/null)

# The terminal's cursor, as "row col" counted from 1.
term_cursor() { "${TM[@]}" display -p -t kob '#{e|+:#{cursor_y},1} #{e|+:#{cursor_x},1}'; }
# Row text without blanks: an ambiguous glyph such as ○ is followed by a blank filler on
# terminals that draw it one column wide.
row_is() { [[ "$(line "$1" | tr -d ' ')" == "$2" ]]; }
# The editor's cursor field says r,c and the terminal's cursor stands there too.
cursor_at() { at "$1" "$2" && [[ $(term_cursor) == "$1 $2" ]]; }
# Bytes the editor wrote to the terminal, logged by tmux; out_mark notes the size so far.
OUT="$WORK/out.log"
out_mark() { # after a moment, so that what tmux still has to log of earlier frames is in
  sleep 0.2
  MARK=$(stat -c %s "$OUT")
}
out_since() { tail -c +$((MARK + 1)) "$OUT"; }
frames_since() { out_since | grep -c $'\e\[?25h' || true; }
alt_screen() { [[ $("${TM[@]}" display -p -t kob '#{alternate_on}') == "$1" ]]; }
# The shell's screen is back (with the picture printed after it, the mark may have scrolled
# into the history).
prompt_back() { "${TM[@]}" capture-pane -p -S - -t kob | grep -qF "MARK-BEFORE-LAUNCH"; }

# An interactive shell in the pane; the editor is started from it like a user would.
"${TM[@]}" new-session -d -s kob -x 80 -y 25 "PS1='kobtest\$ ' /bin/sh"
: >"$OUT"
"${TM[@]}" pipe-pane -o -t kob "cat >>$(printf '%q' "$OUT")"
# launch [folder [options...]]: the editor started from the shell, as a user would, on an empty
# screen (each run here checks its own drawing, not the picture the last run left).
launch() {
  local folder=${1:-$WORK}
  shift || true
  rm -f "$WORK/rc" "$WORK/pid" "$WORK/modes-after"
  launch_out_mark
  key "clear; echo MARK-BEFORE-LAUNCH; $(launch_command "$folder" --blank "$@")" Enter
  wait_for "the editor to start" started
  if ended; then
    fail "kobaltine ended at start with status $(exit_status)"
  fi
}
# What the editor wrote since the last launch: Alt asked as an Esc prefix at the start (the
# terminal's own setting saved first) and that setting given back at the end.
launch_out_mark() { LAUNCH_MARK=$(stat -c %s "$OUT"); }
alt_setting_given_back() {
  local sent
  sent=$(tail -c +$((LAUNCH_MARK + 1)) "$OUT" | tr -d '\n')
  [[ $sent == *$'\e[?1036s\e[?1036h'* ]] || fail "no request for Alt as Esc after $1"
  [[ ${sent##*$'\e[?1036h'} == *$'\e[?1036r'* ]] || fail "the Alt setting not given back after $1"
}
check_given_back() { # $1: how the editor ended
  wait_for "the shell after $1" ended
  wait_for "the main screen after $1" alt_screen 0
  wait_for "the screen before launch after $1" prompt_back
  [[ -f "$WORK/modes-after" ]] || wait_for "the modes noted after $1" test -f "$WORK/modes-after"
  [[ $(cat "$WORK/modes-before") == $(cat "$WORK/modes-after") ]] ||
    fail "terminal modes differ after $1: $(cat "$WORK/modes-before") / $(cat "$WORK/modes-after")"
  sleep 0.2  # what tmux still has to log
  alt_setting_given_back "$1"
}

# Without Active.Cfg: the editor gives the terminal back, says why and ends with status 1.
rm -f "$WORK/rc"
launch_out_mark
key "clear; echo MARK-BEFORE-LAUNCH; $(launch_command "$WORK/bare")" Enter
check_given_back "a start without Active.Cfg"
[[ $(cat "$WORK/rc") == 1 ]] || fail "exit status $(cat "$WORK/rc") without Active.Cfg"
grep -qF "Active.Cfg is missing" "$WORK/err" || fail "no word of the missing Active.Cfg"

launch
alt_screen 1 || fail "the editor is not on the alternate screen"
line 25 | grep -q '^ALT-H 操作說明 ' || fail "row 25 does not begin with the help key"
wait_for "the cursor field at 1,1" at 1 1
status_has "覆蓋" || fail "the status line lacks the overwrite label"

# Typing: ASCII, a Chinese character as UTF-8, the F1 text (○); Ctrl-C and Ctrl-Z are keys
# (Ctrl-C is bound to nothing; Ctrl-Z is byte 26, typed and shown as the PC's →).
out_mark
key -l "a"
wait_for "a typed" at 1 2
sleep 0.1
cost=$(out_since | wc -c)
((cost > 0 && cost < 120)) || fail "a typed key cost $cost bytes"
key -l "b"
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

# A pasted line of mixed text: one frame for all of it; é has no Big5 code and types nothing.
key Home Down Down
wait_for "row 3" at 3 1
out_mark
"${TM[@]}" set-buffer -b mix "Hi 世界 é ─ end"
"${TM[@]}" paste-buffer -b mix -d -t kob
wait_for "the pasted line" at 3 16
row_is 3 "Hi世界──end" || fail "the pasted line shows as '$(line 3)'"
sleep 0.1
[[ $(frames_since) == 1 ]] || fail "the paste took $(frames_since) frames"
key Up Up Home
wait_for "back on row 1" at 1 1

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
# A box at human speed; text typed after it lands where the terminal's cursor stands.
draw_box() { # from the pen round a box back to the start, then one step on to close it
  local d
  for d in Right Right Down Left Left Up Right; do
    key "$d"
    sleep 0.03
  done
}
for _ in 1 2 3 4; do # Alt-Down moves the pen without drawing
  key M-Down
  sleep 0.03
done
wait_for "the pen on row 6" at 6 1
draw_box
wait_for "the box drawn" cursor_at 6 3
[[ "$(line 6)" == "┌───┐"* && "$(line 7)" == "└───┘"* ]] || fail "the box is not joined: '$(line 6)' / '$(line 7)'"
alt g
grid_off() { ! status_has "格線"; }
wait_for "grid mode off" grid_off
key Right Right Right Right Right Right
key -l "xy中"
wait_for "text after the box" cursor_at 6 13
[[ "$(line 6)" == "┌───┐   xy中"* ]] || fail "text after the box: '$(line 6)'"

# Style 4 by Alt-S: its curved corners have codes of their own and continue in ═.
alt s
wait_for "the style dialog" row_has 10 "請選擇格線型式"
key 4 Enter
wait_for "the picture after Alt-S" row_has 6 "xy中"
key Down Down Down Home
alt g
wait_for "grid mode" status_has "格線"
sleep 0.5
draw_box
wait_for "the style-4 box" cursor_at 9 3
[[ "$(line 9)" == "╭═══╮"* && "$(line 10)" == "╰═══╯"* ]] || fail "style 4 box: '$(line 9)' / '$(line 10)'"
alt g
wait_for "grid mode off" grid_off

# Too small: a notice; large again: the picture and status line come back.
"${TM[@]}" resize-window -t kob -x 60 -y 20
wait_for "the too-small notice" row_has 1 "needs 80x25"
"${TM[@]}" resize-window -t kob -x 80 -y 25
wait_for "the status line after the resize" status_has "ALT-H"
row_is 1 "│中○→" || fail "the picture did not come back after the resize"
# Larger: the picture stays at the top left, nothing below or beside it.
"${TM[@]}" resize-window -t kob -x 100 -y 30
big_ok() { status_has "ALT-H" && [[ -z "$(capture | sed -n '26,30p' | tr -d ' ')" ]]; }
wait_for "the picture in a larger terminal" big_ok
row_is 1 "│中○→" || fail "the picture in a larger terminal: '$(line 1)'"
"${TM[@]}" resize-window -t kob -x 80 -y 25
wait_for "back at 80x25" status_has "ALT-H"

# Alt-X then y: the program ends and the terminal is as it was.
alt x
wait_for "the exit question" status_has "離開KOBALTINE確定嗎? (YN)"
key y
check_given_back "Alt-X y"
[[ $(cat "$WORK/rc") == 0 ]] || fail "exit status $(cat "$WORK/rc") after Alt-X y"

# Told that the terminal draws box lines wide when it does not: the cell beside each box
# character is blank, never what stood there.
launch "$WORK" --ambiwidth=double
key -l "abcdef"
key Home
alt g
wait_for "grid mode" status_has "格線"
sleep 0.5  # the grid message has gone, so the next keys are not typed ahead
key Right
sleep 0.03
key Right
wait_for "two box steps" cursor_at 1 5
[[ "$(line 1)" == "─ ─ ef" ]] || fail "box lines on a narrow terminal told double: '$(line 1)'"
quit_editor
check_given_back "Alt-X y after --ambiwidth=double"

# Signals from outside: the terminal is given back all the same.
for sig in TERM HUP SEGV; do
  launch
  kill "-$sig" "$(cat "$WORK/pid")"
  check_given_back "SIG$sig"
done

# A terminal that draws East Asian ambiguous characters two columns wide (a locale whose
# character widths say so; tmux takes en_US.UTF-8 first): the editor finds it out and draws
# each box character once across its two cells.
if command -v localedef >/dev/null && [[ -f /usr/share/i18n/charmaps/UTF-8.gz && -f /usr/share/i18n/locales/C ]]; then
  zcat /usr/share/i18n/charmaps/UTF-8.gz |
    sed 's/^END WIDTH$/<U2500>...<U257F> 2\n<U25A0>...<U25FF> 2\nEND WIDTH/' >"$WORK/UTF-8-wide"
  mkdir -p "$WORK/loc"
  if localedef -f "$WORK/UTF-8-wide" -i C "$WORK/loc/en_US.UTF-8" >/dev/null 2>&1; then
    stop_server
    use_server -wide
    LOCPATH="$WORK/loc" "${TM[@]}" new-session -d -s kob -x 80 -y 25 "PS1='kobtest\$ ' /bin/sh"
    "${TM[@]}" pipe-pane -o -t kob "cat >>$(printf '%q' "$OUT")"
    launch
    key Down Down
    alt g
    wait_for "grid mode" status_has "格線"
    sleep 0.5
    draw_box
    wait_for "the box drawn" cursor_at 3 3
    [[ "$(line 3)" == "┌─┐" && "$(line 4)" == "└─┘" ]] || fail "wide box: '$(line 3)' / '$(line 4)'"
    alt g
    wait_for "grid mode off" grid_off
    key Right Right Right Right
    key -l "○x"
    wait_for "text after the box" cursor_at 3 10
    [[ "$(line 3)" == "┌─┐○x" ]] || fail "wide row after typing: '$(line 3)'"
    quit_editor
    check_given_back "Alt-X y in the wide terminal"
  else
    echo "note: no wide-ambiguous locale could be made; that part is skipped"
  fi
else
  echo "note: localedef or the UTF-8 charmap missing; the wide-ambiguous part is skipped"
fi

echo "PASS: command line, terminal start, typing, paste, box lines in both widths, moves, switches, resize and every way out"
