// The function-key dialog (Alt-K): the texts of F1..F10 listed and changed.
#pragma once
#include "console/popups.h"
#include "macros/function_keys.h"

namespace kob {
void functionKeyDialog(Prompt p, FunctionKeyTable& keys);
}  // namespace kob
