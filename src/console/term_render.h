// Turns the TextScreen into the bytes a UTF-8 terminal needs: only the cells changed since the
// last frame, Big5 pairs as Unicode, control bytes as the PC's glyphs. No I/O of its own.
//
// How cells are shown:
// - A byte 0x81..0xFE followed by a trail byte (0x40..0x7E, 0xA1..0xFE) that together name a
//   CP950 character is drawn across both cells; every other byte is a cell of its own.
// - Ideographs and full-width forms take their two columns. East Asian "ambiguous" characters
//   (box lines, circles, blocks, Greek ...) are one column in most UTF-8 terminals: then the
//   glyph goes in the first cell and a filler that continues it in the second (a horizontal
//   stroke for box characters with a right arm, the block again for blocks, else a blank).
//   On a terminal that draws them two columns wide the glyph stands alone, on both cells
//   erased first (so a terminal that draws it narrow after all shows a blank beside it).
// - Bytes 1..31 and 127 show as the PC's glyphs (ESC as a left arrow), byte 0 as a blank; a
//   byte >= 0x80 that forms no character shows as '?' in black on yellow (reverse in mono).
// - A Big5 character whose halves carry different attributes: a wide glyph takes the first
//   half's attribute; in the narrow form each half keeps its own.
// - Colours follow the 16-colour PC palette; the mono form shows the monochrome qualities
//   (invisible, reverse, underline, bright, blink).
// The terminal's cursor is placed with an absolute position before each run of cells and after
// every glyph that is not plain ASCII or a sure two-column character, so it never drifts.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "console/text_screen.h"

namespace kob {

struct RenderOptions {
  bool wideAmbiguous = false;  // the terminal draws ambiguous characters two columns wide
  bool mono = false;
  bool linuxConsole = false;  // cursor shapes by the Linux console's own CSI ? n c
};

// The Unicode character of a CP950 pair, or 0 when the pair names none (user-defined and
// private-use codes count as none). Built once from glibc's iconv.
uint32_t big5PairChar(uint8_t lead, uint8_t trail);
// The PC glyph of a control byte (0..31, 127) as Unicode; 0 shows as a blank.
uint32_t controlGlyph(uint8_t b);

class TermRenderer {
 public:
  explicit TermRenderer(RenderOptions options = {});

  // Appends to out the bytes that bring the terminal from the previous frame to this screen
  // (nothing when nothing changed).
  void render(const TextScreen& screen, std::string& out);
  // The next frame clears the terminal and draws every cell.
  void invalidate() {
    valid_ = false;
    tShape_ = -1;
    tVisible_ = -1;
  }
  const RenderOptions& options() const { return opt_; }

 private:
  enum Kind : uint8_t { Single = 1, Lead = 2, Trail = 3 };
  void drawSingle(int r, int c, uint8_t ch, uint8_t attr);
  // The pair whose four screen bytes (lead, attribute, trail, attribute) start at cells.
  void drawPair(int r, int c, const uint8_t* cells);
  void moveTo(int r, int c);
  void setAttr(int attr);
  void putGlyph(uint32_t cp, bool sureWidth, int width);

  RenderOptions opt_;
  std::array<std::string, 257> sgr_;  // 256 = the placeholder look
  std::array<uint8_t, TextScreen::Bytes> prev_{};
  std::array<uint8_t, TextScreen::Rows * TextScreen::Cols> prevKind_{};
  std::array<uint8_t, TextScreen::Cols + 1> kind_{};
  bool valid_ = false;
  int tRow_ = 0, tCol_ = 0;  // where the terminal's cursor is; 0 when not known
  int tAttr_ = -1;
  int tShape_ = -1;           // 2 block, 4 underline
  int tVisible_ = -1;         // 0 hidden, 1 shown, -1 not known
  std::string body_;
};

}  // namespace kob
