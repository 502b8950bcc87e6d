// `kobaltine play [--baud=N] [--loop] FILE...`: ANSI files played in the terminal.
#pragma once
#include <vector>

#include "app/command_line.h"
#include "console/pacer.h"
#include "console/terminal.h"
#include "files/art_file.h"

namespace kob {

struct PlayOptions {
  int baud = DefaultLineSpeed;
  bool loop = false;
  bool help = false;
  TerminalOptions terminal;
  ArtChoice choice;
};
// The options of play, in the order --help tells them, writing into options.
std::vector<OptionRow> playOptionRows(PlayOptions& options);

// argv[0] is "play". Exit status: 0 done, 1 no terminal or a file failed, 2 a usage error.
int runPlayCommand(int argc, char** argv);

}  // namespace kob
