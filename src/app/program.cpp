#include "app/program.h"

#include <cstring>
#include <string>

#include "app/editor_command.h"
#include "app/export_command.h"
#include "app/play_command.h"

namespace kob {

namespace {

// A command word after the program's name, its usage in the editor's --help, and what runs it
// (its argv[0] is the word).
struct Subcommand {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);
};
constexpr Subcommand kSubcommands[] = {
    {"play", "[--baud=N] [--loop] FILE...", runPlayCommand},
    {"export", "--to=utf8|html|png|gif|cast|big5 [OPTION]... FILE", runExportCommand},
};

}  // namespace

int runProgram(int argc, char** argv) {
  if (argc > 1)
    for (const Subcommand& c : kSubcommands)
      if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
  std::string usage;
  for (const Subcommand& c : kSubcommands) usage += std::string("       kobaltine ") + c.name + " " + c.usage + "\n";
  return runEditorCommand(argc, argv, usage);
}

}  // namespace kob
