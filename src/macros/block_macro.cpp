// Not built yet: Alt-D does nothing.
#include "macros/block_macro.h"
namespace kob {
void blockToMacro(Editor&) {}
}  // namespace kob
