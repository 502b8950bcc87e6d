// Function-key texts F1..F10 and the Alt-K dialog.
#pragma once
#include <array>
#include <string>

namespace kob {
struct Editor;
struct FunctionKeyTable {
  std::array<std::string, 11> text{};  // 1..10
};
// The default text of Fn (Big5 bytes).
std::string defaultFunctionKeyText(int n);
void functionKeyDialog(Editor& ed);
}  // namespace kob
