#include "console/term_render.h"

#include <cstring>

#include "console/text_append.h"

namespace kob {

TermRenderer::TermRenderer(RenderOptions options)
    : opt_(options), cells_{options.wideAmbiguous, options.mono, options.cp437, options.iceColours} {
  for (int look = 0; look <= kPlaceholderLook; ++look)
    appendSgr(sgr_[static_cast<size_t>(look)], look, opt_.mono, opt_.iceColours);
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
  if (ch >= 32 && ch < 127 && !(cells_.mono && monoInvisible(attr))) {  // plain ASCII: itself
    setAttr(attr);
    body_.push_back(static_cast<char>(ch));
    if (tCol_ != 0 && ++tCol_ > TextScreen::Cols) tCol_ = 0;
    return;
  }
  const CellGlyph g = singleGlyph(ch, attr, cells_);
  setAttr(g.look);
  putGlyph(g.cp, g.sureWidth, 1);
}

void TermRenderer::drawPair(int r, int c, const uint8_t* cells) {
  const PairGlyphs g = pairGlyphs(cells[0], cells[1], cells[2], cells[3], cells_);
  moveTo(r, c);
  setAttr(g.look1);
  switch (g.form) {
    case PairGlyphs::Blank:
      putGlyph(' ', true, 1);
      putGlyph(' ', true, 1);
      return;
    case PairGlyphs::Wide:
      putGlyph(g.first, true, 2);
      return;
    case PairGlyphs::Alone:
      // Both cells are erased first: a terminal that draws the glyph one column wide after all
      // shows a blank beside it rather than what stood there before.
      body_ += "\x1b[2X";
      putGlyph(g.first, false, 2);
      return;
    case PairGlyphs::Halves:
      putGlyph(g.first, g.first < 0x80, 1);
      moveTo(r, c + 1);
      setAttr(g.look2);
      putGlyph(g.second, g.second < 0x80, 1);
      return;
  }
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
    uint8_t* prevRow = prev_.data() + (r - 1) * 160;
    // Pairing runs within a row, so a row whose bytes did not change needs nothing.
    if (valid_ && std::memcmp(row, prevRow, 160) == 0) continue;
    uint8_t* prevKind = prevKind_.data() + (r - 1) * TextScreen::Cols;
    pairRow(row, TextScreen::Cols, kind_.data() + 1, cells_.cp437);
    for (int c = 1; c <= TextScreen::Cols; ++c) {
      uint8_t k = kind_[static_cast<size_t>(c)];
      int w = k == kLeadCell ? 2 : 1;
      bool dirty = !valid_;
      for (int j = c; j < c + w && !dirty; ++j) {
        size_t o = static_cast<size_t>((j - 1) * 2);
        dirty = row[o] != prevRow[o] || row[o + 1] != prevRow[o + 1] ||
                prevKind[j - 1] != kind_[static_cast<size_t>(j)];
      }
      if (dirty) {
        size_t o = static_cast<size_t>((c - 1) * 2);
        if (k == kLeadCell)
          drawPair(r, c, row + o);
        else
          drawSingle(r, c, row[o], row[o + 1]);
      }
      c += w - 1;
    }
    std::memcpy(prevKind, kind_.data() + 1, TextScreen::Cols);
    std::memcpy(prevRow, row, 160);
  }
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
