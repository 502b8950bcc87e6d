#!/usr/bin/env bash
# In a real browser (headless Chromium): the html export of a picture with Chinese, box lines of
# two styles, blink and a two-colour character loads with no network request, every row is as
# wide as the others, every cell starts at its column times the cell width, the browser's find
# finds the picture's word and a row's text is its characters. A screenshot is kept as
# build/artefacts/export_html.png. Skipped when Chromium is not installed.
# Usage: bash export_html.sh /path/to/kobaltine
set -euo pipefail
BIN=$(readlink -f "$1")
source "$(dirname "${BASH_SOURCE[0]}")/lib/browser.bash"
if [[ -z $BROWSER ]]; then
  echo "SKIP: chromium is not installed"
  exit 0
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kob-html-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
ART=$(dirname "$BIN")/artefacts
mkdir -p "$ART"
fail() { echo "FAIL: $*"; exit 1; }

printf '\e[2;3H\xa2\x7a\xa2\x77\xa2\x77\xa2\x7b\e[3;3H\xa2\x78\e[1;33m\xa4\xa4\xa4\xe5\e[0m\xa2\x78\e[4;3H\xa2\x7c\xa2\x77\xa2\x77\xa2\x7d' >"$WORK/pic.ans"
printf '\e[2;20H\e[36m\xf9\xdd\xf9\xf9\xf9\xdf\e[3;20H\xf9\xf8\e[5;31mAB\e[0;36m\xf9\xf8\e[4;20H\xf9\xe3\xf9\xf9\xf9\xe5' >>"$WORK/pic.ans"
printf '\e[6;1H\e[7mREV\e[0m \e[32;44m\xa4\e[31;47m\xa4\e[0m end' >>"$WORK/pic.ans"
"$BIN" export --to=html "$WORK/pic.ans" || fail "export failed"
[[ -s $WORK/pic.html ]] || fail "no pic.html"

# The page is measured from a frame of a page of the test's own; a copy without its security
# policy, which would block any request, shows that it makes none.
grep -v 'Content-Security-Policy' "$WORK/pic.html" >"$WORK/open.html"
cat >"$WORK/measure.html" <<'HTML'
<!DOCTYPE html><html><body>
<iframe id="g" src="open.html" width="900" height="600"></iframe>
<iframe id="f" src="pic.html" width="900" height="600" onload="measure()"></iframe>
<pre id="out">not measured</pre>
<script>
function measure() {
  const d = document.getElementById('f').contentDocument;
  const out = [];
  if (!d) { document.getElementById('out').textContent = 'no access'; return; }
  const rows = [...d.querySelectorAll('.r')];
  const widths = new Set();
  const first = rows[0].getBoundingClientRect();
  const cw = first.width / 80, rh = first.height;
  let bad = 0;
  rows.forEach((r, ri) => {
    const rb = r.getBoundingClientRect();
    if (Math.abs(rb.top - first.top - ri * rh) > 0.01) out.push('row ' + (ri + 1) + ' top ' + rb.top);
    let col = 0, right = rb.left;
    for (const c of r.children) {
      // A run: <i> one cell a character, <b> two, <s> a drawn character of two cells.
      const n = [...c.textContent].length * (c.tagName === 'I' ? 1 : 2);
      const b = c.getBoundingClientRect();
      if (Math.abs(b.left - rb.left - col * cw) > 0.05 || Math.abs(b.width - n * cw) > 0.05) {
        if (++bad < 5) out.push('row ' + (ri + 1) + ' column ' + (col + 1) + ' at ' + (b.left - rb.left) + ' width ' + b.width);
      }
      col += n;
      right = b.right;
    }
    if (col !== 80) out.push('row ' + (ri + 1) + ' has ' + col + ' columns');
    widths.add(Math.round((right - rb.left) * 100) / 100);
  });
  const w = d.defaultView;
  out.push('find=' + w.find('中文') + ',' + w.find('REV 中 end'));
  const range = d.createRange();
  range.selectNodeContents(rows[2]);
  w.getSelection().removeAllRanges();
  w.getSelection().addRange(range);
  out.push('row3=' + w.getSelection().toString().trimEnd() + ']');
  const g = document.getElementById('g').contentWindow;
  const fetched = g.performance.getEntriesByType('resource').length + d.defaultView.performance.getEntriesByType('resource').length;
  out.push('requests=' + fetched);
  out.push('rows=' + rows.length + ' widths=' + [...widths].join(',') + ' cell=' + cw + ' bad=' + bad);
  document.getElementById('out').textContent = out.join('\n');
}
</script></body></html>
HTML

browser_flags "$WORK/profile"
result=$(measured "$WORK/measure.html" 60) || fail "chromium failed"
echo "$result"
grep -qx 'requests=0' <<<"$result" || fail "the page fetched something: $result"
grep -qx 'rows=24 widths=800 cell=10 bad=0' <<<"$result" || fail "layout: $result"
grep -qx 'find=true,true' <<<"$result" || fail "find: $result"
grep -qx 'row3=  │中文│         ║AB║]' <<<"$result" || fail "a row's text: $result"

# A screenshot of the page alone, as the artefact.
rm -rf "$WORK/profile"
timeout 60 "$BROWSER" "${flags[@]}" --window-size=840,520 --screenshot="$ART/export_html.png" \
  "file://$WORK/pic.html" >/dev/null 2>&1 || fail "chromium failed"
[[ -s $ART/export_html.png ]] || fail "no screenshot"
echo "PASS: html export layout, no requests; screenshot $ART/export_html.png"
