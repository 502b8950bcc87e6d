// Placeholder until the real terminal lands.
#include "console/terminal.h"

namespace kob {
std::unique_ptr<Platform> makeTerminalPlatform(const TerminalOptions&) { return nullptr; }
}  // namespace kob
