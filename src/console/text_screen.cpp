#include "console/text_screen.h"

#include <algorithm>
#include <cstring>

namespace kob {

TextScreen::TextScreen() {
  for (int i = 0; i < Bytes; i += 2) {
    mem_[static_cast<size_t>(i)] = ' ';
    mem_[static_cast<size_t>(i + 1)] = 0x07;
  }
}

int TextScreen::screenCursorRow() const {
  if (!waiting_) return row_;
  // The last scrolling row stays (it would scroll); a row below them never moves.
  return row_ < scrollRows_ ? row_ + 1 : row_;
}

int TextScreen::screenCursorCol() const { return waiting_ ? 1 : col_; }

const uint8_t* TextScreen::blanks(uint8_t attr) {
  if (blankAttr_ != attr) {
    for (size_t i = 0; i < blank_.size(); i += 2) {
      blank_[i] = ' ';
      blank_[i + 1] = attr;
    }
    blankAttr_ = attr;
  }
  return blank_.data();
}

void TextScreen::scrollUp(uint8_t fillAttr) {
  const size_t moved = static_cast<size_t>(scrollRows_ - 1) * 160;
  std::memmove(mem_.data(), mem_.data() + 160, moved);
  std::memcpy(mem_.data() + moved, blanks(fillAttr), 160);
}

void TextScreen::blankRow(int r, int fromCol, uint8_t attr) {
  if (r < 1 || r > Rows || fromCol > Cols) return;
  fromCol = std::max(fromCol, 1);
  std::memcpy(mem_.data() + offsetOf(r, fromCol), blanks(attr), static_cast<size_t>(Cols - fromCol + 1) * 2);
}

void TextScreen::newLine(uint8_t fillAttr) {
  waiting_ = false;
  col_ = 1;
  if (row_ < scrollRows_) {
    ++row_;
  } else if (row_ == scrollRows_) {
    scrollUp(fillAttr);
  }
  // A row below the scrolling ones never scrolls: a line end there returns to its column 1.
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
  // The bytes that land before column 80 of the cursor's row go in one run; the rest, from the
  // last cell on, byte by byte with the waiting cursor's rule.
  const size_t run = waiting_ ? 0 : std::min(bytes.size(), static_cast<size_t>(Cols - col_));
  uint8_t* cell = cellAt(row_, col_);
  for (size_t i = 0; i < run; ++i) {
    cell[2 * i] = static_cast<uint8_t>(bytes[i]);
    cell[2 * i + 1] = attr_;
  }
  col_ += static_cast<int>(run);
  for (char ch : bytes.substr(run)) putByte(static_cast<uint8_t>(ch), attr_);
  if (newline) newLine(attr_);
}

void TextScreen::clearScreen() {
  for (int r = 1; r <= 24; ++r) blankRow(r, 1, attr_);
  setCursor(1, 1);
}

}  // namespace kob
