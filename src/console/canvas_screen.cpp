/*
 * Keeps the picture in one flat byte vector that grows downwards as cells are written. putByte and
 * blankRow both go through cellAt, which has reach append blank rows before it hands out a
 * pointer. The read functions never grow anything and answer a blank in attribute 0x07 outside the
 * stored rows. A full row wraps only when the next byte arrives, which waiting_ remembers.
 */
#include "console/canvas_screen.h"

#include <algorithm>

namespace kob {

namespace {
constexpr int kRowBytes = CanvasScreen::Cols * 2;
const std::array<uint8_t, kRowBytes> kBlankRow = [] {
  std::array<uint8_t, kRowBytes> a{};
  for (int i = 0; i < kRowBytes; i += 2) {
    a[static_cast<size_t>(i)] = ' ';
    a[static_cast<size_t>(i + 1)] = 0x07;
  }
  return a;
}();
}  // namespace

const uint8_t* CanvasScreen::data() const { return rows_ > 0 ? cells_.data() : kBlankRow.data(); }

void CanvasScreen::reach(int r) {
  if (r <= rows_) return;
  // Rows grow in steps so that a long file is not copied at every row.
  const size_t need = static_cast<size_t>(r) * kRowBytes;
  // Row 3 needs 480 bytes: with room for 320 the capacity goes to 640, while a jump far down takes
  // its exact need.
  if (cells_.capacity() < need) cells_.reserve(std::max(need, cells_.capacity() * 2));
  while (rows_ < r) {
    cells_.insert(cells_.end(), kBlankRow.begin(), kBlankRow.end());
    ++rows_;
  }
}

// The pointer holds only until a call that adds rows, since growing may move the vector. c is not
// checked and must be 1..80.
uint8_t* CanvasScreen::cellAt(int r, int c) {
  if (r > MaxRows) {
    cut_ = true;
    return scratch_.data() + (c - 1) * 2;
  }
  reach(r);
  return cells_.data() + static_cast<size_t>(r - 1) * kRowBytes + static_cast<size_t>(c - 1) * 2;
}

uint8_t CanvasScreen::readChar(int r, int c) const {
  if (r < 1 || r > rows_ || c < 1 || c > Cols) return ' ';
  return cells_[static_cast<size_t>(r - 1) * kRowBytes + static_cast<size_t>(c - 1) * 2];
}

uint8_t CanvasScreen::readAttr(int r, int c) const {
  if (r < 1 || r > rows_ || c < 1 || c > Cols) return 0x07;
  return cells_[static_cast<size_t>(r - 1) * kRowBytes + static_cast<size_t>(c - 1) * 2 + 1];
}

void CanvasScreen::newLine(uint8_t) {
  waiting_ = false;
  col_ = 1;
  // Stops at 10001, so further text keeps landing in the scratch row.
  if (row_ <= MaxRows) ++row_;
}

void CanvasScreen::putByte(uint8_t ch, uint8_t attr) {
  if (waiting_) newLine(attr);
  uint8_t* cell = cellAt(row_, col_);
  cell[0] = ch;
  cell[1] = attr;
  if (col_ < Cols)
    ++col_;
  else
    waiting_ = true;
}

void CanvasScreen::blankRow(int r, int fromCol, uint8_t attr) {
  if (r < 1 || fromCol > Cols) return;
  fromCol = std::max(fromCol, 1);
  uint8_t* cell = cellAt(r, fromCol);
  for (int c = fromCol; c <= Cols; ++c, cell += 2) {
    cell[0] = ' ';
    cell[1] = attr;
  }
}

void CanvasScreen::clearAll() {
  cells_.clear();
  rows_ = 0;
  setCursor(1, 1);
}

}  // namespace kob
