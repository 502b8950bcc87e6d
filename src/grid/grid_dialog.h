// The grid style choice (Alt-S).
#pragma once

namespace kob {

struct Editor;

// Shows the six styles and makes the one chosen the current style.
void gridStyleDialog(Editor& ed);

}  // namespace kob
