// The attribute-code (Alt-C) and cursor-code (Alt-J) dialogs.
#pragma once
#include <string_view>

namespace kob {
struct Recorder;
void attributeDialog(Recorder rec);
void applyAttributeDigits(Recorder rec, std::string_view digits);
void cursorCodeDialog(Recorder rec);
}  // namespace kob
