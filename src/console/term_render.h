// Turns the TextScreen into the bytes a UTF-8 terminal needs: only the cells changed since the
// last frame, Big5 pairs as Unicode, control bytes as the PC's glyphs. No I/O of its own.
//
// How cells are shown is the business of console/cell_glyphs.h; this adds only the frames.
// The terminal's cursor is placed with an absolute position before each run of cells and after
// every glyph that is not plain ASCII or a sure two-column character, so it never drifts.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "console/cell_glyphs.h"
#include "console/text_screen.h"

namespace kob {

struct RenderOptions {
  bool wideAmbiguous = false;  // the terminal draws ambiguous characters two columns wide
  bool mono = false;
  bool linuxConsole = false;  // cursor shapes by the Linux console's own CSI ? n c
  bool cp437 = false;         // the cells hold CP437 art
  bool iceColours = false;    // bright backgrounds in place of blink
};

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
  // No frame drawn since it was made or invalidated: the next one draws every cell.
  bool fresh() const { return !valid_; }

 private:
  void drawSingle(int r, int c, uint8_t ch, uint8_t attr);
  // The pair whose four screen bytes (lead, attribute, trail, attribute) start at cells.
  void drawPair(int r, int c, const uint8_t* cells);
  void moveTo(int r, int c);
  void setAttr(int attr);
  void putGlyph(uint32_t cp, bool sureWidth, int width);

  RenderOptions opt_;
  CellOptions cells_;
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
