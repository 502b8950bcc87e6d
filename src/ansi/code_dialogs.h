// The attribute-code (Alt-C) and cursor-code (Alt-J) dialogs.
#pragma once
#include <string_view>

namespace kob {
struct Editor;
void attributeDialog(Editor& ed);
void applyAttributeDigits(Editor& ed, std::string_view digits);
void cursorCodeDialog(Editor& ed);
}  // namespace kob
