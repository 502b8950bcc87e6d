/*
 * Turns 80-column screens of character cells into self-contained web pages: a still picture, or a
 * player that carries the frames of an animation as data. Both reduce a row of character and
 * attribute bytes to page cells, and number each new combination of colours, blink and mask in one
 * table as it is met. The still page writes the cells as elements with the table's style rules.
 * The player writes only the cells that changed from frame to frame, with number tables from which
 * its script makes its rules. The tables are complete only after the last row is converted, so
 * style and script are put together after that, and then the page head, which carries hashes of
 * both.
 */
#include "files/html_page.h"

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "console/cell_glyphs.h"
#include "console/pacer.h"
#include "files/cell_raster.h"

namespace kob {

namespace {

// The row stride of 160 bytes further down and the 80 in the player's script both count on this
// width, so they have to change together.
constexpr int kCols = TextScreen::Cols;

// Quotes pass through unchanged, so the result suits the text of an element, not the value of an
// attribute.
void appendEscaped(std::string& out, std::string_view text) {
  for (char ch : text) {
    if (ch == '&') out += "&amp;";
    else if (ch == '<') out += "&lt;";
    else if (ch == '>') out += "&gt;";
    else out.push_back(ch);
  }
}

void appendHtmlChar(std::string& out, uint32_t cp) {
  switch (cp) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    default: appendUtf8(out, cp);
  }
}

// A 16x16 bitmap as an SVG image in a CSS url (runs of pixels as rectangles).
std::string svgMask(const Glyph16& g) {
  // The path gets one closed rectangle, one unit high, for each run of set pixels: three pixels
  // from column 2 of row 5 give "M2 5h3v1h-3z".
  std::string d;
  for (int y = 0; y < 16; ++y) {
    const uint16_t bits = g.rows[static_cast<size_t>(y)];
    for (int x = 0; x < 16;) {
      // The highest bit of a row is its leftmost pixel.
      if (!(bits & (0x8000u >> x))) {
        ++x;
        continue;
      }
      int x1 = x;
      while (x1 < 16 && (bits & (0x8000u >> x1))) ++x1;
      d += "M" + std::to_string(x) + " " + std::to_string(y) + "h" + std::to_string(x1 - x) + "v1h-" +
           std::to_string(x1 - x) + "z";
      x = x1;
    }
  }
  // The angle brackets are percent-encoded for the data url, and the SVG quotes with single quotes
  // because the CSS url itself stands in double ones. Without preserveAspectRatio='none' the
  // square drawing would keep its shape instead of filling a cell taller than wide.
  return "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16' "
         "preserveAspectRatio='none' shape-rendering='crispEdges'%3E%3Cpath d='" +
         d + "'/%3E%3C/svg%3E\")";
}

// What a cell shows on the page: its character (0: the second cell of a pair, shown by the
// first), and a code: look number << 2 | wide << 1 | joins. Cells that join a run of their look
// and width stand in one element: characters whose width every monospace font keeps (ASCII,
// and ideographs over two cells).
struct PageCell {
  uint32_t cp = ' ';
  // Look 0, one cell, joining: with the blank above this is an empty cell, the same state the
  // player's blank() sets with 32 and 1.
  uint32_t code = 1;
  friend bool operator==(const PageCell&, const PageCell&) = default;
};

// The looks met, numbered in order (0 is grey on black, the page's own), with their classes and
// style rules; the masks of box and block characters likewise.
class Looks {
 public:
  // Look 0 gets an empty class and no entry in the look table, which is why the script finds look
  // s at (s-1)*6.
  Looks() { ids_.emplace(key(7, 0, false, 7, 0, -1), 0), classes_.push_back(""), masked_.push_back(false); }

  // Gives the number of this combination, making it on first sight. A new look adds its class, its
  // masked flag and its table entry together, so that all three stay in step with the number.
  int look(int fgL, int bgL, bool blink, int fgR, int bgR, int mask) {
    const uint64_t k = key(fgL, bgL, blink, fgR, bgR, mask);
    auto it = ids_.find(k);
    if (it != ids_.end()) return it->second;
    const int id = static_cast<int>(classes_.size());
    ids_.emplace(k, id);
    // Every entry starts with a comma, the first one too; writeHtmlPlayer cuts that one off.
    lookTable_ += "," + std::to_string(fgL) + "," + std::to_string(bgL) + "," + std::to_string(blink ? 1 : 0) + "," +
                  std::to_string(fgR) + "," + std::to_string(bgR) + "," + std::to_string(mask);
    // The rule of the colours, shared by every mask drawn in them.
    const uint64_t rk = key(fgL, bgL, blink, fgR, bgR, mask < 0 ? -1 : 0);
    // Any mask counts as 0 in this key, so looks that differ only in their mask share one rule:
    // masks 3 and 7 in the same colours become, say, "s4 m3" and "s4 m7". Masked and unmasked
    // looks stay apart because their rules are built differently.
    auto rule = rules_.find(rk);
    if (rule == rules_.end()) {
      // Rules count from 1 in the order they are met, apart from the look numbers.
      rule = rules_.emplace(rk, static_cast<int>(rules_.size()) + 1).first;
      css(rule->second, fgL, bgL, blink, fgR, bgR, mask >= 0);
    }
    std::string cls = "s" + std::to_string(rule->second);
    if (mask >= 0) cls += " m" + std::to_string(mask);
    if (mask >= 0 && narrow_[static_cast<size_t>(mask)]) cls += " n";
    classes_.push_back(cls);
    masked_.push_back(mask >= 0);
    return id;
  }
  // narrow: a character of one cell (CP437 art), its glyph in the left 8 columns of g.
  int mask(uint32_t cp, uint8_t lead, uint8_t trail, const Glyph16& g, bool narrow = false) {
    // The two bytes are part of the key because lineGlyph draws from them as well as from the
    // character. The narrow flag is not: rowCells passes zero bytes for narrow glyphs and the
    // pair's own bytes for wide ones, which keeps the two kinds apart.
    const uint64_t k = static_cast<uint64_t>(cp) << 16 | lead << 8 | trail;
    auto it = masks_.find(k);
    if (it != masks_.end()) return it->second;
    const int id = static_cast<int>(masks_.size());
    masks_.emplace(k, id);
    narrow_.push_back(narrow);
    Glyph16 wide = g;
    if (narrow) {  // each column twice: the mask's square is stretched over the one cell
      // Column x goes to columns 2x and 2x+1: pixel 1 (0x4000) becomes 0xC000 >> 2 = 0x3000, which
      // is columns 2 and 3.
      for (auto& bits : wide.rows) {
        uint16_t w = 0;
        for (int x = 0; x < 8; ++x)
          if (bits & (0x8000u >> x)) w = static_cast<uint16_t>(w | (0xC000u >> (2 * x)));
        bits = w;
      }
    }
    // The rule only sets the variable --m; the ::before rule of the base style reads it, so one
    // mask serves every colour.
    css_ += ".m" + std::to_string(id) + "{--m:" + svgMask(wide) + "}\n";
    maskTable_ += id ? ",\"" : "\"";
    // Four hex digits a row, highest first, make 64 for each mask; the script cuts them up again
    // four at a time.
    for (uint16_t row : wide.rows)
      for (int shift = 12; shift >= 0; shift -= 4) maskTable_.push_back("0123456789abcdef"[(row >> shift) & 15]);
    maskTable_ += "\"";
    return id;
  }
  const std::string& css() const { return css_; }
  // For the player's script, which makes the rules of the looks as it meets them: each look's
  // six numbers (left colours, blink, right colours, mask) after the first, and each mask's
  // sixteen rows in hex.
  const std::string& lookTable() const { return lookTable_; }
  const std::string& maskTable() const { return maskTable_; }
  const std::vector<std::string>& classes() const { return classes_; }
  bool masked(int id) const { return masked_[static_cast<size_t>(id)]; }

 private:
  // Packs a look into one number: four bits for each colour, one for the blink, and the mask from
  // bit 17 up. The mask is stored plus one, so that -1 (none) becomes 0. Colours must lie in 0 to
  // 15 or they run into their neighbours. Grey on black without a mask is 7 | 7 << 9 = 3591.
  static uint64_t key(int fgL, int bgL, bool blink, int fgR, int bgR, int mask) {
    return static_cast<uint64_t>(fgL) | static_cast<uint64_t>(bgL) << 4 | static_cast<uint64_t>(blink) << 8 |
           static_cast<uint64_t>(fgR) << 9 | static_cast<uint64_t>(bgR) << 13 |
           static_cast<uint64_t>(mask + 1) << 17;
  }
  // Both colours stop at 50%, which gives a hard edge in the middle instead of a blend.
  static std::string halves(int l, int r) {
    return "linear-gradient(90deg," + cssColour(l) + " 50%," + cssColour(r) + " 50%)";
  }
  void css(int n, int fgL, int bgL, bool blink, int fgR, int bgR, bool mask) {
    // Two classes in the selector outrank the base style's ".r i" and its like, so these colours
    // win whatever the order of the rules.
    const std::string s = ".r .s" + std::to_string(n);
    const std::string fg = fgL == fgR ? cssColour(fgL) : halves(fgL, fgR);
    const std::string bg = bgL == bgR ? cssColour(bgL) : halves(bgL, bgR);
    // The foreground goes to the ::before layer, and kb fades only that layer, so the background
    // stays while the lines blink. Plain text uses k instead, which makes just the letters
    // transparent.
    if (mask) {
      // The character's text is there to be found and copied; the mask draws its lines.
      css_ += s + "{background:" + bg + "}" + s + "::before{background:" + fg + (blink ? ";animation:kb 1.07s step-end infinite" : "") + "}\n";
    } else if (fgL == fgR && bgL == bgR) {
      css_ += s + "{color:" + fg + ";background:" + bg + (blink ? ";animation:k 1.07s step-end infinite" : "") + "}\n";
    } else {
      // Two colours: the left half's over the left cell, the right half's over the right one.
      css_ += s + "{background-image:" + halves(fgL, fgR) + "," + halves(bgL, bgR) +
              ";-webkit-background-clip:text,border-box;background-clip:text,border-box;-webkit-text-fill-color:transparent}\n";
    }
  }

  std::map<uint64_t, int> ids_, rules_, masks_;
  // Classes and masked flags are indexed by look number, the narrow flags by mask number; each
  // must grow by one whenever its map does.
  std::vector<std::string> classes_;
  std::vector<bool> masked_, narrow_;
  std::string css_, lookTable_, maskTable_;
};

// The page cells of one row of the screen.
void rowCells(const uint8_t* row, Looks& looks, PageCell* out, const CellOptions& opt) {
  // Binds the picture's ice colour setting. The local name hides the function, so the call inside
  // needs its kob:: prefix.
  const auto lookColours = [&opt](int look) { return kob::lookColours(look, opt.iceColours); };
  uint8_t kinds[kCols];
  pairRow(row, kCols, kinds, opt.cp437);
  for (int c = 0; c < kCols; ++c) {
    const uint8_t* p = row + c * 2;
    // Whatever does not lead a pair is shown alone as one cell.
    if (kinds[c] != kLeadCell) {
      const CellGlyph g = singleGlyph(p[0], p[1], opt);
      const CellColours a = lookColours(g.look);
      Glyph16 lines;
      // U+2500 is where box drawing begins, so lower characters skip the glyph lookup and stay
      // text.
      if (g.cp >= 0x2500 && cellLineGlyph(g.cp, lines)) {  // a CP437 block or line, drawn as a mask
        const int mask = looks.mask(g.cp, 0, 0, lines, true);
        out[c] = {g.cp, static_cast<uint32_t>(looks.look(a.fg, a.bg, a.blink, a.fg, a.bg, mask)) << 2};
        continue;
      }
      // Tested on the character as it came, before the next step turns 0 into a blank, so such a
      // blank does not join a run.
      const bool joins = g.cp >= 0x20 && g.cp < 0x7F;
      // A 0 may not stay in the cell, since there it means the second half of a pair and the cell
      // would be left out of the row. A letter in look 3 gets the code 3 << 2 | 1 = 13.
      out[c] = {g.cp == 0 ? ' ' : g.cp, static_cast<uint32_t>(looks.look(a.fg, a.bg, a.blink, a.fg, a.bg, -1)) << 2 | (joins ? 1u : 0u)};
      continue;
    }
    const PairGlyphs pg = pairGlyphs(p[0], p[1], p[2], p[3], opt);
    const CellColours a = lookColours(p[1]), b = lookColours(p[3]);
    // A pair without a character becomes the ideographic space, so that it still fills two cells.
    const uint32_t cp = pg.first == 0 ? 0x3000 : pg.first;
    Glyph16 g;
    int mask = -1;
    if (lineGlyph(cp, p[0], p[2], g)) mask = looks.mask(cp, p[0], p[2], g);
    const bool same = a.fg == b.fg && a.bg == b.bg;
    // A pair in two colours has to stand alone: its gradient spans the whole element, so in a
    // longer run the colours would change in the middle of the run and not of each character.
    const bool joins = mask < 0 && same && isWideChar(cp);
    // The left cell decides the blink. Two-coloured text without a mask drops it, as its rule has
    // no animation; passing it on would only make a second look with the same appearance.
    const int look = looks.look(a.fg, a.bg, a.blink && (same || mask >= 0), b.fg, b.bg, mask);
    // A joining pair in look 5 gets 5 << 2 | 2 | 1 = 23.
    out[c] = {cp, static_cast<uint32_t>(look) << 2 | 2u | (joins ? 1u : 0u)};
    // This writes one cell ahead, so a lead cell must have another cell after it in the row.
    out[c + 1] = {0, 0};
    ++c;
  }
}

// A row of page cells as elements: runs that join as one <i> (one cell a character) or <b>
// (two), a masked character as <s>. The page's script builds rows by the same rule.
void appendRow(const PageCell* cells, const Looks& looks, std::string& out) {
  out += "<div class=\"r\">";
  // The end tag still owed for the element being filled, null before the first one.
  const char* open = nullptr;
  uint32_t prev = 0;
  for (int c = 0; c < kCols; ++c) {
    const PageCell& cell = cells[c];
    // Second halves are passed over without ending the run, so neighbouring pairs can share an
    // element.
    if (cell.cp == 0) continue;
    // Equal codes mean the same look and width. Two masked characters of one look still get an
    // element each, because their codes lack the join bit.
    if (open && (cell.code & 1) && (prev & 1) && cell.code == prev) {
      appendHtmlChar(out, cell.cp);
      continue;
    }
    if (open) out += open;
    const int look = static_cast<int>(cell.code >> 2);
    // The mask is tested first: a masked character is an <s> whether it takes one cell or two.
    const char tag = looks.masked(look) ? 's' : (cell.code & 2) ? 'b' : 'i';
    out.push_back('<');
    out.push_back(tag);
    const std::string& cls = looks.classes()[static_cast<size_t>(look)];
    if (!cls.empty()) {
      // An attribute value needs quotes only when it holds a space: class=s3, but class="s3 m0".
      out += cls.find(' ') == std::string::npos ? " class=" : " class=\"";
      out += cls;
      if (cls.find(' ') != std::string::npos) out.push_back('"');
    }
    out.push_back('>');
    appendHtmlChar(out, cell.cp);
    open = tag == 's' ? "</s>" : tag == 'b' ? "</b>" : "</i>";
    prev = cell.code;
  }
  if (open) out += open;
  out += "</div>\n";
}

// The page's style: rows of 20 pixels, cells of 10, the runs padded to fill their row.
constexpr const char* kBaseCss =
    "body{background:#000;margin:16px;color:#aaaaaa;font:14px sans-serif}\n"
    ".p{width:800px}\n"
    ".r{height:20px;overflow:hidden;white-space:pre;font:16px/20px monospace}\n"
    ".r i,.r b,.r s{font-style:normal;font-weight:normal;text-decoration:none;color:#aaaaaa;background:#000000;padding:4px 0}\n"
    ".r s{display:inline-block;vertical-align:top;width:20px;height:20px;padding:0;position:relative;"
    "-webkit-text-fill-color:transparent}\n"
    ".r s::before{content:\"\";position:absolute;left:0;top:0;width:20px;height:20px;background:#aaaaaa;"
    "-webkit-mask:var(--m) 0 0/20px 20px no-repeat;mask:var(--m) 0 0/20px 20px no-repeat}\n"
    ".r s.n,.r s.n::before{width:10px;-webkit-mask-size:10px 20px;mask-size:10px 20px}\n"
    "@keyframes k{50%{-webkit-text-fill-color:transparent}}\n@keyframes kb{50%{opacity:0}}\n";

// Spaces each run's letters so that its cells stand at their columns: the font's own width of
// the run, measured, is made up to ten pixels a cell.
constexpr const char* kFitScript =
    "\"use strict\";\n"
    "const CW=10;\n"
    "function fit(rows){const runs=[];for(const r of rows)for(const e of r.children)if(e.tagName!=='S'){e.style.letterSpacing='';runs.push(e);}\n"
    "const w=runs.map(e=>e.getBoundingClientRect().width);\n"
    "runs.forEach((e,i)=>{const n=[...e.textContent].length;e.style.letterSpacing=((e.tagName==='B'?2:1)*CW-w[i]/n)+'px';});}\n"
    "const ROWS=[...document.querySelectorAll('.r')];\n";

// Fits at once and again when the fonts are ready, since a font that arrives late changes the
// measured widths.
constexpr const char* kStillScript = "fit(ROWS);document.fonts.ready.then(()=>fit(ROWS));\n";

// The player's steps of the line speed, the table's.
std::string speedsScript() {
  // The script looks up the current speed in this list. One that is not in it has index -1, so a
  // step either way lands on the first entry.
  std::string s = "const SPEEDS=[";
  for (const int bps : LineSpeeds) s += (s.back() == '[' ? "" : ",") + std::to_string(bps);
  return s + "];";
}

// The player: the model of the cells, the frames applied up to the bytes due, the controls. It
// follows the line speeds' steps in SPEEDS.
constexpr const char* kPlayerScript = R"JS(
const N=ROWS.length*80,TOTAL=F[F.length-1][0];
const CP=new Array(N),CO=new Array(N);
let shown=-1,pos=0,speed=BAUD,playing=false,last=0;
const dirty=new Set();
function blank(){CP.fill(32);CO.fill(1);shown=-1;for(let r=0;r<ROWS.length;r++)dirty.add(r);}
function applyTo(k){if(k<shown)blank();for(let f=shown+1;f<=k;f++){const a=F[f];let at=-1;for(let i=1;i<a.length;i+=3){at+=a[i]+1;CP[at]=a[i+1];CO[at]=a[i+2];if((a[i+2]&2)&&at%80<79)CP[at+1]=0;dirty.add(at/80|0);}}shown=Math.max(k,shown);}
// The rules of a look, as the still page writes them.
const sheet=document.styleSheets[0],made=new Set(),madeMask=new Set();
function halves(l,r){return 'linear-gradient(90deg,'+PAL[l]+' 50%,'+PAL[r]+' 50%)';}
function maskUrl(hex){let d='';for(let y=0;y<16;y++){const bits=parseInt(hex.substr(y*4,4),16);
for(let x=0;x<16;){if(!(bits&(0x8000>>x))){x++;continue;}let x1=x;while(x1<16&&(bits&(0x8000>>x1)))x1++;d+='M'+x+' '+y+'h'+(x1-x)+'v1h-'+(x1-x)+'z';x=x1;}}
return 'url("data:image/svg+xml,%3Csvg xmlns=\'http://www.w3.org/2000/svg\' viewBox=\'0 0 16 16\' preserveAspectRatio=\'none\' shape-rendering=\'crispEdges\'%3E%3Cpath d=\''+d+'\'/%3E%3C/svg%3E")';}
function cls(s){if(!s)return '';const o=(s-1)*6,fl=L[o],bl=L[o+1],k=L[o+2],fr=L[o+3],br=L[o+4],m=L[o+5],sel='.r .s'+s;
if(!made.has(s)){made.add(s);
if(m>=0){sheet.insertRule(sel+'{background:'+(bl===br?PAL[bl]:halves(bl,br))+'}',sheet.cssRules.length);
sheet.insertRule(sel+'::before{background:'+(fl===fr?PAL[fl]:halves(fl,fr))+(k?';animation:kb 1.07s step-end infinite':'')+'}',sheet.cssRules.length);}
else if(fl===fr&&bl===br)sheet.insertRule(sel+'{color:'+PAL[fl]+';background:'+PAL[bl]+(k?';animation:k 1.07s step-end infinite':'')+'}',sheet.cssRules.length);
else sheet.insertRule(sel+'{background-image:'+halves(fl,fr)+','+halves(bl,br)+';-webkit-background-clip:text,border-box;background-clip:text,border-box;-webkit-text-fill-color:transparent}',sheet.cssRules.length);}
if(m>=0&&!madeMask.has(m)){madeMask.add(m);sheet.insertRule('.m'+m+'{--m:'+maskUrl(MK[m])+'}',sheet.cssRules.length);}
return 's'+s+(m>=0?' m'+m:'');}
function paint(r){const el=ROWS[r];el.textContent='';let cur=null,txt='',prev=0;
for(let c=0;c<80;c++){const k=r*80+c,p=CP[k];if(!p)continue;const o=CO[k];
if(cur&&(o&1)&&(prev&1)&&o===prev){txt+=String.fromCodePoint(p);continue;}
if(cur){cur.textContent=txt;el.appendChild(cur);}
const s=o>>2,c0=cls(s);cur=document.createElement(s&&L[(s-1)*6+5]>=0?'s':(o&2)?'b':'i');if(c0)cur.className=c0;txt=String.fromCodePoint(p);prev=o;}
if(cur){cur.textContent=txt;el.appendChild(cur);}}
function frameAt(p){let lo=0,hi=F.length-1;while(lo<hi){const m=(lo+hi+1)>>1;if(F[m][0]<=p)lo=m;else hi=m-1;}return lo;}
const $=id=>document.getElementById(id);
function clock(us){const s=us/1e6;return Math.floor(s/60)+':'+(s%60).toFixed(1).padStart(4,'0');}
const work=[];
function show(){const w0=performance.now();applyTo(frameAt(Math.floor(pos)));const rows=[...dirty].map(r=>ROWS[r]);dirty.forEach(paint);dirty.clear();fit(rows);
$('s').value=Math.floor(pos);const sp=speed||BAUD;$('t').textContent=clock(pos*1e7/sp)+' / '+clock(TOTAL*1e7/sp);
$('v').textContent=speed?speed+' bps':'no limit';$('p').textContent=playing?'\u23f8':'\u25b6';work.push(performance.now()-w0);}
// Frames come with the display's; a timer stands in where the display gives none.
let raf=0,timer=0;
function arm(){cancelAnimationFrame(raf);clearTimeout(timer);raf=requestAnimationFrame(()=>{times.push(performance.now()-last);tick();});timer=setTimeout(tick,100);}
function tick(){if(!playing)return;const now=performance.now(),dt=now-last;last=now;
pos=speed?Math.min(TOTAL,pos+dt*speed/1e4):TOTAL;if(pos>=TOTAL)playing=false;show();if(playing)arm();}
const times=[];
function play(){if(pos>=TOTAL)pos=0;playing=true;last=performance.now();show();arm();}
function pause(){playing=false;show();}
function toggle(){playing?pause():play();}
function step(d){const i=SPEEDS.indexOf(speed);speed=SPEEDS[Math.max(0,Math.min(SPEEDS.length-1,i+d))];show();}
function seekBytes(b){pos=Math.max(0,Math.min(TOTAL,b));show();}
$('p').addEventListener('click',toggle);$('m').addEventListener('click',()=>step(-1));$('a').addEventListener('click',()=>step(1));
$('s').max=TOTAL;$('s').addEventListener('input',e=>{pause();seekBytes(+e.target.value);});
document.addEventListener('keydown',e=>{const k=e.key;
if(k===' '||k==='k'){toggle();}else if(k==='+'||k==='='){step(1);}else if(k==='-'||k==='_'){step(-1);}
else if(k==='ArrowLeft'||k==='ArrowRight'){seekBytes(pos+(k==='ArrowLeft'?-1:1)*(speed||BAUD)/10);}
else if(k==='Home'){seekBytes(0);}else if(k==='End'){seekBytes(TOTAL);}else return;e.preventDefault();});
// For checks from outside: the moment shown, as the time at the page's line speed.
// frameTimes: between frames shown while playing; workTimes: the time each frame's changes took.
window.kob={seek(us){pause();seekBytes(Math.floor(us*BAUD/1e7));},play,pause,step,frameTimes:times,workTimes:work,
state:()=>({pos,total:TOTAL,playing,speed})};
// Every look's rules made before the first frame, so that no frame pays for a new rule.
for(let s=1;s<=L.length/6;s++)cls(s);
blank();play();
)JS";

// The policy admits only a style and a script whose hashes match, so the caller must write the
// script into the page byte for byte as passed here. The body is left open for the caller to fill
// and close.
std::string pageHead(std::string_view title, const std::string& style, const std::string& script) {
  std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; style-src 'sha256-" +
                    sha256Base64(style) + "'; script-src 'sha256-" + sha256Base64(script) + "'\">\n<title>";
  appendEscaped(out, title);
  out += "</title>\n<style>" + style + "</style></head>\n<body>";
  return out;
}

}  // namespace

// Only the low four bits choose the colour, and the shifts from 20 down give six digits: 0xAAAAAA
// becomes "#aaaaaa".
std::string cssColour(int pc) {
  static const char* kHex = "0123456789abcdef";
  std::string s = "#";
  const uint32_t rgb = kPcPalette[pc & 15];
  for (int shift = 20; shift >= 0; shift -= 4) s.push_back(kHex[(rgb >> shift) & 15]);
  return s;
}

// Appends a whole page to out. The rows are collected in a string of their own, because converting
// them fills the looks and the style in the head needs all of these.
void writeHtml(const ArtPicture& picture, std::string_view title, std::string& out) {
  Looks looks;
  std::string rows;
  std::array<PageCell, kCols> cells;
  for (int r = 1; r <= picture.rows; ++r) {
    rowCells(picture.cells() + (r - 1) * 160, looks, cells.data(), picture.look);
    appendRow(cells.data(), looks, rows);
  }
  const std::string style = std::string(kBaseCss) + looks.css();
  const std::string script = std::string(kFitScript) + kStillScript;
  out += pageHead(title, style, script);
  out += "<div class=\"p\">\n" + rows + "</div>\n<script>" + script + "</script></body></html>\n";
}

// Gathers all frames before writing anything, so out is untouched when the animation fails and
// false is returned.
bool writeHtmlPlayer(const ArtFile& art, int rows, int bitsPerSecond, std::string_view title, std::string& out,
                     std::string& error) {
  Looks looks;
  const CellOptions look = artCellOptions(art);
  const size_t n = static_cast<size_t>(rows) * kCols;
  // Both start as blank grey cells, the state the script starts from, so the first frame holds
  // just what differs from an empty screen.
  std::vector<PageCell> shown(n), now(n);
  std::string frames = "const F=[";
  bool first = true;
  const bool ok = animateArt(
      art, bitsPerSecond, Pacer::FrameMicros,
      [&](const TextScreen& screen, int64_t t) {
        for (int r = 0; r < rows; ++r) rowCells(screen.data() + r * 160, looks, now.data() + r * kCols, look);
        // The bytes due at the frame's time: the page shows the frame once its line has carried them.
        std::string f = "[" + std::to_string(t * bitsPerSecond / 10'000'000);
        // The wrapped -1 makes the first gap equal to the cell's index, as i - at - 1 wraps back.
        // Changes at cells 0, 1 and 5 are written with the gaps 0, 0 and 3.
        size_t at = static_cast<size_t>(-1);
        for (size_t i = 0; i < n; ++i) {
          if (now[i] == shown[i]) continue;
          // The second cell of a pair goes with the first (the script covers it).
          if (now[i].cp == 0 && i % kCols > 0 && (now[i - 1].code & 2)) continue;
          f += "," + std::to_string(i - at - 1) + "," + std::to_string(now[i].cp) + "," + std::to_string(now[i].code);
          at = i;
        }
        // Frames without a change are left out, except the first: the script reads the last
        // entry's bytes as its total, so the list may not be empty.
        if (!first && at == static_cast<size_t>(-1)) return;
        frames += first ? "" : ",";
        frames += f + "]";
        first = false;
        std::swap(shown, now);  // every cell of now is drawn again for the next frame
      },
      error);
  if (!ok) return false;
  frames += "];\n";
  std::string palette = "const PAL=[";
  for (int i = 0; i < 16; ++i) palette += (i ? ",\"" : "\"") + cssColour(i) + "\"";
  // The constants come before the player's code, which uses them as soon as it runs. The look and
  // mask tables are read here, after the last frame has added to them.
  const std::string script = std::string(kFitScript) + "const BAUD=" + std::to_string(bitsPerSecond) + ";\n" +
                             palette + "];\nconst L=[" + looks.lookTable().substr(looks.lookTable().empty() ? 0 : 1) +
                             "];\nconst MK=[" + looks.maskTable() + "];\n" + frames +
                             speedsScript() + kPlayerScript;
  // No rules for the looks are added here, unlike in the still page; the script inserts them from
  // the tables.
  const std::string style = std::string(kBaseCss) +
                            ".c{width:800px;margin-top:12px;display:flex;gap:8px;align-items:center}\n"
                            ".c button{min-width:36px}.c input{flex:1}\n";
  out += pageHead(title, style, script);
  out += "<div class=\"p\">\n";
  // The rows start empty, but their number matters: the script sizes its cell model by counting
  // them.
  for (int r = 0; r < rows; ++r) out += "<div class=\"r\"></div>\n";
  // The script finds these controls by their ids, so the ids must stay as it spells them.
  out += "</div>\n<div class=\"c\"><button id=\"p\" title=\"play or pause (Space)\">&#x25b6;</button>"
         "<button id=\"m\" title=\"slower (-)\">&minus;</button><span id=\"v\"></span>"
         "<button id=\"a\" title=\"faster (+)\">+</button><input id=\"s\" type=\"range\" min=\"0\" value=\"0\" "
         "aria-label=\"moment\"><span id=\"t\"></span></div>\n<script>" +
         script + "</script></body></html>\n";
  return true;
}

// ---- SHA-256 ----

std::string sha256Base64(std::string_view bytes) {
  static constexpr uint32_t K[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::string m(bytes);
  const uint64_t bits = static_cast<uint64_t>(bytes.size()) * 8;
  // Padding is one 0x80 byte, zeros up to 56 modulo 64, then the length in bits in eight bytes.
  // Three bytes of text fill one block (3 + 1 + 52 + 8 = 64); 56 bytes already need a second.
  m.push_back(static_cast<char>(0x80));
  while (m.size() % 64 != 56) m.push_back(0);
  for (int i = 7; i >= 0; --i) m.push_back(static_cast<char>((bits >> (i * 8)) & 0xFF));
  // n must lie between 1 and 31, since a shift by 32 is undefined.
  auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  for (size_t off = 0; off < m.size(); off += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      const auto* p = reinterpret_cast<const uint8_t*>(m.data() + off + static_cast<size_t>(i) * 4);
      // Words are read highest byte first whatever the machine's own order; the unsigned bytes
      // keep values from 0x80 up from being sign-extended.
      w[i] = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
    }
    // Each further word mixes four earlier ones, the nearest two back, so they have to be filled
    // in rising order.
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
      const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // Runs from the last variable to the first so that each takes its neighbour's old value; e
      // needs d before d is overwritten, and a comes last.
      hh = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
    }
    // The sums wrap at 32 bits, as the algorithm requires, and carry the state into the next
    // block.
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
  }
  uint8_t digest[32];
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) digest[i * 4 + k] = static_cast<uint8_t>(h[i] >> (24 - 8 * k));
  static const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // The 32 bytes make ten groups of three and one of two, so the result is 44 characters long and
  // ends in a single '='.
  for (int i = 0; i < 32; i += 3) {
    const uint32_t v = static_cast<uint32_t>(digest[i]) << 16 | (i + 1 < 32 ? digest[i + 1] << 8 : 0) | (i + 2 < 32 ? digest[i + 2] : 0);
    out.push_back(kB64[(v >> 18) & 63]);
    out.push_back(kB64[(v >> 12) & 63]);
    out.push_back(i + 1 < 32 ? kB64[(v >> 6) & 63] : '=');
    out.push_back(i + 2 < 32 ? kB64[v & 63] : '=');
  }
  return out;
}

}  // namespace kob
