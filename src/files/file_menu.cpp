// Not built yet: the file menu does nothing.
#include "files/file_menu.h"

namespace kob {
void fileMenu(Editor&) {}
}  // namespace kob
