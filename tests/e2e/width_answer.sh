#!/usr/bin/env bash
# The width question, on a pseudo-terminal of our own: a first screen with nothing on it whose
# width is in question is drawn before any answer, and an answer that comes after it still
# decides how an ambiguous character is drawn (wide: one glyph over its two cells after erasing
# them; narrow: the glyph and a blank filler). A kept picture with a box line on it waits for the
# answer and is drawn once, at the width answered.
# Usage: bash width_answer.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

# Starts the editor on a new pseudo-terminal (80x25) in folder $1; answers the width question
# with column $2 (2 narrow, 4 wide), once the status line has been drawn ("late") or at once
# ("early"); types ○ (A1B3 in Big5). Prints whether the status line came before the answer,
# then all the terminal got, with "<ANSWER>" where the answer went in.
drive() {
  python3 - "$BIN" "$@" <<'PY'
import os, pty, select, sys, time, fcntl, termios, struct
exe, folder, col, when = sys.argv[1:5]
os.chdir(folder)
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.environ["TERM"] = "xterm-256color"
    os.execv(exe, [exe])
got = b""
def read_until(pred, limit=10.0):
    global got
    end = time.time() + limit
    while time.time() < end and not pred(got):
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try:
                got += os.read(fd, 65536)
            except OSError:
                break
    return pred(got)
def status_drawn(b):
    return "ALT-H".encode() in b.split(b"\x1b[6n", 1)[-1]
read_until(lambda b: b"\x1b[6n" in b)
if when == "late":
    read_until(status_drawn)
drawn = status_drawn(got)
got += b"<ANSWER>"
os.write(fd, ("\x1b[1;%sR" % col).encode())
read_until(status_drawn)
mark = len(got)
time.sleep(0.2)
os.write(fd, "○".encode())
read_until(lambda b: "○".encode() in b[mark:], 5)
os.kill(pid, 9)
os.waitpid(pid, 0)
sys.stdout.buffer.write(b"drawn-before-answer=%d\n" % int(drawn))
sys.stdout.buffer.write(got)
PY
}

mkdir -p "$WORK/blank" "$WORK/box"
(cd "$WORK/blank" && "$BIN" --init >/dev/null)
(cd "$WORK/box" && "$BIN" --init >/dev/null)

# A blank picture: drawn at once, and the answer that comes after it still decides.
out=$(drive "$WORK/blank" 4 late)
[[ $out == drawn-before-answer=1* ]] || fail "the first screen waited for the width answer"
[[ ${out#*<ANSWER>} == *$'\e[2X○'* ]] || fail "a late wide answer did not make ○ wide: $(printf %q "${out: -120}")"
out=$(drive "$WORK/blank" 2 late)
[[ ${out#*<ANSWER>} == *$'○\e[1;2H '* ]] || fail "a late narrow answer did not keep ○ narrow: $(printf %q "${out: -120}")"
echo "ok: a screen with nothing ambiguous is drawn before the answer, which still decides the width"

# A kept picture whose row 1 begins with a box line (A2A4, ═): its first frame waits for the
# answer and is drawn once, wide (the glyph over its two cells after erasing them).
python3 - "$WORK/box/Last.sav" <<'PY'
import sys
cells = bytearray(b" \x07" * 2000)
cells[0:4] = b"\xa2\x07\xa4\x07"
open(sys.argv[1], "wb").write(b"\xfd\x00\xb0\x00\x00\xa0\x0f" + bytes(cells))
PY
out=$(drive "$WORK/box" 4 early)
frames=${out#*$'\e[6n'}  # after the question's own box line
drawn=$(grep -o '═' <<<"$frames" | wc -l)
wide=$(grep -o $'\e\[2X═' <<<"$frames" | wc -l)
# Once in the picture, once in the status line's cell text.
[[ $drawn == 2 && $wide == 2 ]] || fail "the box line was drawn $drawn times, $wide of them wide: not once at the width answered"
echo "ok: a first screen with a box line on it waits for the width answer"
echo "PASS: the width answer, early or late"
