// The function-key dialog (Alt-K): the texts of F1..F10 listed and changed.
#pragma once

namespace kob {
struct Editor;
void functionKeyDialog(Editor& ed);
}  // namespace kob
