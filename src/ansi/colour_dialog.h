// Colour mode's keys: the colour dialog (Alt-L), painting a half (Alt-M) and the eyedropper
// (Alt-A, a right click). While colour mode is off they are refused (cue 1) with a passing
// message that tells how to start it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kob {

struct Recorder;

// The choice of the colour dialog: foreground 0..15, background 0..7, blink.
struct ColourChoice {
  int fg = 7, bg = 0;
  bool blink = false;
  uint8_t attribute() const;
  static ColourChoice of(uint8_t attribute);
};

// The passing message of Alt-L, Alt-M and Alt-A without colour mode.
std::string_view colourModeNeededText();

void colourDialog(Recorder rec);
void paintHalf(Recorder rec);
// The eyedropper: the drawing colours become those of the cell at (row, col) (for a Chinese
// character, of the half there). Nothing is recorded; the next text's record sets the colours.
// Refused without colour mode.
void takeColours(Recorder rec, int row, int col);
// Alt-A: the eyedropper on the cell under the cursor.
void takeColoursAtCursor(Recorder rec);

}  // namespace kob
