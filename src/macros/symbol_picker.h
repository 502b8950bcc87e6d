// The special-symbol picker (Alt-Z).
#pragma once
#include <string>
namespace kob {
struct Editor;
std::string symbolPicker(Editor& ed);
void insertSymbol(Editor& ed);
}  // namespace kob
