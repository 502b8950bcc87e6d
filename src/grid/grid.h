// Grid line drawing: the six line styles and the pen that joins box lines.
#pragma once
#include <array>
#include <string>

#include "grid/grid_state.h"

namespace kob {

struct Editor;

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

int neighbourMask(Editor& ed, int row, int col);
void gridStep(Editor& ed);

}  // namespace kob
