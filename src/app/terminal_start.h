// The one place the program takes the real terminal, for the editor and for `play`.
#pragma once
#include <memory>
#include <string>

#include "console/platform.h"
#include "console/terminal.h"

namespace kob {

// The terminal, after TERM is checked; a non-empty NO_COLOR asks for the monochrome look unless
// colour was asked for. Null with fault set (a line for "kobaltine: ...") when there is none:
// who names the command in the message ("play " or "").
std::unique_ptr<Platform> startTerminal(TerminalOptions options, bool colourAsked, const char* who, std::string& fault);

}  // namespace kob
