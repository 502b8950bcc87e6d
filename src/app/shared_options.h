// The options that more than one command takes, each parsed by one row; the help lines are the
// command's own.
#pragma once
#include <string>

#include "app/command_line.h"
#include "console/terminal.h"
#include "files/art_kind.h"

namespace kob {

// --baud=N: a step of the line speeds' table.
OptionRow lineSpeedOption(int& bitsPerSecond, std::string help);
// --ambiwidth=single|double.
OptionRow ambiWidthOption(AmbiWidth& width, std::string help);
// --no-mouse: the mouse left to the terminal.
OptionRow noMouseOption(TerminalOptions& terminal, std::string help);
// --layout=screen|canvas.
OptionRow layoutOption(ArtChoice& choice, std::string help);

}  // namespace kob
