#include "files/cell_raster.h"

#include <algorithm>

#include "console/cell_glyphs.h"

namespace kob {

namespace {

// Arms of the box characters: left, right, up, down; 0 none, 1 single, 2 double.
struct Arms {
  uint32_t cp;
  uint8_t l, r, u, d;
};
constexpr Arms kArms[] = {
    {0x2500, 1, 1, 0, 0}, {0x2502, 0, 0, 1, 1}, {0x250C, 0, 1, 0, 1}, {0x2510, 1, 0, 0, 1},
    {0x2514, 0, 1, 1, 0}, {0x2518, 1, 0, 1, 0}, {0x251C, 0, 1, 1, 1}, {0x2524, 1, 0, 1, 1},
    {0x252C, 1, 1, 0, 1}, {0x2534, 1, 1, 1, 0}, {0x253C, 1, 1, 1, 1}, {0x2550, 2, 2, 0, 0},
    {0x2551, 0, 0, 2, 2}, {0x2552, 0, 2, 0, 1}, {0x2553, 0, 1, 0, 2}, {0x2554, 0, 2, 0, 2},
    {0x2555, 2, 0, 0, 1}, {0x2556, 1, 0, 0, 2}, {0x2557, 2, 0, 0, 2}, {0x2558, 0, 2, 1, 0},
    {0x2559, 0, 1, 2, 0}, {0x255A, 0, 2, 2, 0}, {0x255B, 2, 0, 1, 0}, {0x255C, 1, 0, 2, 0},
    {0x255D, 2, 0, 2, 0}, {0x255E, 0, 2, 1, 1}, {0x255F, 0, 1, 2, 2}, {0x2560, 0, 2, 2, 2},
    {0x2561, 2, 0, 1, 1}, {0x2562, 1, 0, 2, 2}, {0x2563, 2, 0, 2, 2}, {0x2564, 2, 2, 0, 1},
    {0x2565, 1, 1, 0, 2}, {0x2566, 2, 2, 0, 2}, {0x2567, 2, 2, 1, 0}, {0x2568, 1, 1, 2, 0},
    {0x2569, 2, 2, 2, 0}, {0x256A, 2, 2, 1, 1}, {0x256B, 1, 1, 2, 2}, {0x256C, 2, 2, 2, 2},
    {0x256D, 0, 1, 0, 1}, {0x256E, 1, 0, 0, 1}, {0x256F, 1, 0, 1, 0}, {0x2570, 0, 1, 1, 0},
    {0x2574, 1, 0, 0, 0},
};

// Single lines run through the middle (row 7, column 7), double lines two pixels either side.
constexpr int kMid = 7, kNear = 5, kFar = 9, kEnd = 15;

void hline(Glyph16& g, int y, int x0, int x1) {
  for (int x = x0; x <= x1; ++x) g.rows[static_cast<size_t>(y)] |= static_cast<uint16_t>(0x8000u >> x);
}
void vline(Glyph16& g, int x, int y0, int y1) {
  for (int y = y0; y <= y1; ++y) g.rows[static_cast<size_t>(y)] |= static_cast<uint16_t>(0x8000u >> x);
}

using LineFn = void (*)(Glyph16&, int, int, int);

// The arms a and b of one axis (left and right with hline, up and down with vline), given the
// arms crossA and crossB of the other axis, which decide where they end.
void axisArms(Glyph16& g, LineFn line, int a, int b, int crossA, int crossB) {
  const bool cross = crossA == 2 || crossB == 2;
  const bool crossSingle = !cross && (crossA || crossB);
  // Single arms meet in the middle, or at the double lines they end on.
  if (a == 1) line(g, kMid, 0, b == 1 || !cross ? kMid : (crossA && crossB ? kNear : kFar));
  if (b == 1) line(g, kMid, a == 1 || !cross ? kMid : (crossA && crossB ? kFar : kNear), kEnd);
  // Double arms: the outer line turns at the near corner, the inner one at the far corner.
  if (a == 2) {
    line(g, kNear, 0, cross ? (crossA ? kNear : kFar) : crossSingle ? kMid : kFar);
    line(g, kFar, 0, cross ? (crossB ? kNear : kFar) : crossSingle ? kMid : kFar);
  }
  if (b == 2) {
    line(g, kNear, cross ? (crossA ? kFar : kNear) : crossSingle ? kMid : kNear, kEnd);
    line(g, kFar, cross ? (crossB ? kFar : kNear) : crossSingle ? kMid : kNear, kEnd);
  }
}

void drawArms(Glyph16& g, int l, int r, int u, int d) {
  axisArms(g, hline, l, r, u, d);
  axisArms(g, vline, u, d, l, r);
}

// Shades: a quarter, half or three quarters of the pixels, width pixels wide.
void shadeGlyph(uint32_t cp, int width, Glyph16& g) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < width; ++x) {
      const bool on = cp == 0x2591   ? (x % 2 == 0 && y % 2 == 0)
                      : cp == 0x2592 ? ((x + y) % 2 == 0)
                                     : !(x % 2 == 0 && y % 2 == 0);
      if (on) hline(g, y, x, x);
    }
}

bool blockGlyph(uint32_t cp, Glyph16& g) {
  auto fill = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) hline(g, y, x0, x1);
  };
  if (cp == 0x2580) {
    fill(0, 0, 15, 7);
  } else if (cp >= 0x2581 && cp <= 0x2588) {  // lower eighths
    fill(0, 16 - 2 * static_cast<int>(cp - 0x2580), 15, 15);
  } else if (cp >= 0x2589 && cp <= 0x258F) {  // left eighths
    fill(0, 0, 16 - 2 * static_cast<int>(cp - 0x2588) - 1, 15);
  } else if (cp == 0x2590) {
    fill(8, 0, 15, 15);
  } else if (cp >= 0x2591 && cp <= 0x2593) {
    shadeGlyph(cp, 16, g);
  } else if (cp == 0x2594) {
    fill(0, 0, 15, 1);
  } else if (cp == 0x2595) {
    fill(14, 0, 15, 15);
  } else {
    return false;
  }
  return true;
}

// Diagonals corner to corner over the two cells.
bool diagonalGlyph(uint32_t cp, Glyph16& g) {
  if (cp < 0x2571 || cp > 0x2573) return false;
  for (int i = 0; i < 16; ++i) {
    if (cp != 0x2572) hline(g, i, 15 - i, 15 - i);
    if (cp != 0x2571) hline(g, i, i, i);
  }
  return true;
}

void drawGlyph(Raster& out, int x0, int y0, const Glyph16& g, int width, int fgLeft, int bgLeft,
               int fgRight, int bgRight) {
  for (int y = 0; y < 16; ++y) {
    uint8_t* row = out.px.data() + static_cast<size_t>((y0 + y) * out.width + x0);
    const uint16_t bits = g.rows[static_cast<size_t>(y)];
    for (int x = 0; x < width; ++x) {
      const bool on = (bits & (0x8000u >> x)) != 0;
      const bool left = x < kCellWidth;
      row[x] = static_cast<uint8_t>(on ? (left ? fgLeft : fgRight) : (left ? bgLeft : bgRight));
    }
  }
}

// A glyph of the font fitted to the given width: a wide glyph in one cell is squeezed, a narrow
// one over two cells is centred.
Glyph16 fitted(const Glyph16& src, int width) {
  Glyph16 g;
  g.width = width;
  if (src.width == 0) return g;
  for (size_t y = 0; y < 16; ++y) {
    uint16_t b = src.rows[y];
    if (src.width == 16 && width == 8) {
      uint16_t s = 0;
      for (int x = 0; x < 8; ++x)
        if (b & (0xC000u >> (2 * x))) s = static_cast<uint16_t>(s | (0x8000u >> x));
      b = s;
    } else if (src.width == 8 && width == 16) {
      b = static_cast<uint16_t>(b >> 4);
    }
    g.rows[y] = b;
  }
  return g;
}

}  // namespace

bool lineGlyph(uint32_t cp, uint8_t lead, uint8_t trail, Glyph16& g) {
  g = Glyph16{};
  g.width = 16;
  if (lead == 0xF9 && trail >= 0xFA && trail <= 0xFD) {  // double curved corners
    static constexpr uint8_t kCorners[4][4] = {{0, 2, 0, 2}, {2, 0, 0, 2}, {0, 2, 2, 0}, {2, 0, 2, 0}};
    const uint8_t* a = kCorners[trail - 0xFA];
    drawArms(g, a[0], a[1], a[2], a[3]);
    return true;
  }
  for (const Arms& a : kArms)
    if (a.cp == cp) {
      drawArms(g, a.l, a.r, a.u, a.d);
      return true;
    }
  return blockGlyph(cp, g) || diagonalGlyph(cp, g);
}

bool cellLineGlyph(uint32_t cp, Glyph16& g) {
  g = Glyph16{};
  g.width = 8;
  if (cp >= 0x2591 && cp <= 0x2593) {  // the pattern kept, not squeezed
    shadeGlyph(cp, 8, g);
    return true;
  }
  Glyph16 wide;
  if (!lineGlyph(cp, 0, 0, wide)) return false;
  // Squeezed to one cell: a single line keeps the middle, double lines two pixels apart.
  g = fitted(wide, 8);
  return true;
}

bool hasBlink(const TextScreen& screen, int rows) {
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= TextScreen::Cols; ++c)
      if (screen.readAttr(r, c) & 0x80) return true;
  return false;
}

void rasterize(const TextScreen& screen, int rows, const Unifont& font, Raster& out, bool blinkHidden,
               const CellOptions& look) {
  rasterizeCells(screen.data(), std::min(rows, TextScreen::Rows), font, out, blinkHidden, look);
}

void rasterizeCells(const uint8_t* cells, int rows, const Unifont& font, Raster& out, bool blinkHidden,
                    const CellOptions& opt) {
  auto colours = [blinkHidden, &opt](int look) {
    CellColours c = lookColours(look, opt.iceColours);
    if (blinkHidden && c.blink) c.fg = c.bg;
    return c;
  };
  out.width = TextScreen::Cols * kCellWidth;
  out.height = rows * kCellHeight;
  out.px.assign(static_cast<size_t>(out.width * out.height), 0);
  uint8_t kinds[TextScreen::Cols];
  for (int r = 1; r <= rows; ++r) {
    const uint8_t* row = cells + (r - 1) * 160;
    pairRow(row, TextScreen::Cols, kinds, opt.cp437);
    const int y0 = (r - 1) * kCellHeight;
    for (int c = 0; c < TextScreen::Cols; ++c) {
      const int x0 = c * kCellWidth;
      const uint8_t* cell = row + c * 2;
      if (kinds[c] == kLeadCell) {
        const PairGlyphs p = pairGlyphs(cell[0], cell[1], cell[2], cell[3], opt);
        const CellColours a = colours(p.look1);
        Glyph16 g;
        if (!lineGlyph(p.first, cell[0], cell[2], g)) g = fitted(font.glyph(p.first), 16);
        // Each half in its own colours, as two-colour characters of BBS art are drawn.
        const CellColours b = colours(cell[3]);
        drawGlyph(out, x0, y0, g, 16, a.fg, a.bg, b.fg, b.bg);
        ++c;
      } else {
        const CellGlyph s = singleGlyph(cell[0], cell[1], opt);
        const CellColours a = colours(s.look);
        Glyph16 g;
        if (!(s.cp >= 0x2500 && cellLineGlyph(s.cp, g))) g = fitted(font.glyph(s.cp), 8);
        drawGlyph(out, x0, y0, g, 8, a.fg, a.bg, a.fg, a.bg);
      }
    }
  }
}

}  // namespace kob
