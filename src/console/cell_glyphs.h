// What a person sees in the cells of a TextScreen, as Unicode: the rules every view of a picture
// shares (the terminal renderer, the exporters). No I/O, no state.
//
// - A byte 0x81..0xFE followed by a trail byte (0x40..0x7E, 0xA1..0xFE) that together name a
//   CP950 character is one character across both cells (pairing runs from the left of a row);
//   every other byte is a cell of its own.
// - Ideographs and full-width forms take their two columns. East Asian "ambiguous" characters
//   (box lines, circles, blocks, Greek ...) are one column in most UTF-8 terminals: then the
//   glyph goes in the first cell and a filler that continues it in the second (a horizontal
//   stroke for box characters with a right arm, the block again for blocks, else a blank).
//   Where ambiguous characters are two columns wide the glyph stands alone over both cells.
// - Bytes 1..31 and 127 show as the PC's glyphs (ESC as a left arrow), byte 0 as a blank; a
//   byte >= 0x80 that forms no character shows as '?' in the placeholder look (black on
//   yellow, reverse underline in mono).
// - A Big5 character whose halves carry different attributes: a wide glyph takes the first
//   half's attribute; in the narrow form each half keeps its own.
// - Colours follow the 16-colour PC palette; the mono form shows the monochrome qualities
//   (invisible, reverse, underline, bright, blink).
#pragma once
#include <cstdint>
#include <string>

#include "console/text_append.h"

namespace kob {

struct CellOptions {
  bool wideAmbiguous = false;  // ambiguous characters are drawn two columns wide
  bool mono = false;
  bool cp437 = false;        // the cells hold CP437 art: every byte one cell, its PC glyph
  bool iceColours = false;   // the attribute's top bit is a bright background, not blink
};

// A look is an attribute byte 0..255, or this one for a byte that forms no character.
constexpr int kPlaceholderLook = 256;

// The Unicode character of a CP950 pair, or 0 when the pair names none (user-defined and
// private-use codes count as none), from a table generated from glibc's CP950 at build time.
uint32_t big5PairChar(uint8_t lead, uint8_t trail);
// The PC glyph of a control byte (0..31, 127) as Unicode; 0 shows as a blank.
uint32_t controlGlyph(uint8_t b);
// The PC glyph of a CP437 byte as Unicode (controls as controlGlyph).
uint32_t cp437Char(uint8_t b);
// East Asian Wide and Fullwidth: always two columns.
bool isWideChar(uint32_t cp);
// The few non-wide characters of CP950 that are not ambiguous either (always one column).
bool isNeutralChar(uint32_t cp);
// An attribute that shows nothing on a monochrome screen.
inline bool monoInvisible(uint8_t a) { return (a & 0x77) == 0; }

enum CellKind : uint8_t { kSingleCell = 1, kLeadCell = 2, kTrailCell = 3 };
// Pairs one row of cells (character, attribute, ...: 2 bytes a cell) from the left, writing
// a CellKind for each of the cols cells; CP437 cells never pair.
void pairRow(const uint8_t* row, int cols, uint8_t* kinds, bool cp437 = false);

// A glyph and whether its width (in columns) is sure on every terminal.
struct CellGlyph {
  uint32_t cp;
  int look;
  bool sureWidth;
};
// What a cell that is not part of a pair shows.
CellGlyph singleGlyph(uint8_t ch, uint8_t attr, const CellOptions& opt);

// What a pair shows.
struct PairGlyphs {
  enum Form : uint8_t {
    Blank,   // two blank cells in look1 (invisible in mono)
    Wide,    // first: one sure two-column glyph in look1
    Alone,   // first: an ambiguous glyph over both cells in look1, width not sure
    Halves,  // first in look1, then second (the filler) in look2, one column each
  };
  Form form;
  uint32_t first, second;
  int look1, look2;
};
PairGlyphs pairGlyphs(uint8_t lead, uint8_t attr1, uint8_t trail, uint8_t attr2,
                      const CellOptions& opt);

// How a one-column form shows an ambiguous character of two cells: the first cell's glyph and
// a second that continues it (the joining filler).
void narrowHalves(uint32_t cp, uint8_t lead, uint8_t trail, uint32_t& first, uint32_t& second);

// The SGR sequence that sets a look ("ESC[0;...m"), appended to out; with iCE colours the top
// bit of the attribute gives a bright background (SGR 100..107) instead of blink.
void appendSgr(std::string& out, int look, bool mono, bool iceColours = false);

// The 16 PC colours as 0xRRGGBB, indexed by the attribute's colour numbers.
extern const uint32_t kPcPalette[16];
// The colours a look shows in: foreground 0..15, background 0..7 (0..15 with iCE colours), blink.
struct CellColours {
  int fg, bg;
  bool blink;
};
CellColours lookColours(int look, bool iceColours = false);

}  // namespace kob
