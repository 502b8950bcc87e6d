// The special-symbol picker (Alt-Z).
#pragma once
#include <string>

#include "console/platform.h"
#include "console/popups.h"
#include "macros/macro_state.h"

namespace kob {
struct Editor;
// The picker over Special.Tab (its name resolved by platform), from the cell it was left on
// (pickRow, pickCol); the symbol chosen, or nothing after Esc or without the table.
std::string symbolPicker(Prompt p, Platform& platform, MacroState& st);
void insertSymbol(Editor& ed);
}  // namespace kob
