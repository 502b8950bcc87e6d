#include "console/text_screen.h"

#include <algorithm>

namespace kob {

TextScreen::TextScreen() {
  for (int i = 0; i < Bytes; i += 2) {
    mem_[static_cast<size_t>(i)] = ' ';
    mem_[static_cast<size_t>(i + 1)] = 0x07;
  }
}

void TextScreen::setCursor(int r, int c) {
  row_ = std::clamp(r, 1, Rows);
  col_ = std::clamp(c, 1, Cols);
  waiting_ = false;
}

int TextScreen::screenCursorRow() const {
  if (!waiting_) return row_;
  return row_ < 24 ? row_ + 1 : row_;  // row 24 stays (it would scroll); row 25 never moves
}

int TextScreen::screenCursorCol() const { return waiting_ ? 1 : col_; }

void TextScreen::scrollUp(uint8_t fillAttr) {
  std::copy(mem_.begin() + 160, mem_.begin() + 24 * 160, mem_.begin());
  for (int c = 1; c <= Cols; ++c) setCell(24, c, ' ', fillAttr);
}

void TextScreen::newLine(uint8_t fillAttr) {
  waiting_ = false;
  col_ = 1;
  if (row_ < 24) {
    ++row_;
  } else if (row_ == 24) {
    scrollUp(fillAttr);
  }
  // Row 25 never scrolls: a line end there returns to its column 1.
}

void TextScreen::settle(uint8_t fillAttr) {
  if (waiting_) newLine(fillAttr);
}

void TextScreen::putByte(uint8_t ch, uint8_t attr) {
  settle(attr_);
  setCell(row_, col_, ch, attr);
  if (col_ < Cols) {
    ++col_;
  } else {
    waiting_ = true;
  }
}

void TextScreen::writeText(std::string_view bytes, bool newline) {
  for (char ch : bytes) putByte(static_cast<uint8_t>(ch), attr_);
  if (newline) newLine(attr_);
}

void TextScreen::clearScreen() {
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= Cols; ++c) setCell(r, c, ' ', attr_);
  setCursor(1, 1);
}

}  // namespace kob
