// Colour mode's two keys: the colour dialog (Alt-L) and painting a half (Alt-M). Both do
// nothing while colour mode is off.
#pragma once
#include <cstdint>
#include <string>

namespace kob {

struct Recorder;

// The choice of the colour dialog: foreground 0..15, background 0..7, blink.
struct ColourChoice {
  int fg = 7, bg = 0;
  bool blink = false;
  uint8_t attribute() const;
  static ColourChoice of(uint8_t attribute);
};

void colourDialog(Recorder rec);
void paintHalf(Recorder rec);

}  // namespace kob
