// DrawState: the cursor, the typing mode, the last key, the drawing colours and the sound switch:
// what the pop-ups and every drawing operation share.
#pragma once
#include <cstdint>

#include "console/key.h"
#include "console/text_screen.h"

namespace kob {

struct DrawState {
  int16_t cursorRow = 1;   // 1..24
  int16_t cursorCol = 1;   // 1..80
  int16_t insertMode = 0;  // 1 insert, 0 overwrite
  // Typing's half of a Big5 pair: the last typed byte began a character, or it was a first byte
  // refused in the last cell, whose partner (the next typed byte) goes with it.
  enum class Half : int8_t { None, LeadTyped, LeadRefused };
  Half half = Half::None;
  Key lastKey{};
  int16_t fgBase = 2;
  int16_t fgFlags = 0;  // 8 bright, 16 blink
  int16_t bgColour = 0;
  int16_t soundOn = 1;

  int drawingForeground() const { return fgBase + fgFlags; }
  // The drawing colours as one attribute byte, and set from one.
  uint8_t drawingAttribute() const { return TextScreen::attributeOf(drawingForeground(), bgColour); }
  void setDrawingAttribute(uint8_t a) {
    fgBase = static_cast<int16_t>(a & 0x07);
    fgFlags = static_cast<int16_t>((a & 0x08) | ((a & 0x80) ? 16 : 0));
    bgColour = static_cast<int16_t>((a >> 4) & 0x07);
  }
  friend bool operator==(const DrawState&, const DrawState&) = default;
};

}  // namespace kob
