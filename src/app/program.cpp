#include "app/program.h"

#include <cstring>

#include "app/editor_command.h"
#include "app/export_command.h"
#include "app/play_command.h"

namespace kob {

namespace {

// A command word after the program's name, and what runs it (its argv[0] is the word).
struct Subcommand {
  const char* name;
  int (*run)(int argc, char** argv);
};
constexpr Subcommand kSubcommands[] = {{"export", runExportCommand}, {"play", runPlayCommand}};

}  // namespace

int runProgram(int argc, char** argv) {
  if (argc > 1)
    for (const Subcommand& c : kSubcommands)
      if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
  return runEditorCommand(argc, argv);
}

}  // namespace kob
