// The editor's own command line (`kobaltine [OPTION]...`): what it asks for, read through the
// option table, and the run it starts (the editor, --init, --help or --version).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "console/pacer.h"
#include "console/terminal.h"

namespace kob {

struct EditorOptions {
  enum class Action { Edit, Help, Version, Init };
  Action action = Action::Edit;
  TerminalOptions terminal;
  bool blank = false;
  bool colour = false;
  int lineSpeed = DefaultLineSpeed;
};

// The editor's options, in the order --help tells them, writing into options.
std::vector<OptionRow> editorOptionRows(EditorOptions& options);

// argv[0] is the program's name. "" when the line is good, else the usage fault. NO_COLOR is not
// looked at here.
std::string parseEditorOptions(int argc, char* const* argv, EditorOptions& options);
// The editor's --help; commands are the usage lines of the command words, "       kobaltine
// play ...\n" and so on.
void editorUsage(FILE* out, const std::string& commands);

// argv[0] is the program's name; commands as for editorUsage. The exit status: 0 done, 1 a
// failure, 2 a usage error, or the editor's own.
int runEditorCommand(int argc, char** argv, const std::string& commands);

}  // namespace kob
