// Grid line drawing: the six line styles and the pen that joins box lines.
#pragma once
#include <array>
#include <string>

#include "ansi/trace.h"
#include "grid/grid_state.h"

namespace kob {

// Six rows (styles 1..6), each the 15 two-byte items of masks 1..15 joined into 30 bytes.
struct GridTable {
  std::array<std::string, 7> style{};  // 1..6
};

// The built-in bytes of one style (30 bytes: items of masks 1..15 in order).
std::string builtInGridStyle(int style);
GridTable buildGridTable();

// The six styles and the grid state that holds the current one: what a style choice changes.
struct GridStyles {
  const GridTable& table;
  GridState& state;
};

// Make style s the current one: gridItems 1..15 and gridItemsText.
void loadGridStyle(GridStyles grid, int style);

// What the grid pen uses: the recorder, and with it the console it draws on, the cursor, the
// last key and the drawing colours; the grid styles and the current one.
struct GridPen {
  Recorder rec;
  GridStyles grid;
};

// Which of the four neighbours of the cell (row, col) reach towards it (1 above, 2 below, 4 left,
// 8 right), read from the screen against the six styles.
int neighbourMask(const GridPen& pen, int row, int col);
// One arrow key of the pen: the box character joined to the neighbours drawn at the cursor (and
// recorded in trace mode G), then the cursor moved.
void gridStep(GridPen pen);

}  // namespace kob
