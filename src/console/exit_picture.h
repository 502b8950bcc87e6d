// The picture as lines of UTF-8 text with colours, for a terminal's normal screen where the
// cursor's row is not known: the cell rules every view shares, the cursor placed within the
// line only, colours reset and CR LF after each row.
#pragma once
#include <string>

#include "console/cell_glyphs.h"
#include "console/text_screen.h"

namespace kob {

// Rows 1..rows of screen appended to out.
void appendPictureLines(const TextScreen& screen, int rows, const CellOptions& opt, std::string& out);
// The same for rows 1..rows of cells laid out as on the screen (160 bytes a row), any number.
void appendCellLines(const uint8_t* cells, int rows, const CellOptions& opt, std::string& out);

}  // namespace kob
