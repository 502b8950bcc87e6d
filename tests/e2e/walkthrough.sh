#!/usr/bin/env bash
# The README's "first drawing in five minutes", typed key for key as the README gives it, in a
# real terminal (tmux, 80x25): a box with Chinese text traced into Logo1.Buf, replayed by Alt-P,
# exported as ANSI and as text, and the ANSI export played again by `kobaltine play`. The keys
# come from the README itself: each numbered step begins with its keys in backquotes (`Right`×8
# is eight presses; a key name that is not one of the editor's is typed as text).
# Usage: bash walkthrough.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"
README="$(dirname "${BASH_SOURCE[0]}")/../../README.md"

# The keys of each numbered step of the walkthrough section: the backquoted words before " — ".
STEPS=()
while IFS= read -r l; do
  [[ $l =~ ^[0-9]+\.\ (.*)$ ]] && STEPS+=("${BASH_REMATCH[1]%% — *}")
done < <(awk '/^## A first drawing/ { on = 1; next } /^## / { on = 0 } on' "$README")
((${#STEPS[@]} == 10)) || fail "the README's walkthrough has ${#STEPS[@]} steps, this test knows 10"

# The screen with the free-space figure masked (it may change between captures).
snapshot() { capture | sed -E 's/Free: *[0-9]+/Free: #/'; }
# One press (or one typed character), then its effect on the screen: the editor has handled the
# key and waits for the next, so a key is never dropped as one already waiting in grid mode.
press() {
  local before
  before=$(snapshot)
  "$@"
  changed() { [[ $(snapshot) != "$before" ]]; }
  wait_for "the screen to change after '$*'" changed
}
# type_step N: the keys of step N as the README writes them.
type_step() {
  local rest=${STEPS[$1 - 1]} tok n i
  while [[ $rest =~ ^\`([^\`]+)\`(×([0-9]+))?[[:space:]]*(.*)$ ]]; do
    tok=${BASH_REMATCH[1]}
    n=${BASH_REMATCH[3]:-1}
    rest=${BASH_REMATCH[4]}
    for ((i = 0; i < n; i++)); do
      case $tok in
        Alt-Up | Alt-Down | Alt-Left | Alt-Right) press key "M-${tok#Alt-}" ;;
        Alt-?) press alt "${tok#Alt-}" ;;
        Up | Down | Left | Right | Enter | Tab | Home | End) press key "$tok" ;;
        Esc) press key Escape ;;
        *) while IFS= read -r -n1 ch; do [[ -n $ch ]] && press text "$ch"; done <<<"$tok" ;;
      esac
    done
  done
  [[ -z $rest ]] || fail "step $1 has words that are not keys: '$rest'"
}
# Alt-letters go to the editor in lower case, as a terminal sends them.
alt() { "${TM[@]}" send-keys -t kob -H 1b "$(printf '%x' "'${1,,}")"; }

DIR="$WORK/first"
mkdir -p "$DIR"
(cd "$DIR" && "$BIN" --init >/dev/null)
start_in_pane "$DIR" --blank
wait_for "the cursor at 1,1" at 1 1

type_step 1
at 3 5 || fail "step 1 left the cursor elsewhere: '$(line 25)'"
type_step 2
wait_for "tracing in mode G into buffer 1, grid mode on" status_has "記錄: G 1"
status_has "格線" || fail "grid mode is not on: '$(line 25)'"
type_step 3
[[ $(line 3) == *┌*┐* && $(line 6) == *└*┘* ]] || fail "no box on rows 3 to 6"
type_step 4
at 4 13 || fail "the text did not end at row 4, column 13: '$(line 25)'"
row_has 4 "你好" || fail "row 4 lacks the text: '$(line 4)'"
drawn=$(picture)
echo "ok: a box with Chinese text drawn"

type_step 5
wait_for "tracing off" status_has "記錄: N 1"
# Every step is one record: the position, then the Big5 bytes; CR LF after records 10 and 20.
rec() { printf '\\033[%d;%dH%s' "$1" "$2" "$3"; }
H='\xa2\x77' V='\xa2\x78'
want=""
for c in 5 7 9 11 13 15 17 19; do want+=$(rec 3 $c "$H"); done
want+=$(rec 3 21 '\xa2\x7b')$(rec 4 21 "$V")'\r\n'$(rec 5 21 "$V")$(rec 6 21 '\xa2\x7d')
for c in 19 17 15 13 11 9 7; do want+=$(rec 6 $c "$H"); done
want+=$(rec 6 5 '\xa2\x7c')'\r\n'$(rec 5 5 "$V")$(rec 4 5 "$V")$(rec 3 5 '\xa2\x7a')
want+=$(rec 4 9 '\xa7\x41')$(rec 4 11 '\xa6\x6e')
expect_bytes "$DIR/Logo1.Buf" "$want"
echo "ok: Logo1.Buf holds the traced box and text"

type_step 6
replayed() { [[ $(picture) == "$drawn" ]]; }
wait_for "Alt-P to draw the box again" replayed
row_has 25 "暫存區ANSI顯示效果" || fail "row 25 does not offer the next buffer: '$(line 25)'"
type_step 7
wait_for "the status line back" status_has "ALT-H"
[[ $(picture) == "$drawn" ]] || fail "the picture did not come back after the playback"
echo "ok: Alt-P replays the buffer"

type_step 8
wait_for "the file menu again after the ANSI export" screen_lacks "請選擇畫面儲存型式"
type_step 9
wait_for "the menu closed" status_has "ALT-H"
[[ $(picture) == "$drawn" ]] || fail "the picture did not come back after the file menu"
# The text export: rows 1 to 24, trailing blanks cut, CR LF each.
want='\r\n\r\n    \xa2\x7a'
for _ in 1 2 3 4 5 6 7; do want+="$H"; done
want+='\xa2\x7b\r\n    '"$V"'  \xa7\x41\xa6\x6e        '"$V"'\r\n    '"$V"'              '"$V"'\r\n    \xa2\x7c'
for _ in 1 2 3 4 5 6 7; do want+="$H"; done
want+='\xa2\x7d\r\n'
for _ in $(seq 7 24); do want+='\r\n'; done
expect_bytes "$DIR/box.txt" "$want"
[[ $(head -c 4 "$DIR/box.ans") == $'\e[2J' ]] || fail "box.ans does not start with ESC[2J"
[[ $(tr -cd '\n' <"$DIR/box.ans" | wc -c) == 24 ]] || fail "box.ans does not hold 24 rows"
echo "ok: the screen exported as box.txt and box.ans"

type_step 10
expect_exit 0
[[ -f $DIR/Last.sav ]] || fail "no Last.sav after Alt-X y"
echo "ok: Alt-X y ends the editor"

# The ANSI export, played outside the editor, leaves the same picture on the terminal.
stop_server
rm -f "$WORK/done"
"${TM[@]}" new-session -d -s kob -x 80 -y 25 "cd $(printf %q "$DIR") && printf '\\033[H\\033[2J' && $(printf %q "$BIN") play --baud=0 box.ans; echo \$? >$(printf %q "$WORK/done"); sleep 60"
wait_for "kobaltine play to end" test -f "$WORK/done"
[[ $(cat "$WORK/done") == 0 ]] || fail "kobaltine play box.ans ended with status $(cat "$WORK/done")"
[[ $(picture) == "$drawn" ]] || fail "kobaltine play box.ans left another picture"
echo "ok: kobaltine play box.ans shows the drawn picture"
