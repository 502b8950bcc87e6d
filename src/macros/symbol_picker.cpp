// Not built yet: Alt-Z does nothing.
#include "macros/symbol_picker.h"
namespace kob {
std::string symbolPicker(Editor&) { return {}; }
void insertSymbol(Editor&) {}
}  // namespace kob
