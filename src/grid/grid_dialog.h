// The grid style choice (Alt-S).
#pragma once
#include "console/popups.h"
#include "grid/grid.h"

namespace kob {

// Shows the six styles and makes the one chosen the current style.
void gridStyleDialog(Prompt p, GridStyles grid);

}  // namespace kob
