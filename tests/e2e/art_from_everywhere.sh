#!/usr/bin/env bash
# Art made elsewhere, in real clients: cat of the utf8 export of a 25-row Big5 article in tmux at
# 80x25 shows rows 1 to 25 with nothing scrolled away; the html export of a CP437 block picture
# in headless Chromium draws its blocks (the colours of the cells' pixels checked in a
# screenshot, kept as build/artefacts/export_cp437.png); the png of a 60-line article is 60 rows
# high with each row's text where the article has it. Chromium parts skipped when it is missing.
# Usage: bash art_from_everywhere.sh /path/to/kobaltine
set -euo pipefail
# shellcheck source=lib/harness.bash source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib/harness.bash"

DIR="$WORK/art"
mkdir -p "$DIR"
# A Big5 article of 25 lines, CR LF, a colour code opening every other line.
for i in $(seq 1 25); do
  if ((i % 2)); then printf '\e[1;3%dm' $((i % 7 + 1)); fi
  printf 'row %02d \xa4\xe5\xa6\x72 end\e[m\r\n' "$i"
done >"$DIR/article.ans"
"$BIN" export --to=utf8 "$DIR/article.ans" 2>"$WORK/note.txt" || fail "utf8 export failed"
grep -q "took '.*article.ans' for big5 art in the canvas layout" "$WORK/note.txt" || fail "no note of the guess: $(cat "$WORK/note.txt")"
[[ $(tail -c 4 "$DIR/article.utf8" | od -An -c | tr -d ' ') == '033[0m' ]] || fail "the utf8 export ends in a line end"

stop_server
rm -f "$WORK/done"
"${TM[@]}" new-session -d -s kob -x 80 -y 25 "printf '\\033[H\\033[2J'; cat $(printf %q "$DIR/article.utf8"); touch $(printf %q "$WORK/done"); sleep 60"
wait_for "cat to end" test -f "$WORK/done"
for r in 1 12 25; do
  want=$(printf 'row %02d 文字 end' "$r")
  line "$r" | grep -qF -- "$want" || fail "row $r shows '$(line "$r")', not '$want'"
done
stop_server

# The png of a 60-line article: 60 rows of 16 pixels, each row's text in its row (the pixels of
# a row's first cells are lit only where the article has text).
for i in $(seq 1 60); do
  if ((i % 3 == 2)); then printf '\r\n'; else printf 'line %02d \xa4\xe5\r\n' "$i"; fi
done >"$DIR/long.ans"
"$BIN" export --to=png "$DIR/long.ans" 2>/dev/null || fail "png export failed"
python3 - "$DIR/long.png" <<'PY' || fail "the png of the 60-line article"
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
w, h = struct.unpack('>II', data[16:24])
assert (w, h) == (640, 960), (w, h)
idat, at = b'', 8
while at < len(data):
    n, = struct.unpack('>I', data[at:at + 4]); kind = data[at + 4:at + 8]
    if kind == b'IDAT': idat += data[at + 8:at + 8 + n]
    at += 12 + n
raw = zlib.decompress(idat)
stride = 1 + w // 2  # 4 bits a pixel, no filter needed for the test of lit pixels
rows = []
prev = bytearray(stride - 1)
for y in range(h):
    f, line = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
    for i in range(len(line)):
        a = line[i - 1] if i else 0; b = prev[i]; c = prev[i - 1] if i else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line)); prev = line
for r in range(60):
    lit = any(any(rows[r * 16 + y][:20]) for y in range(16))  # the first 40 pixels of the row
    assert lit == ((r + 1) % 3 != 2), r + 1
PY

source "$(dirname "${BASH_SOURCE[0]}")/lib/browser.bash"
if [[ -z $BROWSER ]]; then
  echo "PASS (chromium parts skipped): cat of a 25-row picture, png of 60 rows"
  exit 0
fi
ART=$(dirname "$BIN")/artefacts
mkdir -p "$ART"
# CP437: full blocks in bright blue, a half block, shades, double lines; the html in Chromium.
{
  printf '\e[0;1;34m\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\e[0;33m\xdc\xdc\xdc\xdc\e[0;36;44m\xb0\xb1\xb2\e[0m\r\n'
  printf '\e[1;34m\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\e[0m \xc9\xcd\xcd\xbb\r\n'
} >"$DIR/blocks.ans"
"$BIN" export --to=html "$DIR/blocks.ans" 2>"$WORK/note.txt" || fail "html export failed"
grep -q "for cp437 art" "$WORK/note.txt" || fail "not taken for CP437: $(cat "$WORK/note.txt")"
browser_flags "$WORK/profile"
rm -rf "$WORK/profile"
timeout 60 "$BROWSER" "${flags[@]}" --window-size=840,200 --screenshot="$ART/export_cp437.png" \
  "file://$DIR/blocks.html" >/dev/null 2>&1 || fail "chromium failed"
[[ -s $ART/export_cp437.png ]] || fail "no screenshot"
# The page starts 16 pixels in; cells are 10x20: the middle of the first block cells is bright
# blue (#5555ff) all through.
python3 - "$ART/export_cp437.png" <<'PY' || fail "the blocks are not drawn"
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
w, h = struct.unpack('>II', data[16:24]); depth, ctype = data[24], data[25]
assert depth == 8 and ctype in (2, 6), (depth, ctype)
bpp = 3 if ctype == 2 else 4
idat, at = b'', 8
while at < len(data):
    n, = struct.unpack('>I', data[at:at + 4]); kind = data[at + 4:at + 8]
    if kind == b'IDAT': idat += data[at + 8:at + 8 + n]
    at += 12 + n
raw = zlib.decompress(idat); stride = 1 + w * bpp
prev = bytearray(w * bpp); rows = []
for y in range(h):
    f, line = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
    for i in range(len(line)):
        a = line[i - bpp] if i >= bpp else 0; b = prev[i]; c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line)); prev = line
px = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
blue = sum(px(x, y) == (0x55, 0x55, 0xff) for x in range(20, 110) for y in range(20, 52))
assert blue > 0.9 * 90 * 32, blue
PY
echo "PASS: cat of a 25-row picture, png of 60 rows, CP437 blocks in Chromium ($ART/export_cp437.png)"
