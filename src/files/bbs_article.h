// A picture as a BBS article: what a Big5 board stores for character art. One line per row of
// the picture, Big5 text, colours set by SGR codes only (ESC[...m) and never a cursor code, so
// the board neither refuses it nor warns that it "contains move codes".
//
// - Each run of cells gets the shortest SGR code that turns the terminal's state into the run's
//   attribute, from the parameters every BBS client knows (0 reset, 1 bright, 5 blink, 30-37,
//   40-47): the changes alone when nothing has to be switched off, else a reset and what is set.
//   A Big5 character whose halves differ keeps both: the code stands between lead and trail byte.
// - Blanks in the default colour (07) at the end of a row are left out; every line ends in a
//   reset (ESC[m) and the line end, so each line starts in the default colour.
// - A cell that no board can hold as it is becomes '?' as the editor shows it: a control byte
//   (1-31, 127) or a byte >= 0x80 that forms no Big5 character; byte 0 is a blank.
// - A line the pager would restyle or take for a frame header (": ", "> ", the reference mark,
//   "==>", "^L" at its start) begins with ESC[m, so that it shows as drawn.
#pragma once
#include <cstdint>
#include <string>

#include "console/text_screen.h"

namespace kob {

enum class LineEnd : uint8_t { CrLf, Lf };

// One row of cols cells (character, attribute: 2 bytes a cell) as an article line, appended.
void appendBbsLine(const uint8_t* cells, int cols, LineEnd end, std::string& out);

// Rows first..last of a screen, one line each.
void writeBbsArticle(const TextScreen& screen, int first, int last, LineEnd end, std::string& out);

// The SGR code that turns the terminal's attribute from into to ("" when they are the same).
void appendBbsSgr(uint8_t from, uint8_t to, std::string& out);

// The byte a single cell is written as (see above).
uint8_t bbsSingleByte(uint8_t ch);

}  // namespace kob
