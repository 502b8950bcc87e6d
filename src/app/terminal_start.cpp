#include "app/terminal_start.h"

#include <cstdlib>

#include "console/term_check.h"

namespace kob {

std::unique_ptr<Platform> startTerminal(TerminalOptions options, bool colourAsked, const char* who, std::string& fault) {
  fault = terminalUnfitReason(std::getenv("TERM"));
  if (!fault.empty()) return nullptr;
  // NO_COLOR asks for the monochrome look; an option asking for colour wins over it.
  if (const char* noColour = std::getenv("NO_COLOR"); noColour && *noColour && !colourAsked) options.mono = true;
  auto platform = makeTerminalPlatform(options);
  if (!platform) fault = std::string(who) + "needs a terminal (standard input and output must be a tty)";
  return platform;
}

}  // namespace kob
