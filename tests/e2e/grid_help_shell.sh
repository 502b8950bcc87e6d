#!/usr/bin/env bash
# In a real terminal (tmux, 80x25): a box drawn with Alt-G and the arrow keys joins up, Alt-H
# shows the help page and any key brings the picture back, Alt-O runs a shell and returns to
# the same picture.
# Usage: bash grid_help_shell.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

# The work folder and the stand-in shell.
(cd "$WORK" && "$BIN" --init >/dev/null)
cat >"$WORK/fake-shell" <<EOF
#!/bin/sh
# Stands in for the interactive shell: leaves a mark and returns at once.
touch $(printf '%q' "$WORK/shell-ran")
exit 0
EOF
chmod +x "$WORK/fake-shell"
# The whole screen, the free-memory figure masked (it may change between captures).
snapshot() { capture | sed -E 's/Free: *[0-9]+/Free: #/'; }

EDITOR_ENV=("SHELL=$WORK/fake-shell")
start_in_pane "$WORK"

# Move the pen to row 5, column 10 without drawing, one key at a time (in grid mode the editor
# drops a second key that is already waiting, so every key waits for its effect).
wait_for "the cursor at 1,1" at 1 1
r=1
c=1
while ((r < 5)); do key Down; r=$((r + 1)); wait_for "the cursor at $r,$c" at "$r" "$c"; done
while ((c < 10)); do key Right; c=$((c + 1)); wait_for "the cursor at $r,$c" at "$r" "$c"; done

alt g
grid_on() { status_has "格線" && screen_lacks "格線功能"; }
wait_for "grid mode on and its notice gone" grid_on

# Right x3, Down x2, Left x3, Up x2 and one more Right to turn the first corner.
steps=(Right 5 12 Right 5 14 Right 5 16 Down 6 16 Down 7 16 Left 7 14 Left 7 12 Left 7 10
  Up 6 10 Up 5 10 Right 5 12)
for ((i = 0; i < ${#steps[@]}; i += 3)); do
  key "${steps[i]}"
  wait_for "the pen at ${steps[i + 1]},${steps[i + 2]}" at "${steps[i + 1]}" "${steps[i + 2]}"
done

# The box: corners and lines adjacent. A box glyph may be drawn wide, or narrow with a filler
# "─" in its second cell, so only the order of the glyphs is checked, blanks ignored.
top=$(line 5)
mid=$(line 6)
bot=$(line 7)
between() { # the text of $1 between the first $2 and the following $3, blanks removed
  local s=${1#*"$2"}
  s=${s%%"$3"*}
  printf '%s' "${s// /}"
}
[[ $top == *┌*┐* ]] || fail "row 5 lacks ┌ … ┐: '$top'"
[[ $bot == *└*┘* ]] || fail "row 7 lacks └ … ┘: '$bot'"
t=$(between "$top" ┌ ┐)
b=$(between "$bot" └ ┘)
[[ -n $t && -z ${t//─/} ]] || fail "row 5 between ┌ and ┐ is not a line: '$t'"
[[ -n $b && -z ${b//─/} ]] || fail "row 7 between └ and ┘ is not a line: '$b'"
[[ ${mid// /} == "││" ]] || fail "row 6 is not two sides: '$mid'"
p_top=${top%%┌*}
p_mid=${mid%%│*}
p_bot=${bot%%└*}
[[ ${#p_top} -eq ${#p_mid} && ${#p_mid} -eq ${#p_bot} ]] || fail "the left side is not aligned"
q_top=${top%%┐*}
q_mid=${mid%│*}
q_bot=${bot%%┘*}
[[ ${#q_top} -eq ${#q_mid} && ${#q_mid} -eq ${#q_bot} ]] || fail "the right side is not aligned"
[[ $(capture | sed -n '1,4p;8,24p' | tr -d ' \n') == "" ]] || fail "lines drawn outside the box"

# Alt-H: the help page; any key brings back exactly the same screen.
before=$(snapshot)
alt h
wait_for "the help page" screen_has "Shell to DOS"
screen_has "功能鍵說明" || fail "the help page lacks its title line"
key q
same_as_before() { [[ "$(snapshot)" == "$before" ]]; }
wait_for "the picture back after the help page" same_as_before

# Alt-O: the stand-in shell runs and the same picture returns.
alt o
shell_ran() { [[ -f "$WORK/shell-ran" ]]; }
wait_for "the shell to run (SHELL=$WORK/fake-shell)" shell_ran
wait_for "the picture back after the shell" same_as_before
for n in 1 2 3 4 5 6 7 8 9; do
  [[ -f "$WORK/Logo$n.Buf" ]] || fail "Logo$n.Buf missing after the shell"
done

# Alt-X, y: the program ends normally.
quit_editor
expect_exit 0
echo "PASS: box drawn and joined; help page and shell return to the same picture"
