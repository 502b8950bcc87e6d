// Not built yet: the dialogs do nothing.
#include "ansi/code_dialogs.h"

namespace kob {
void attributeDialog(Editor&) {}
void applyAttributeDigits(Editor&, std::string_view) {}
void cursorCodeDialog(Editor&) {}
}  // namespace kob
