// EditorState: the one record that every operation reads and writes. Integers are 16-bit.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "console/key.h"
#include "console/text_screen.h"

namespace kob {

struct EditorState {
  int16_t cursorRow = 1;   // 1..24
  int16_t cursorCol = 1;   // 1..80
  int16_t insertMode = 0;  // 1 insert, 0 overwrite
  Key lastKey{};
  int16_t fgBase = 2;
  int16_t fgFlags = 0;  // 8 bright, 16 blink
  int16_t bgColour = 0;
  int16_t soundOn = 1;
  char gridMode = ' ';   // 'G' while grid drawing is on
  char coordMode = '1';  // '1' absolute codes, '0' relative
  int16_t refRow = 0, refCol = 0;
  char traceMode = 'N';  // O P G M K, or N when tracing is off
  int16_t traceBufferNo = 0;
  std::string traceFileName;
  int16_t recordCount = 0;
  std::string ansiRecord;
  std::string pendingText;
  int16_t pendingRow = 0, pendingCol = 0;
  std::string gridChar;
  std::array<std::string, 16> gridItems{};  // 1..15
  std::string gridItemsText;
  Key prevGridKey{};
  int16_t gridReverse = 0;
  std::string objectText;
  int16_t objectLimit = 0, objectCount = 0;
  std::array<std::pair<int16_t, int16_t>, 201> objectTrail{};  // slots 1..200
  int16_t macroSet = 1;
  std::string playFileName;
  int16_t pickRow = 1, pickCol = 1;
  std::string cellText;
  uint8_t cellFirstByte = 0;

  int drawingForeground() const { return fgBase + fgFlags; }
  // The drawing colours as one attribute byte, and set from one.
  uint8_t drawingAttribute() const { return TextScreen::attributeOf(drawingForeground(), bgColour); }
  void setDrawingAttribute(uint8_t a) {
    fgBase = static_cast<int16_t>(a & 0x07);
    fgFlags = static_cast<int16_t>((a & 0x08) | ((a & 0x80) ? 16 : 0));
    bgColour = static_cast<int16_t>((a >> 4) & 0x07);
  }
  friend bool operator==(const EditorState&, const EditorState&) = default;
};

}  // namespace kob
