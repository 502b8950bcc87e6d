// A canvas: 80 columns by as many rows as the art reaches, for art whose line ends move the
// cursor as on a terminal. Nothing scrolls; rows are added as text reaches them, up to MaxRows
// (a file that goes further is cut, and cut() says so). The same cell layout as the TextScreen
// (160 bytes a row, character then attribute), so every view of a picture reads both alike.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kob {

class CanvasScreen {
 public:
  static constexpr int Cols = 80;
  static constexpr int MaxRows = 10000;

  CanvasScreen() { scratch_.fill(0); }

  // The rows drawn on (at least 1), and their cells from row 1 on.
  int rows() const { return rows_ > 0 ? rows_ : 1; }
  const uint8_t* data() const;
  bool cut() const { return cut_; }

  uint8_t readChar(int r, int c) const;
  uint8_t readAttr(int r, int c) const;
  // The cell (r, c), the row made first; past MaxRows a scratch row that nothing reads.
  uint8_t* cellAt(int r, int c);

  // The cursor as on the TextScreen: after a byte in column 80 it waits, and the next byte goes
  // to column 1 of the next row. Rows run from 1 to MaxRows + 1 (the row past the end, where
  // what is written is lost).
  void setCursor(int r, int c) {
    row_ = std::clamp(r, 1, MaxRows + 1);
    col_ = std::clamp(c, 1, Cols);
    waiting_ = false;
  }
  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }
  bool waiting() const { return waiting_; }
  int screenCursorRow() const { return waiting_ ? row_ + 1 : row_; }

  void putByte(uint8_t ch, uint8_t attr);
  // The cursor after `cells` bytes stored from it along its row (at most up to column 80): past
  // column 80 it waits there, as after putByte in column 80.
  void moveOn(int cells) {
    const int c = col_ + cells;
    waiting_ = c > Cols;
    col_ = waiting_ ? Cols : c;
  }
  void newLine(uint8_t fillAttr);
  // Cells fromCol..80 of row r become blanks in attr.
  void blankRow(int r, int fromCol, uint8_t attr);
  // Every row blank again, the canvas one row high; cursor to (1,1).
  void clearAll();

 private:
  void reach(int r);

  std::vector<uint8_t> cells_;
  std::array<uint8_t, Cols * 2> scratch_;
  int rows_ = 0;
  int row_ = 1, col_ = 1;
  bool waiting_ = false;
  bool cut_ = false;
};

}  // namespace kob
