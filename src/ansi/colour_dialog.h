// Colour mode's two keys: the colour dialog (Alt-L) and painting a half (Alt-M). While colour
// mode is off both are refused (cue 1) with a passing message that tells how to start it.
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

// The passing message of Alt-L and Alt-M without colour mode.
std::string_view colourModeNeededText();

void colourDialog(Recorder rec);
void paintHalf(Recorder rec);

}  // namespace kob
