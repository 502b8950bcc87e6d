// GridState: grid drawing's switch, its current style and the last grid key.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "console/key.h"

namespace kob {

// Grid drawing on or off, as the letter the status line reads.
struct GridMode {
  static constexpr char On = 'G';
  static constexpr char Off = ' ';
};

struct GridState {
  char gridMode = GridMode::Off;
  std::string gridChar;
  std::array<std::string, 16> gridItems{};  // 1..15
  std::string gridItemsText;
  Key prevGridKey{};
  int16_t gridReverse = 0;
  friend bool operator==(const GridState&, const GridState&) = default;
};

}  // namespace kob
