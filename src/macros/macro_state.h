// MacroState: the macro key set, the file a macro key plays and the symbol picker's cell.
#pragma once
#include <cstdint>
#include <string>

namespace kob {

struct MacroState {
  int16_t macroSet = 1;
  std::string playFileName;
  int16_t pickRow = 1, pickCol = 1;
  friend bool operator==(const MacroState&, const MacroState&) = default;
};

}  // namespace kob
