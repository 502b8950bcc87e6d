#!/usr/bin/env bash
# In a real terminal (tmux, 80x25, UTF-8): a buffer in the trace's record format (positions,
# colours, Chinese, box lines, a two-colour character) exported as a movie for the BBS pager;
# `kobaltine play` of the movie shows its frames in order, the picture growing, and ends on the
# final picture, which is Alt-P's final picture of the buffer, rows 1 to 23 cell by cell
# (characters and colours as tmux holds them).
# Usage: bash bbs_movie.sh /path/to/kobaltine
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
  printf '\e[0;32;44m\xa4\e[0;31;47m\xa4\e[0;37;40m end\e[10;30H\e[1;35mKOBALTINE \xa4\xa4\xa4\xe5\r\n'
  for r in $(seq 12 23); do printf '\e[%d;1H\e[0;3%dm' "$r" $((r % 7 + 1)); printf 'row %d of the movie ' "$r"; done
  printf '\e[23;60H\e[0;1;32mlast row\r\n'
} >"$DIR/Logo1.Buf"

# Rows 1 to 23 cell by cell as tmux holds them: row, character, foreground, background, other
# qualities; a blank's foreground does not show and is left out. tmux carries the colours on
# from line to line; blanks in black at a row's end are left out (tmux keeps those a program
# wrote, not those it cleared).
cells() {
  "${TM[@]}" capture-pane -p -e -t kob | sed -n '1,23p' | perl -CSD -ne '
    BEGIN { ($fg, $bg, $q) = (39, 49, "") }
    chomp;
    my @row;
    while (length) {
      if (s/^\e\[([0-9;]*)m//) {
        for my $p (split /;/, ($1 eq "" ? "0" : $1)) {
          if ($p == 0) { ($fg, $bg, $q) = (39, 49, "") }
          elsif (($p >= 30 && $p <= 39) || ($p >= 90 && $p <= 97)) { $fg = $p }
          elsif (($p >= 40 && $p <= 49) || ($p >= 100 && $p <= 107)) { $bg = $p }
          else { $q .= "$p," }
        }
        next;
      }
      s/^(.)//;
      push @row, "$. [$1] " . ($1 eq " " ? "-" : $fg) . " $bg $q";
    }
    pop @row while @row && $row[-1] =~ /\[ \] - (40|49) $/;
    print "$_\n" for @row;'
}

start_in_pane "$DIR" --blank
alt p
wait_for "the buffer question" status_has "(1-9)"
key 1
wait_for "the played picture" row_has 23 "last row"
wait_for "the next buffer question" status_has "(1-9)"
cells >"$WORK/editor.txt"
key Escape
quit_editor
expect_exit 0

"$BIN" export --to=bbs --movie --baud=2400 --frame=0.2 -o "$DIR/logo.bbs" "$DIR/Logo1.Buf" 2>"$WORK/export.err" ||
  fail "the movie export failed: $(cat "$WORK/export.err")"
grep -q "frames" "$WORK/export.err" || fail "the export did not tell its frames: $(cat "$WORK/export.err")"
if grep -aq $'\e\\[[0-9;]*[ABCDfjHJRuKsu]' "$DIR/logo.bbs"; then fail "the movie holds a cursor code"; fi

rm -f "$WORK/done"
stop_server
"${TM[@]}" new-session -d -s kob -x 80 -y 25 \
  "cd $(printf %q "$DIR") && $(printf %q "$BIN") play logo.bbs; echo \$? >$(printf %q "$WORK/done"); sleep 60"
# While it plays: the cells drawn never go back, and several pictures come before the last.
seen=()
last=-1
for _ in $(seq 1 400); do
  [[ -f $WORK/done ]] && break
  n=$(capture | sed -n '1,23p' | tr -d ' \n' | wc -m)
  ((n >= last)) || fail "the picture went back from $last to $n characters"
  if ((n > last)); then seen+=("$n"); fi
  last=$n
  sleep 0.05
done
wait_for "play to end" test -f "$WORK/done"
[[ $(cat "$WORK/done") == 0 ]] || fail "play ended with status $(cat "$WORK/done")"
((${#seen[@]} >= 5)) || fail "only ${#seen[@]} pictures seen while the movie played: ${seen[*]}"
cells >"$WORK/play.txt"
diff -u "$WORK/editor.txt" "$WORK/play.txt" >"$WORK/play.diff" || { cat -v "$WORK/play.diff"; fail "the movie's last picture differs from Alt-P's"; }
echo "ok: play of the movie shows ${#seen[@]} growing pictures and ends on Alt-P's final picture, cell by cell"
