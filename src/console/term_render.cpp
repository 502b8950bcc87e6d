#include "console/term_render.h"

#include <iconv.h>

#include <cstring>
#include <vector>

namespace kob {

namespace {

constexpr int kTrails = 157;  // 0x40..0x7E and 0xA1..0xFE

int trailIndex(uint8_t t) {
  if (t >= 0x40 && t <= 0x7E) return t - 0x40;
  if (t >= 0xA1 && t <= 0xFE) return 63 + (t - 0xA1);
  return -1;
}

std::vector<uint32_t> buildBig5Table() {
  std::vector<uint32_t> table(static_cast<size_t>(126 * kTrails), 0);
  iconv_t cd = iconv_open("UTF-32LE", "CP950");
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int t = 0x40; t <= 0xFE; ++t) {
      int ti = trailIndex(static_cast<uint8_t>(t));
      if (ti < 0) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(t)};
      unsigned char out[8];
      char* ip = in;
      char* op = reinterpret_cast<char*>(out);
      size_t il = 2, ol = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      size_t r = iconv(cd, &ip, &il, &op, &ol);
      if (r == static_cast<size_t>(-1) || il != 0 || sizeof out - ol != 4) continue;
      uint32_t cp = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
      if (cp >= 0xE000 && cp <= 0xF8FF) continue;  // private use: no glyph anywhere
      table[static_cast<size_t>((lead - 0x81) * kTrails + ti)] = cp;
    }
  }
  iconv_close(cd);
  return table;
}

// East Asian Wide and Fullwidth: always two columns.
bool isWide(uint32_t cp) {
  static constexpr uint32_t kRanges[][2] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
      {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6F},
      {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD}};
  for (const auto& r : kRanges)
    if (cp >= r[0] && cp <= r[1]) return true;
  return false;
}

// The few non-wide characters of CP950 that are not ambiguous either (always one column).
bool isNeutral(uint32_t cp) { return cp == 0x00AF || cp == 0x2574; }

// The PC's glyphs for 0..31 and their one-column stand-ins on a terminal that draws ambiguous
// characters two columns wide (halfwidth forms where Unicode has them, else ASCII).
struct ControlGlyph {
  uint32_t glyph;
  bool ambiguous;
  uint32_t narrow;
};
constexpr ControlGlyph kControl[32] = {
    {' ', false, ' '},       {0x263A, false, 0},      {0x263B, false, 0},      {0x2665, true, '*'},
    {0x2666, false, 0},      {0x2663, true, '*'},     {0x2660, true, '*'},     {0x2022, true, 0xFF65},
    {0x25D8, false, 0},      {0x25CB, true, 0xFFEE},  {0x25D9, false, 0},      {0x2642, true, 'm'},
    {0x2640, true, 'f'},     {0x266A, true, 'd'},     {0x266B, false, 0},      {0x263C, false, 0},
    {0x25BA, false, 0},      {0x25C4, false, 0},      {0x2195, true, '|'},     {0x203C, false, 0},
    {0x00B6, true, 'P'},     {0x00A7, true, 'S'},     {0x25AC, false, 0},      {0x21A8, false, 0},
    {0x2191, true, 0xFFEA},  {0x2193, true, 0xFFEC},  {0x2192, true, 0xFFEB},  {0x2190, true, 0xFFE9},
    {0x221F, true, 'L'},     {0x2194, true, '-'},     {0x25B2, true, '^'},     {0x25BC, true, 'v'},
};
constexpr uint32_t kDelGlyph = 0x2302;  // 127

// How a one-column terminal shows an ambiguous character of two cells: the first cell's glyph
// and a second that continues it. The Big5 code tells the double-line curved corners
// (F9 FA, F9 FC) from the single ones: Unicode has one glyph for both.
void narrowHalves(uint32_t cp, uint8_t lead, uint8_t trail, uint32_t& first, uint32_t& second) {
  first = cp;
  second = ' ';
  if (lead == 0xF9 && (trail == 0xFA || trail == 0xFC)) {
    second = 0x2550;
    return;
  }
  switch (cp) {
    // single horizontal arm to the right
    case 0x2500: case 0x250C: case 0x2514: case 0x251C: case 0x252C: case 0x2534: case 0x253C:
    case 0x256D: case 0x2570: case 0x2553: case 0x2559: case 0x255F: case 0x2565: case 0x2568:
    case 0x256B:
      second = 0x2500;
      return;
    // double horizontal arm to the right
    case 0x2550: case 0x2554: case 0x255A: case 0x2560: case 0x2566: case 0x2569: case 0x256C:
    case 0x2552: case 0x2558: case 0x255E: case 0x2564: case 0x2567: case 0x256A:
      second = 0x2550;
      return;
    // blocks that fill the width repeat
    case 0x2588: case 0x2581: case 0x2582: case 0x2583: case 0x2584: case 0x2585: case 0x2586:
    case 0x2587: case 0x2594: case 0x2591: case 0x2592: case 0x2593:
      second = cp;
      return;
    // left blocks: the fraction of two cells spread over the two
    case 0x2589: first = 0x2588; second = 0x258A; return;  // 7/8
    case 0x258A: first = 0x2588; second = 0x258C; return;  // 6/8
    case 0x258B: first = 0x2588; second = 0x258E; return;  // 5/8
    case 0x258C: first = 0x2588; return;                   // 4/8
    case 0x258D: first = 0x258A; return;                   // 3/8
    case 0x258E: first = 0x258C; return;                   // 2/8
    case 0x258F: first = 0x258E; return;                   // 1/8
    case 0x2595: first = ' '; second = 0x2595; return;     // right 1/8
    default:
      return;
  }
}

void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void appendNumber(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out.push_back(buf[--len]);
}

bool monoInvisible(uint8_t a) { return (a & 0x77) == 0; }

}  // namespace

uint32_t big5PairChar(uint8_t lead, uint8_t trail) {
  static const std::vector<uint32_t> table = buildBig5Table();
  if (lead < 0x81 || lead > 0xFE) return 0;
  int ti = trailIndex(trail);
  if (ti < 0) return 0;
  return table[static_cast<size_t>((lead - 0x81) * kTrails + ti)];
}

uint32_t controlGlyph(uint8_t b) {
  if (b == 127) return kDelGlyph;
  return b < 32 ? kControl[b].glyph : b;
}

TermRenderer::TermRenderer(RenderOptions options) : opt_(options) {
  static constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int a = 0; a < 256; ++a) {
    std::string& s = sgr_[static_cast<size_t>(a)];
    s = "\x1b[0";
    if (opt_.mono) {
      if (!monoInvisible(static_cast<uint8_t>(a))) {
        if (a & 0x08) s += ";1";
        if ((a & 0x07) == 1) s += ";4";
        if (a & 0x80) s += ";5";
        if ((a & 0x70) == 0x70) s += ";7";
      }
    } else {
      int fg = a & 0x0F, bg = (a >> 4) & 0x07;
      s += ';';
      appendNumber(s, fg < 8 ? 30 + kPcToAnsi[fg] : 90 + kPcToAnsi[fg - 8]);
      s += ';';
      appendNumber(s, 40 + kPcToAnsi[bg]);
      if (a & 0x80) s += ";5";
    }
    s += 'm';
  }
  sgr_[256] = opt_.mono ? "\x1b[0;4;7m" : "\x1b[0;30;43m";
  body_.reserve(64 * 1024);
}

void TermRenderer::moveTo(int r, int c) {
  if (tRow_ == r && tCol_ == c) return;
  body_ += "\x1b[";
  appendNumber(body_, r);
  body_ += ';';
  appendNumber(body_, c);
  body_ += 'H';
  tRow_ = r;
  tCol_ = c;
}

void TermRenderer::setAttr(int attr) {
  if (tAttr_ == attr) return;
  body_ += sgr_[static_cast<size_t>(attr)];
  tAttr_ = attr;
}

// One glyph at the terminal's cursor. When its width is not sure, the cursor's place is
// forgotten so that the next cell is positioned explicitly.
void TermRenderer::putGlyph(uint32_t cp, bool sureWidth, int width) {
  appendUtf8(body_, cp);
  if (sureWidth && tCol_ != 0) {
    tCol_ += width;
    if (tCol_ > TextScreen::Cols) tCol_ = 0;  // at the right margin the terminal may hold it
  } else {
    tCol_ = 0;
  }
}

void TermRenderer::drawSingle(int r, int c, uint8_t ch, uint8_t attr) {
  moveTo(r, c);
  if (opt_.mono && monoInvisible(attr)) {
    setAttr(attr);
    putGlyph(' ', true, 1);
    return;
  }
  if (ch >= 0x80) {  // a byte that forms no character
    setAttr(256);
    putGlyph('?', true, 1);
    return;
  }
  setAttr(attr);
  if (ch >= 32 && ch < 127) {
    putGlyph(ch, true, 1);
  } else if (ch == 127) {
    putGlyph(kDelGlyph, false, 1);
  } else {
    const ControlGlyph& g = kControl[ch];
    uint32_t cp = (g.ambiguous && opt_.wideAmbiguous) ? g.narrow : g.glyph;
    putGlyph(cp, cp < 0x80, 1);
  }
}

void TermRenderer::drawPair(int r, int c, const uint8_t* cells) {
  const uint8_t lead = cells[0], attr1 = cells[1], trail = cells[2], attr2 = cells[3];
  const uint32_t cp = big5PairChar(lead, trail);
  moveTo(r, c);
  if (opt_.mono && monoInvisible(attr1)) {
    setAttr(attr1);
    putGlyph(' ', true, 1);
    putGlyph(' ', true, 1);
    return;
  }
  setAttr(attr1);
  if (isWide(cp)) {
    putGlyph(cp, true, 2);
    return;
  }
  if (opt_.wideAmbiguous && !isNeutral(cp)) {
    // Both cells are erased first: a terminal that draws the glyph one column wide after all
    // shows a blank beside it rather than what stood there before.
    body_ += "\x1b[2X";
    putGlyph(cp, false, 2);
    return;
  }
  uint32_t first, second;
  narrowHalves(cp, lead, trail, first, second);
  putGlyph(first, first < 0x80, 1);
  moveTo(r, c + 1);
  if (!(opt_.mono && monoInvisible(attr2))) setAttr(attr2);
  putGlyph(second, second < 0x80, 1);
}

void TermRenderer::render(const TextScreen& screen, std::string& out) {
  body_.clear();
  const uint8_t* mem = screen.data();
  if (!valid_) {
    body_ += "\x1b[0m\x1b[2J";
    tRow_ = tCol_ = 0;
    tAttr_ = -1;
  }
  for (int r = 1; r <= TextScreen::Rows; ++r) {
    const uint8_t* row = mem + (r - 1) * 160;
    uint8_t* prevKind = prevKind_.data() + (r - 1) * TextScreen::Cols;
    // Pair the bytes of the row from the left.
    for (int c = 1; c <= TextScreen::Cols; ++c) {
      uint8_t ch = row[(c - 1) * 2];
      if (c < TextScreen::Cols && ch >= 0x81 && ch <= 0xFE && big5PairChar(ch, row[c * 2]) != 0) {
        kind_[static_cast<size_t>(c)] = Lead;
        kind_[static_cast<size_t>(c + 1)] = Trail;
        ++c;
      } else {
        kind_[static_cast<size_t>(c)] = Single;
      }
    }
    const uint8_t* prevRow = prev_.data() + (r - 1) * 160;
    for (int c = 1; c <= TextScreen::Cols; ++c) {
      uint8_t k = kind_[static_cast<size_t>(c)];
      int w = k == Lead ? 2 : 1;
      bool dirty = !valid_;
      for (int j = c; j < c + w && !dirty; ++j) {
        size_t o = static_cast<size_t>((j - 1) * 2);
        dirty = row[o] != prevRow[o] || row[o + 1] != prevRow[o + 1] ||
                prevKind[j - 1] != kind_[static_cast<size_t>(j)];
      }
      if (dirty) {
        size_t o = static_cast<size_t>((c - 1) * 2);
        if (k == Lead)
          drawPair(r, c, row + o);
        else
          drawSingle(r, c, row[o], row[o + 1]);
      }
      c += w - 1;
    }
    for (int c = 1; c <= TextScreen::Cols; ++c) prevKind[c - 1] = kind_[static_cast<size_t>(c)];
  }
  std::memcpy(prev_.data(), mem, TextScreen::Bytes);
  valid_ = true;

  const bool visible = screen.cursorVisible();
  const int shape = screen.cursorFirstLine() <= 10 ? 2 : 4;  // lower half: block; else underline
  const bool changed = !body_.empty();
  if (changed && tVisible_ != 0) out += "\x1b[?25l";
  out += body_;
  if (visible) {
    if (tShape_ != shape) {
      if (opt_.linuxConsole)
        out += shape == 2 ? "\x1b[?4c" : "\x1b[?2c";  // lower half, underline
      else
        out += shape == 2 ? "\x1b[2 q" : "\x1b[4 q";
      tShape_ = shape;
    }
    int cr = screen.screenCursorRow(), cc = screen.screenCursorCol();
    if (changed || tRow_ != cr || tCol_ != cc || tVisible_ != 1) {
      body_.clear();
      moveTo(cr, cc);
      out += body_;
      tRow_ = cr;
      tCol_ = cc;
    }
    if (changed || tVisible_ != 1) out += "\x1b[?25h";
    tVisible_ = 1;
  } else {
    if (tVisible_ != 0) out += "\x1b[?25l";
    tVisible_ = 0;
  }
}

}  // namespace kob
