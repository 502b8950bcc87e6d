// Function-key texts F1..F10.
#pragma once
#include <array>
#include <string>

namespace kob {
struct FunctionKeyTable {
  std::array<std::string, 11> text{};  // 1..10
};
// The default text of Fn (Big5 bytes).
std::string defaultFunctionKeyText(int n);
}  // namespace kob
