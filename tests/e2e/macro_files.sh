#!/usr/bin/env bash
# In a real terminal (tmux, 80x25), the files an artist makes: a typed picture saved as a block
# with Alt-D, named as macro set 1 entry 1 with Alt-B, stamped with Alt-1 and with Alt-F1 1,
# exported as ANSI and as text (Alt-F B, Alt-F A), cleared (Alt-E S) and imported back
# (Alt-F D), a few traced characters replayed with Alt-P, and Alt-X y. The screen and the bytes
# of every file written are checked.
# Usage: bash macro_files.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

(cd "$WORK" && "$BIN" --init >/dev/null)
start_in_pane "$WORK"
wait_for "the cursor at 1,1" at 1 1

# One key, then its effect: the status line's cursor field at row $2, column $3.
press() {
  key "$1"
  wait_for "the cursor at $2,$3 after $1" at "$2" "$3"
}
# Row $1 reads exactly $2 (tmux drops trailing blanks).
row_is() { [[ $(line "$1") == "$2" ]]; }
rows_blank() { [[ -z $(picture | tr -d ' \n') ]]; }
# The picture, rows 1 to 24.
pic_is() { [[ $(picture) == "$1" ]]; }

# --- The picture: "AB中X" at row 2, column 3 and "12345" below it.
press Down 2 1
press Right 2 2
press Right 2 3
text "AB"
wait_for "AB typed" at 2 5
text "中"
wait_for "the Chinese character typed" at 2 7
text "X"
wait_for "X typed" at 2 8
press Down 3 8
for c in 7 6 5 4 3; do press Left 3 "$c"; done
text "12345"
wait_for "12345 typed" at 3 8
press Up 2 8
for c in 7 6 5 4 3; do press Left 2 "$c"; done
row_is 2 "  AB中X" || fail "row 2 is '$(line 2)'"
row_is 3 "  12345" || fail "row 3 is '$(line 3)'"
drawn=$(picture)

# --- Alt-D: the block rows 2-3, columns 3-7, saved as Blk.Mac.
alt d
wait_for "the block prompt" status_has "移動游標鍵選擇所需的範圍"
wait_for "the terminal cursor on the corner 2,3" cursor_at 2 3
for c in 4 5 6 7; do
  key Right
  wait_for "the corner at 2,$c" cursor_at 2 "$c"
done
key Down
wait_for "the corner at 3,7" cursor_at 3 7
key Enter
wait_for "the file-name prompt" status_has "存入巨集檔, 檔名: "
text "Blk.Mac"
wait_for "the typed name" status_has "[Blk.Mac"
key Enter
block_done() { [[ -f $WORK/Blk.Mac ]] && status_has "ALT-H" && pic_is "$drawn"; }
wait_for "the block saved and the picture back" block_done
at 2 3 || fail "the cursor left the block's corner"
# One attribute code (the drawing colours, attribute 0x02, code ESC[0m), the cells, and the
# moves back to each row's start and, at the end, to the first row; no line end.
expect_bytes "$WORK/Blk.Mac" '\033[0mAB\xa4\xa4X\033[5D\033[1B12345\033[5D\033[1B\033[2A'
echo "ok: Alt-D block file"

# --- Alt-B: set 1, entry 1 = BLK.MAC (upper case: file names match in any case).
alt b
wait_for "the set prompt" screen_has "請輸入間接巨集代號(1-10): "
key 1 Enter
wait_for "the entry prompt" screen_has "輸入欲修改子巨集代號(1-10): "
row_is 5 "No. 1=" || fail "row 5 of the list is '$(line 5)'"
key 1 Enter
wait_for "the new-text prompt" screen_has "改成:"
text "BLK.MAC"
wait_for "the typed entry" screen_has "[BLK.MAC"
key Enter
wait_for "the list with the new entry" row_is 5 "No. 1=BLK.MAC"
key 0 Enter
set_prompt_again() { screen_has "請輸入間接巨集代號" && screen_lacks "No. 1="; }
wait_for "the set prompt again" set_prompt_again
key 0 Enter
wait_for "the picture back after Alt-B" pic_is "$drawn"
wait_for "the status line back" status_has "ALT-H"
expect_bytes "$WORK/Active.Cfg" ' 1  1 BLK.MAC     \r\n'
echo "ok: Alt-B writes Active.Cfg"

# --- Alt-1 at row 10, column 20 (Tab stops 10 and 20): the block lands there; the cursor stays.
r=2
while ((r < 10)); do r=$((r + 1)); press Down "$r" 3; done
press Tab 10 10
press Tab 10 20
alt 1
stamp1() { row_is 10 "                   AB中X" && row_is 11 "                   12345"; }
wait_for "the block stamped at 10,20" stamp1
wait_for "the status line after Alt-1" status_has "ALT-H"
at 10 20 || fail "Alt-1 moved the editor's cursor: '$(line 25)'"
wait_for "the terminal cursor back on 10,20" cursor_at 10 20
row_is 2 "  AB中X" || fail "Alt-1 changed row 2: '$(line 2)'"
echo "ok: Alt-1 stamps the block at the cursor"

# --- Alt-F1, 1 at row 15, column 40.
while ((r < 15)); do r=$((r + 1)); press Down "$r" 20; done
press Tab 15 30
press Tab 15 40
key M-F1
wait_for "the set-1 prompt" status_has " 1 請選擇 1-->"
key 1
stamp2() {
  row_is 15 "$(printf '%39sAB中X' '')" && row_is 16 "$(printf '%39s12345' '')"
}
wait_for "the block stamped at 15,40" stamp2
wait_for "the status line after Alt-F1" status_has "ALT-H"
status_has "( 1)" || fail "the macro set is not 1: '$(line 25)'"
at 15 40 || fail "Alt-F1 1 moved the editor's cursor: '$(line 25)'"
stamped=$(picture)
echo "ok: Alt-F1 1 stamps the block"

# --- Alt-F B: the screen as an ANSI file, rows top to bottom.
menu_ready() { screen_has "選擇=->" && screen_lacks "$1"; }
alt f
wait_for "the file menu" screen_has "選擇=->"
key b
wait_for "the target question" screen_has "存至何檔名? "
text "pic.ans"
wait_for "the typed target" screen_has "[pic.ans"
key Enter
# A new file: no append question, straight to the order picture.
wait_for "the order question" screen_has "請選擇畫面儲存型式: "
screen_lacks "A-資料存於檔尾" || fail "the append question came for a new file"
key 1 Enter
wait_for "the menu after B" menu_ready "請選擇畫面儲存型式"
[[ -f $WORK/pic.ans ]] || fail "pic.ans was not written"
[[ $(head -c 4 "$WORK/pic.ans" | od -An -tx1 | tr -d ' \n') == 1b5b324a ]] ||
  fail "pic.ans does not start with ESC[2J"
# Then one line per row, CR LF after each: the row's position and attribute code, and each run
# of characters placed again. The typed cells are in the drawing colours (0x02), the blanks and
# the stamped cells in 0x07: both code as ESC[0m, but each change of attribute is placed again.
{
  printf '\033[2J'
  for rr in $(seq 1 24); do
    printf '\033[%d;1H\033[0m' "$rr"
    case $rr in
      2) printf '\033[2;3H\033[0m\033[2;3HAB\xa4\xa4X\033[2;8H\033[0m' ;;
      3) printf '\033[3;3H\033[0m\033[3;3H12345\033[3;8H\033[0m' ;;
      10 | 15) printf '\033[%d;%dHAB\xa4\xa4X' "$rr" $((rr == 10 ? 20 : 40)) ;;
      11 | 16) printf '\033[%d;%dH12345' "$rr" $((rr == 11 ? 20 : 40)) ;;
    esac
    printf '\r\n'
  done
} >"$WORK/expected.ans"
cmp -s "$WORK/pic.ans" "$WORK/expected.ans" ||
  fail "pic.ans differs: $(cmp "$WORK/pic.ans" "$WORK/expected.ans" 2>&1 || true)"
echo "ok: Alt-F B exports the screen as ANSI"

# --- Alt-F A: the screen as a text file.
key a
wait_for "the target question" screen_has "存至何檔名? "
text "pic.txt"
wait_for "the typed target" screen_has "[pic.txt"
key Enter
wait_for "the menu after A" menu_ready "存至何檔名?"
{
  printf '\r\n  AB\xa4\xa4X\r\n  12345\r\n'
  for _ in 4 5 6 7 8 9; do printf '\r\n'; done
  printf '%19sAB\xa4\xa4X\r\n%19s12345\r\n' '' ''
  for _ in 12 13 14; do printf '\r\n'; done
  printf '%39sAB\xa4\xa4X\r\n%39s12345\r\n' '' ''
  for _ in $(seq 17 24); do printf '\r\n'; done
} >"$WORK/expected.txt"
cmp -s "$WORK/pic.txt" "$WORK/expected.txt" ||
  fail "pic.txt differs: $(cmp "$WORK/pic.txt" "$WORK/expected.txt" 2>&1 || true)"
key Escape
wait_for "the picture back after the file menu" pic_is "$stamped"
wait_for "the status line back" status_has "ALT-H"
echo "ok: Alt-F A exports the screen as text"

# --- Alt-E S clears the screen; Alt-F D plays pic.ans back onto it.
alt e
wait_for "the clear menu" screen_has "**各種清除功能**"
key s
wait_for "s in the field" screen_has "[s]"
key Enter
wait_for "the screen cleared" rows_blank
at 15 40 || fail "Alt-E S moved the editor's cursor: '$(line 25)'"
alt f
wait_for "the file menu" screen_has "選擇=->"
key d
wait_for "the source question" screen_has "輸入檔名:"
text "pic.ans"
wait_for "the typed source" screen_has "[pic.ans"
key Enter
wait_for "the menu after D" menu_ready "輸入檔名:"
key Escape
wait_for "the imported picture" pic_is "$stamped"
wait_for "the status line back" status_has "ALT-H"
echo "ok: Alt-E S clears, Alt-F D imports the picture back"

# --- Alt-T K into buffer 2, "Hi" typed at row 20, column 40; Alt-P 2 replays it.
while ((r < 20)); do r=$((r + 1)); press Down "$r" 40; done
choose_trace k 2
wait_for "tracing on in mode K, buffer 2" status_has "記錄: K 2"
wait_for "the dialog gone" screen_lacks "ANSI 畫面資料追縱"
text "Hi"
wait_for "Hi typed" at 20 42
traced=$(picture)
alt p
wait_for "the playback prompt" status_has "暫存區ANSI顯示效果, 動畫資料暫存區(1-9)"
rows_blank || fail "the playback screen is not cleared before the choice"
key 2
hi_only() { row_is 20 "$(printf '%39sHi' '')" && [[ -z $(picture | sed '20d' | tr -d ' \n') ]]; }
wait_for "the replayed Hi alone on the screen" hi_only
status_has "動畫資料暫存區(1-9)2" || fail "the chosen buffer is not echoed: '$(line 25)'"
key q
wait_for "the picture back after Alt-P" pic_is "$traced"
wait_for "the status line back" status_has "記錄: K 2"
at 20 42 || fail "Alt-P moved the editor's cursor: '$(line 25)'"
echo "ok: Alt-P replays the traced buffer"

quit_editor
expect_exit 0
echo "PASS: block file, macro table, macro keys, ANSI and text export, ANSI import, playback"
