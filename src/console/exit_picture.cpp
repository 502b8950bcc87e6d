/*
 * Turns screen cells, each a character byte and an attribute byte, into UTF-8 text with colour
 * codes, appended row by row to the caller's string. A row is first sorted into single cells and
 * Big5 pairs, then written glyph by glyph, with a colour code only where the look changes. Where a
 * glyph's width is in doubt, the cursor is placed again within the line.
 */
#include "console/exit_picture.h"

#include <algorithm>
#include <array>

namespace kob {

namespace {

struct LineWriter {
  std::string& out;
  int look = -1;
  bool ice = false;

  void setLook(int l, bool mono) {
    if (l == look) return;
    appendSgr(out, l, mono, ice);
    look = l;
  }
  // After a glyph whose width is not sure, the cursor is put where the next cell begins.
  void toColumn(int c) {
    out += '\r';
    // Column 5 is a return and 4 steps right. Column 1 sends no move, because terminals take a
    // count of 0 as 1.
    if (c > 1) out += "\x1b[" + std::to_string(c - 1) + "C";
  }
};

}  // namespace

void appendPictureLines(const TextScreen& screen, int rows, const CellOptions& opt, std::string& out) {
  appendCellLines(screen.data(), std::min(rows, TextScreen::Rows), opt, out);
}

void appendCellLines(const uint8_t* cells, int rows, const CellOptions& opt, std::string& out) {
  std::array<uint8_t, TextScreen::Cols> kinds{};
  LineWriter w{out, -1, opt.iceColours};
  for (int r = 1; r <= rows; ++r) {
    const uint8_t* row = cells + (r - 1) * 160;
    pairRow(row, TextScreen::Cols, kinds.data(), opt.cp437);
    for (int c = 1; c <= TextScreen::Cols; ++c) {
      const uint8_t* cell = row + (c - 1) * 2;
      if (kinds[static_cast<size_t>(c - 1)] != kLeadCell) {
        const CellGlyph g = singleGlyph(cell[0], cell[1], opt);
        w.setLook(g.look, opt.mono);
        appendUtf8(out, g.cp);
        if (!g.sureWidth) w.toColumn(c + 1);
        continue;
      }
      const PairGlyphs g = pairGlyphs(cell[0], cell[1], cell[2], cell[3], opt);
      w.setLook(g.look1, opt.mono);
      switch (g.form) {
        case PairGlyphs::Blank:
          out += "  ";
          break;
        case PairGlyphs::Wide:
          appendUtf8(out, g.first);
          break;
        case PairGlyphs::Alone:
          out += "\x1b[2X";  // a terminal that draws it one column wide shows a blank beside it
          appendUtf8(out, g.first);
          w.toColumn(c + 2);
          break;
        case PairGlyphs::Halves:
          appendUtf8(out, g.first);
          // The halves of a pair can differ in look, so each is drawn and placed as a cell of its
          // own; ASCII needs no placing.
          if (g.first >= 0x80) w.toColumn(c + 1);
          w.setLook(g.look2, opt.mono);
          appendUtf8(out, g.second);
          if (g.second >= 0x80) w.toColumn(c + 2);
          break;
      }
      ++c;
    }
    out += "\x1b[0m\r\n";
    // The reset just sent dropped the colours, so the next row must send its look even when it
    // equals the last one.
    w.look = -1;
  }
}

}  // namespace kob
