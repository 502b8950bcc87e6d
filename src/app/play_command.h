// `kobaltine play [--baud=N] [--loop] FILE...`: ANSI files played in the terminal.
#pragma once

namespace kob {

// argv[0] is "play". Exit status: 0 done, 1 no terminal or a file failed, 2 a usage error.
int runPlayCommand(int argc, char** argv);

}  // namespace kob
