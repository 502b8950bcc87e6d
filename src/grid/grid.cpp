// The grid pen: each arrow key draws one box character joined to its neighbours, then moves.
#include "grid/grid.h"

#include "ansi/trace.h"
#include "console/console.h"

namespace kob {

namespace {

// The item number of a two-byte neighbour text: where it first occurs in the six style texts.
// A match at byte position h (from 1) gives (h - 1) / 2 + 1 rounded half to even, so a match
// that straddles two items still yields an item; no match gives 0.
int itemOf(const GridTable& grid, const char pair[2]) {
  const std::string_view needle(pair, 2);
  for (int s = 1; s <= 6; ++s) {
    const std::string& text = grid.style[static_cast<size_t>(s)];
    size_t at = text.find(needle);
    if (at == std::string::npos) continue;
    int h = static_cast<int>(at) + 1;
    if (h % 2 == 1) return (h + 1) / 2;
    int k = h / 2;  // (h - 1) / 2 + 1 = k + 0.5
    return (k % 2 == 0) ? k : k + 1;  // halves go to the even integer
  }
  return 0;
}

// The neighbour text of cells (r, c) and (r, c + 1), or two blanks off the drawing area.
void neighbourText(const Console& con, int r, int c, bool present, char out[2]) {
  if (!present) {
    out[0] = out[1] = ' ';
    return;
  }
  out[0] = static_cast<char>(con.readChar(r, c));
  out[1] = static_cast<char>(con.readChar(r, c + 1));
}

}  // namespace

int neighbourMask(const GridPen& pen, int row, int col) {
  const Console& con = pen.rec.con;
  char above[2], below[2], left[2], right[2];
  neighbourText(con, row - 1, col, row != 1, above);
  neighbourText(con, row + 1, col, row != 24, below);
  neighbourText(con, row, col - 2, col >= 3, left);
  neighbourText(con, row, col + 2, col <= 77, right);

  const GridTable& styles = pen.grid.table;
  int mask = 0;
  if (itemOf(styles, above) & 2) mask += 1;  // the line above reaches down
  if (itemOf(styles, below) & 1) mask += 2;  // the line below reaches up
  if (itemOf(styles, left) & 8) mask += 4;   // the line on the left reaches right
  if (itemOf(styles, right) & 4) mask += 8;  // the line on the right reaches left
  return mask;
}

void gridStep(GridPen pen) {
  DrawState& st = pen.rec.draw;
  GridState& grid = pen.grid.state;
  const Key k = st.lastKey;
  const bool horizontal = (k == keys::Left || k == keys::Right);
  if (st.cursorCol == 80) st.cursorCol = 79;  // a box character needs two columns

  int m = neighbourMask(pen, st.cursorRow, st.cursorCol);
  int travel = 0;
  if (k == keys::Right) travel = 8;
  if (k == keys::Left) travel = 4;
  if (k == keys::Up) travel = 1;
  if (k == keys::Down) travel = 2;
  if ((m & travel) == 0) m += travel;

  if (m == 1 || m == 2 || m == 4 || m == 8) {
    grid.gridChar = grid.gridItems[horizontal ? 12 : 3];  // nothing joins: a straight line
  } else {
    grid.gridChar = grid.gridItems[static_cast<size_t>(m)];
  }

  if (grid.gridReverse == 0) {
    selectDrawingColours(pen.rec.prompt());
    pen.rec.con.writeAt(st.cursorRow, st.cursorCol, grid.gridChar);
    if (pen.rec.st.traceMode == TraceMode::Grid) {
      pen.rec.trace.text(st.cursorRow, st.cursorCol, grid.gridChar);
    }
  }

  if (k == keys::Right && st.cursorCol < 78) st.cursorCol += 2;
  if (k == keys::Left && st.cursorCol > 2) st.cursorCol -= 2;
  if (k == keys::Up && st.cursorRow > 1) --st.cursorRow;
  if (k == keys::Down && st.cursorRow < 24) ++st.cursorRow;
}

}  // namespace kob
