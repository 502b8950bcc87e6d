// The 80x25 text screen: 4000 bytes of cells (character, attribute), a cursor and current colours.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace kob {

// The eight colours in the PC's order (bits 1 blue, 2 green, 4 red) and in ANSI's (1 red, 2
// green, 4 blue): kPcAnsiColour[c] is colour c's number in the other order, either way round.
inline constexpr uint8_t kPcAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class TextScreen {
 public:
  static constexpr int Rows = 25;
  static constexpr int Cols = 80;
  static constexpr int Bytes = Rows * Cols * 2;

  TextScreen();

  // Direct byte access in the PC layout: cell (r, c) at (r-1)*160 + (c-1)*2, attribute next.
  // Nothing lies outside the 4000 bytes: such a read gives a blank cell, such a write is lost.
  static constexpr bool onScreen(int r, int c) { return r >= 1 && r <= Rows && c >= 1 && c <= Cols; }
  uint8_t screenByte(int offset) const {
    if (offset < 0 || offset >= Bytes) return (offset & 1) ? 0x07 : ' ';
    return mem_[static_cast<size_t>(offset)];
  }
  void setScreenByte(int offset, uint8_t v) {
    if (offset >= 0 && offset < Bytes) mem_[static_cast<size_t>(offset)] = v;
  }
  static constexpr int offsetOf(int r, int c) { return (r - 1) * 160 + (c - 1) * 2; }
  uint8_t readChar(int r, int c) const {
    return onScreen(r, c) ? mem_[static_cast<size_t>(offsetOf(r, c))] : uint8_t{' '};
  }
  uint8_t readAttr(int r, int c) const {
    return onScreen(r, c) ? mem_[static_cast<size_t>(offsetOf(r, c) + 1)] : uint8_t{0x07};
  }
  void setCell(int r, int c, uint8_t ch, uint8_t attr) {
    if (!onScreen(r, c)) return;
    mem_[static_cast<size_t>(offsetOf(r, c))] = ch;
    mem_[static_cast<size_t>(offsetOf(r, c) + 1)] = attr;
  }
  const uint8_t* data() const { return mem_.data(); }
  // The cell (r, c) of a position on the screen.
  uint8_t* cellAt(int r, int c) { return mem_.data() + offsetOf(r, c); }
  uint8_t* data() { return mem_.data(); }

  // Colours: foreground 0..31 (16 and up blink), background 0..7.
  static constexpr uint8_t attributeOf(int fg, int bg) {
    int f = fg & 31;
    int a = (f & 15) | ((bg & 7) << 4);
    if (f >= 16) a |= 0x80;
    return static_cast<uint8_t>(a);
  }
  void setColours(int fg, int bg) {
    fg_ = fg;
    bg_ = bg;
    attr_ = attributeOf(fg, bg);
  }
  int foreground() const { return fg_; }
  int background() const { return bg_; }
  uint8_t currentAttr() const { return attr_; }

  // Cursor. After a byte in column 80 the cursor "waits": the next byte or newline goes to
  // column 1 of the next row.
  void setCursor(int r, int c) {
    row_ = std::clamp(r, 1, Rows);
    col_ = std::clamp(c, 1, Cols);
    waiting_ = false;
  }
  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }
  bool waiting() const { return waiting_; }
  void setCursorShape(bool visible, int first, int last) {
    cursorVisible_ = visible;
    cursorFirst_ = first;
    cursorLast_ = last;
  }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorFirstLine() const { return cursorFirst_; }
  int cursorLastLine() const { return cursorLast_; }
  // Everything but the cells: the colours, the cursor and its shape, the scrolling rows. Kept
  // and given back as one value by undo, which keeps the cells apart.
  struct Pen {
    int fg, bg;
    uint8_t attr;
    int row, col;
    bool waiting;
    int scrollRows;
    bool cursorVisible;
    int cursorFirst, cursorLast;
  };
  Pen pen() const {
    return {fg_, bg_, attr_, row_, col_, waiting_, scrollRows_, cursorVisible_, cursorFirst_, cursorLast_};
  }
  void setPen(const Pen& p) {
    fg_ = p.fg;
    bg_ = p.bg;
    attr_ = p.attr;
    row_ = p.row;
    col_ = p.col;
    waiting_ = p.waiting;
    scrollRows_ = p.scrollRows;
    cursorVisible_ = p.cursorVisible;
    cursorFirst_ = p.cursorFirst;
    cursorLast_ = p.cursorLast;
  }
  // Where the next write would go (column 1 of the next row while waiting; row 24 stays 24).
  int screenCursorRow() const;
  int screenCursorCol() const;

  // Store one byte at the cursor with the given attribute and advance (the writeText step).
  void putByte(uint8_t ch, uint8_t attr);
  // The cursor after `cells` bytes stored from it along its row (at most up to column 80): past
  // column 80 it waits there, as after putByte in column 80.
  void moveOn(int cells) {
    const int c = col_ + cells;
    waiting_ = c > Cols;
    col_ = waiting_ ? Cols : c;
  }
  // Move to column 1 of the next row; on the last scrolling row (24) scroll rows 1..24 up,
  // filling with fillAttr.
  void newLine(uint8_t fillAttr);
  // How many rows scroll: 24 on the editor's screen, whose row 25 is the status line and never
  // scrolls; 25 for art from elsewhere, shown as an 80x25 terminal shows it.
  void setScrollRows(int rows) { scrollRows_ = rows == Rows ? Rows : Rows - 1; }
  int scrollRows() const { return scrollRows_; }
  void writeText(std::string_view bytes, bool newline);
  // Rows 1..24 become spaces in the current colours; cursor to (1,1).
  void clearScreen();
  // The scrolling rows move up one row in one block move; the last of them becomes blanks in
  // fillAttr.
  void scrollUp(uint8_t fillAttr);
  // Cells fromCol..80 of row r become blanks in attr.
  void blankRow(int r, int fromCol, uint8_t attr);

 private:
  void settle(uint8_t fillAttr);  // resolve a waiting cursor before the next byte

  const uint8_t* blanks(uint8_t attr);

  std::array<uint8_t, Bytes> mem_{};
  // A row of blanks in blankAttr_, copied over rows that are cleared.
  std::array<uint8_t, Cols * 2> blank_{};
  int blankAttr_ = -1;
  int fg_ = 7, bg_ = 0;
  uint8_t attr_ = 0x07;
  int row_ = 1, col_ = 1;
  bool waiting_ = false;
  int scrollRows_ = Rows - 1;
  bool cursorVisible_ = true;
  int cursorFirst_ = 13, cursorLast_ = 15;
};

}  // namespace kob
