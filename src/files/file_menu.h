// The file menu (Alt-F) and its buffer operations.
#pragma once

namespace kob {
struct Editor;
void fileMenu(Editor& ed);
}  // namespace kob
