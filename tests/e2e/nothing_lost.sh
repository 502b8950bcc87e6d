#!/usr/bin/env bash
# Nothing lost, in a real terminal (tmux 80x25): Alt-X y leaves the picture on the normal
# screen and the next start shows it (--blank does not), SIGTERM saves it too, snapshots deleted
# in the Alt-O shell do not matter (the picture is kept in memory); a folder and a FIFO in the place of
# each file the editor opens never hang it; a removed work folder and a full disk (a small
# tmpfs, as root) while tracing and in the dialogs that keep snapshots leave the editor running
# with its picture, and the buffer holds only whole records.
# Usage: bash nothing_lost.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

MNT="$WORK/tmpfs"
unmount() { mountpoint -q "$MNT" 2>/dev/null && umount "$MNT" 2>/dev/null || true; }
trap 'unmount; cleanup' EXIT

SNAP_NOTICE="畫面暫存檔無法使用"
TRACE_NOTICE="暫存區寫入失敗!"

running() { ! ended && status_has "ALT-H"; }
# Tracing on in mode K into buffer 1; $1 answers the empty-buffer question.
trace_on() {
  choose_trace k 1 "$1"
  wait_for "tracing on" status_has "記錄: K 1"
  wait_for "the dialog gone" screen_lacks "ANSI 畫面資料追縱"
}
# The dialogs that keep the picture in a snapshot, each opened and closed again; the picture
# must be back and the editor running after each.
dialogs_keep() { # $1: what row 1 must begin with
  alt h
  wait_for "the help page" screen_has "功能鍵說明"
  key x
  wait_for "the help page gone" row_has 1 "$1"
  alt p
  wait_for "the playback question" status_has "暫存區ANSI顯示效果"
  key Escape
  wait_for "the picture after Alt-P" row_has 1 "$1"
  alt f
  wait_for "the file menu" screen_has "4"
  sleep 0.2
  key Escape
  wait_for "the picture after Alt-F" row_has 1 "$1"
  alt b
  wait_for "the macro dialog" screen_has "巨集鍵設定"
  key Enter
  wait_for "the picture after Alt-B" row_has 1 "$1"
  choose_trace k 1 n
  wait_for "the picture after Alt-T" row_has 1 "$1"
  wait_for "the snapshot notice gone" screen_lacks "$SNAP_NOTICE"
  running || fail "the editor is not running after the dialogs"
}

# ---- Alt-X y: the picture stays on the normal screen and comes back at the next start ----
PIC="$WORK/pic"
mkdir -p "$PIC"
(cd "$PIC" && "$BIN" --init >/dev/null)
"${TM[@]}" new-session -d -s kob -x 80 -y 25 "PS1='kobtest\$ ' /bin/sh"
key "clear; $(launch_command "$PIC")" Enter
wait_for "the editor to start" started
text "kept picture 中文"
wait_for "the typed text" row_has 1 "kept picture 中文"
quit_editor
expect_exit 0
wait_for "the picture on the normal screen" screen_has "kept picture 中文"
[[ $("${TM[@]}" display -p -t kob '#{alternate_on}') == 0 ]] || fail "still on the alternate screen"
[[ -f "$PIC/Last.sav" && $(stat -c %s "$PIC/Last.sav") == 4007 ]] || fail "no 4007-byte Last.sav"
echo "ok: the picture printed on the normal screen after Alt-X y"

inode=$(stat -c %i "$PIC/Last.sav")
rm -f "$WORK/rc"
key "clear; $(launch_command "$PIC")" Enter
wait_for "the editor to start again" started
wait_for "the last picture at the next start" row_has 1 "kept picture 中文"
quit_editor
expect_exit 0
[[ $(stat -c %i "$PIC/Last.sav") == "$inode" ]] || fail "Last.sav was replaced, not written in place"
rm -f "$WORK/rc"
key "clear; $(launch_command "$PIC" --blank)" Enter
wait_for "the editor to start blank" started
sleep 0.3
row_has 1 "kept picture" && fail "--blank showed the last picture"
quit_editor
expect_exit 0
stop_server
echo "ok: the next start shows the last picture; --blank does not"

# The snapshots deleted in the Alt-O shell: back in the editor the picture is the same, read
# from memory, with no notice.
EDITOR_ENV=(SHELL=/bin/sh)
start_in_pane "$PIC" --blank
text "before the shell"
wait_for "the typed text" row_has 1 "before the shell"
alt o
sleep 0.5
text 'rm -f *.sav; exit'
key Enter
wait_for "the picture after the shell" row_has 1 "before the shell"
screen_lacks "$SNAP_NOTICE" || fail "a notice for snapshots that live in memory"
running || fail "the editor is not running after the shell"
quit_editor
expect_exit 0
EDITOR_ENV=()
echo "ok: snapshots deleted in the shell: the picture comes back"

# A signal that ends the editor keeps the picture too.
start_in_pane "$PIC" --blank
text "sign"
wait_for "the typed text" row_has 1 "sign"
kill -TERM "$(cat "$WORK/pid")"
wait_for "the editor to end" ended
got=$(dd if="$PIC/Last.sav" bs=1 skip=7 count=8 2>/dev/null | od -An -tx1 | tr -s ' \n' ' ')
[[ $got == " 73 02 69 02 67 02 6e 02 " ]] || fail "Last.sav after SIGTERM begins with [$got]"
echo "ok: SIGTERM saves the picture as Last.sav"

# ---- A folder and a FIFO in the place of each file the editor opens ----
for kind in fifo folder; do
  D="$WORK/odd-$kind"
  mkdir -p "$D"
  (cd "$D" && "$BIN" --init >/dev/null)
  printf ' 1  1 M.MAC\r\n' >"$D/Active.Cfg"
  for f in Screen1.sav Screen2.sav screen.sav Special.Tab Logo2.Buf M.MAC odd.txt; do
    rm -f "$D/$f"
    if [[ $kind == fifo ]]; then mkfifo "$D/$f"; else mkdir "$D/$f"; fi
  done
  start_in_pane "$D" --blank
  text "start"
  wait_for "typing after a start with an odd Screen2.sav ($kind)" row_has 1 "start"
  alt h
  wait_for "the help page ($kind)" screen_has "功能鍵說明"
  key x
  wait_for "the picture after Alt-H ($kind)" row_has 1 "start"
  alt p
  wait_for "the playback question ($kind)" status_has "暫存區ANSI顯示效果"
  key 2  # refused with cue 1: the dialog ends by itself
  wait_for "the picture after Alt-P 2 ($kind)" row_has 1 "start"
  alt z
  wait_for "the missing-table message ($kind)" screen_has "Special.Tab"
  key Enter
  wait_for "the picture after Alt-Z ($kind)" row_has 1 "start"
  alt 1
  sleep 0.3
  for item in C D 7 A; do
    alt f
    wait_for "the file menu ($kind, $item)" screen_has "4"
    sleep 0.2
    key "$item"
    sleep 0.2
    text "odd.txt"
    key Enter
    sleep 0.4
    # A refusal waits for any key, or the menu is back and refuses the x: then Escape closes
    # the menu (an Escape to the editor itself would type a character).
    key x
    sleep 0.3
    key Escape
    wait_for "the picture after item $item ($kind)" row_has 1 "start"
  done
  running || fail "the editor is not running after the odd files ($kind)"
  text "ok"
  wait_for "typing after the odd files ($kind)" row_has 1 "startok"
  quit_editor
  expect_exit 0
  echo "ok: a $kind in the place of each file: no hang, the editor usable"

  # Active.Cfg itself: the start ends with its message, never hangs.
  rm -f "$D/Active.Cfg"
  if [[ $kind == fifo ]]; then mkfifo "$D/Active.Cfg"; else mkdir "$D/Active.Cfg"; fi
  rm -f "$WORK/rc" "$WORK/err"
  stop_server
  "${TM[@]}" new-session -d -s kob -x 80 -y 25 "$(launch_command "$D" --blank)"
  expect_exit 1
  grep -q "cannot be read" "$WORK/err" || fail "no message for an odd Active.Cfg ($kind)"
done

# ---- A removed work folder while tracing ----
R="$WORK/removed"
mkdir -p "$R"
(cd "$R" && "$BIN" --init >/dev/null)
start_in_pane "$R" --blank
trace_on y
text "a"
wait_for "the first record" test -s "$R/Logo1.Buf"
rm -rf "$R"
text "b"
wait_for "the write-failure message" screen_has "$TRACE_NOTICE"
wait_for "the message gone" screen_lacks "$TRACE_NOTICE"
dialogs_keep "ab"
mkdir -p "$R"
text "c"
wait_for "tracing going on into the buffer made again" test -s "$R/Logo1.Buf"
expect_bytes "$R/Logo1.Buf" '\033[1;3Hc'
quit_editor
expect_exit 0
echo "ok: a removed work folder: told once, the picture kept, tracing goes on when it is back"

# ---- A full disk: a small tmpfs ----
mkdir -p "$MNT"
if [[ $(id -u) != 0 ]] || ! mount -t tmpfs -o size=256k tmpfs "$MNT" 2>/dev/null; then
  echo "SKIP: no tmpfs could be mounted (needs root); the full-disk part is left out"
  exit 0
fi
(cd "$MNT" && "$BIN" --init >/dev/null)
# The buffer ends 6 bytes short of a page: the next record crosses into a page the full
# disk cannot give, and its write is cut short.
head -c 4090 /dev/zero | tr '\0' x >"$MNT/Logo1.Buf"
start_in_pane "$MNT" --blank
trace_on n
dd if=/dev/zero of="$MNT/fill" bs=4k 2>/dev/null || true
text "abc"
wait_for "the write-failure message" screen_has "$TRACE_NOTICE"
wait_for "the message gone" screen_lacks "$TRACE_NOTICE"
wait_for "the typed text" row_has 1 "abc"
dialogs_keep "abc"
[[ $(stat -c %s "$MNT/Logo1.Buf") == 4090 ]] || fail "a fragment stayed: Logo1.Buf is $(stat -c %s "$MNT/Logo1.Buf") bytes"
rm -f "$MNT/fill"
text "d"
want=$(printf 'x%.0s' $(seq 1 4090))
wait_for "the record after space came back" test "$(stat -c %s "$MNT/Logo1.Buf")" -gt 4090
expect_bytes "$MNT/Logo1.Buf" "$want"'\033[1;4Hd'
quit_editor
expect_exit 0
echo "ok: a full disk: the editor runs on, the picture intact, only whole records"
