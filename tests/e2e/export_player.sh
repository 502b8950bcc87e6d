#!/usr/bin/env bash
# In a real browser (headless Chromium): the page of `export --to=html --animate` loads with no
# request leaving it; seeking to a set of moments shows, cell for cell (characters, colours,
# halves), the still page of the bytes the line has carried by then; played to the end it shows
# what the still export shows, the browser's find finds a word of the picture in it, every cell
# starts at its column times the cell width, and its frame times are measured. Screenshots are
# kept as build/artefacts/export_player*.png. Skipped when Chromium is not installed.
# Usage: bash export_player.sh /path/to/kobaltine
set -euo pipefail
BIN=$(readlink -f "$1")
source "$(dirname "${BASH_SOURCE[0]}")/lib/browser.bash"
if [[ -z $BROWSER ]]; then
  echo "SKIP: chromium is not installed"
  exit 0
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kob-player-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
ART=$(dirname "$BIN")/artefacts
mkdir -p "$ART"
fail() { echo "FAIL: $*"; exit 1; }

# 60 records of 15 bytes (a position, a colour, a Big5 pair whose first byte is the record's
# 14th), then a picture with a word, box lines, blink and a two-colour character.
for i in $(seq 0 59); do
  printf '\e[%02d;%02dH\e[3%dm\xa4\xa4' $((8 + i % 16)) $((1 + (i * 7) % 78)) $((i % 8))
done >"$WORK/play.ans"
printf '\e[2;3H\xa2\x7a\xa2\x77\xa2\x77\xa2\x7b\e[3;3H\xa2\x78\e[1;33m\xa4\xa4\xa4\xe5\e[0m\xa2\x78\e[4;3H\xa2\x7c\xa2\x77\xa2\x77\xa2\x7d' >>"$WORK/play.ans"
printf '\e[6;1H\e[7mREV\e[0m \e[32;44m\xa4\e[31;47m\xa4\e[0m end \e[5;31mAB' >>"$WORK/play.ans"
BAUD=9600
"$BIN" export --to=html --animate --baud=$BAUD -o "$WORK/player.html" "$WORK/play.ans" || fail "export failed"
"$BIN" export --to=html -o "$WORK/still.html" "$WORK/play.ans" || fail "still export failed"
grep -v 'Content-Security-Policy' "$WORK/player.html" >"$WORK/open.html"

# The moments: multiples of the frame time (1/60 s) within the records. The page's frame there
# is the still page of the bytes due (one more when the last of them begins a pair).
TIMES=()
for j in 5 15 30 45 55; do
  t=$((j * 16667))
  n=$((t * BAUD / 10000000))
  ((n % 15 == 14)) && n=$((n + 1))
  head -c $n "$WORK/play.ans" >"$WORK/at$j.ans"
  "$BIN" export --to=html -o "$WORK/at$j.html" "$WORK/at$j.ans" >/dev/null 2>&1 || fail "export of the first $n bytes"
  TIMES+=("$j:$t")
done

frames=""
for jt in "${TIMES[@]}"; do frames+="<iframe id=\"a${jt%%:*}\" src=\"at${jt%%:*}.html\" width=\"900\" height=\"600\"></iframe>"; done
cat >"$WORK/measure.html" <<HTML
<!DOCTYPE html><html><body>
<iframe id="g" src="open.html" width="900" height="600"></iframe>
<iframe id="still" src="still.html" width="900" height="600"></iframe>
$frames
<iframe id="p" src="player.html" width="900" height="640"></iframe>
<pre id="out">not measured</pre>
<script>
const TIMES = "${TIMES[*]}".split(' ').map((s) => s.split(':').map(Number));
HTML
cat >>"$WORK/measure.html" <<'HTML'
const out = [];
// A picture as its rows' runs: element, colours (or the halves' gradients) and text.
function picture(d) {
  const w = d.defaultView;
  return [...d.querySelectorAll('.p .r')].map((r) => [...r.children].map((c) => {
    const s = w.getComputedStyle(c), b = w.getComputedStyle(c, '::before');
    return [c.tagName, s.color, s.backgroundColor, s.backgroundImage, c.tagName === 'S' ? b.backgroundColor + b.backgroundImage : '', c.textContent].join('/');
  }).join(' ')).join('\n');
}
function cellsAtColumns(d) {
  let bad = 0;
  for (const r of d.querySelectorAll('.p .r')) {
    const rb = r.getBoundingClientRect();
    let col = 0;
    for (const c of r.children) {
      const n = [...c.textContent].length * (c.tagName === 'I' ? 1 : 2), b = c.getBoundingClientRect();
      if (Math.abs(b.left - rb.left - col * 10) > 0.05 || Math.abs(b.width - n * 10) > 0.05) bad++;
      col += n;
    }
    if (col !== 80) bad++;
  }
  return bad;
}
function firstDiff(a, b) {
  const x = a.split('\n'), y = b.split('\n');
  for (let i = 0; i < Math.max(x.length, y.length); i++) if (x[i] !== y[i]) return 'row ' + (i + 1) + ': ' + x[i] + ' <> ' + y[i];
  return '';
}
window.onload = () => {
  const p = document.getElementById('p').contentWindow, pd = p.document;
  for (const [j, t] of TIMES) {
    p.kob.seek(t);
    const want = picture(document.getElementById('a' + j).contentDocument), got = picture(pd);
    out.push('seek ' + t + ': ' + (want === got ? 'same' : firstDiff(got, want)));
  }
  out.push('columns after seeking: bad=' + cellsAtColumns(pd));
  p.kob.seek(0);
  p.kob.step(3);  // 9600 -> 38400
  p.kob.play();
  const t0 = performance.now();
  const wait = () => {
    if (p.kob.state().playing && performance.now() - t0 < 20000) return setTimeout(wait, 50);
    const s = p.kob.state();
    out.push('ended=' + (s.pos === s.total) + ' speed=' + s.speed);
    const still = picture(document.getElementById('still').contentDocument);
    const fin = picture(pd);
    out.push('final: ' + (still === fin ? 'same' : firstDiff(fin, still)));
    out.push('find=' + p.find('中文') + ' columns=' + cellsAtColumns(pd));
    const times = p.kob.frameTimes.slice(1);
    times.sort((a, b) => a - b);
    out.push('frames=' + times.length + ' median=' + (times[times.length >> 1] || 0).toFixed(1) + 'ms');
    const g = document.getElementById('g').contentWindow;
    out.push('requests=' + (g.performance.getEntriesByType('resource').length + p.performance.getEntriesByType('resource').length));
    document.getElementById('out').textContent = out.join('\n');
  };
  wait();
};
</script></body></html>
HTML

browser_flags "$WORK/profile"
result=$(measured "$WORK/measure.html" 90 --virtual-time-budget=30000) || fail "chromium failed"
echo "$result"
for jt in "${TIMES[@]}"; do
  grep -qx "seek ${jt##*:}: same" <<<"$result" || fail "the frame at ${jt##*:} us"
done
grep -qx 'columns after seeking: bad=0' <<<"$result" || fail "cells off their columns"
grep -qx 'ended=true speed=38400' <<<"$result" || fail "play did not reach the end"
grep -qx 'final: same' <<<"$result" || fail "the end differs from the still page"
grep -qx 'find=true columns=0' <<<"$result" || fail "find or columns at the end"
grep -qx 'requests=0' <<<"$result" || fail "the page fetched something"

rm -rf "$WORK/profile"
timeout 60 "$BROWSER" "${flags[@]}" --window-size=840,560 --virtual-time-budget=3000 \
  --screenshot="$ART/export_player.png" "file://$WORK/player.html" >/dev/null 2>&1 || fail "chromium failed"
[[ -s $ART/export_player.png ]] || fail "no screenshot"
echo "PASS: the player's frames, end, find and columns; screenshot $ART/export_player.png"
