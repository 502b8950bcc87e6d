// A picture as pixels: 8x16 a cell, each pixel a PC colour number 0..15. Glyphs from GNU
// Unifont; box-drawing and block characters drawn from their line structure instead, so that
// their lines join across the two cells of a Big5 character and from one character to the next.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "console/cell_glyphs.h"
#include "console/text_screen.h"
#include "files/unifont.h"

namespace kob {

struct Raster {
  int width = 0, height = 0;
  std::vector<uint8_t> px;  // row by row, one colour number a pixel
  uint8_t at(int x, int y) const { return px[static_cast<size_t>(y * width + x)]; }
};

constexpr int kCellWidth = 8, kCellHeight = 16;

// The 16x16 bitmap of a box-drawing or block character spread over two cells; false for any
// other character. The Big5 code tells the double curved corners from the single ones.
bool lineGlyph(uint32_t cp, uint8_t lead, uint8_t trail, Glyph16& g);
// The same for a character of one cell (CP437 art), in the left 8 columns of g.
bool cellLineGlyph(uint32_t cp, Glyph16& g);

// Draws rows 1..rows of the screen; blinkHidden: blinking text in its off phase (background only).
void rasterize(const TextScreen& screen, int rows, const Unifont& font, Raster& out, bool blinkHidden = false,
               const CellOptions& look = {});
// The same for rows 1..rows of cells laid out as on the screen (160 bytes a row), any number.
void rasterizeCells(const uint8_t* cells, int rows, const Unifont& font, Raster& out, bool blinkHidden,
                    const CellOptions& look);
// Whether any of rows 1..rows holds a blinking cell.
bool hasBlink(const TextScreen& screen, int rows);

}  // namespace kob
