// The program's command line: `kobaltine [OPTION]...` starts the editor, `kobaltine play ...`
// and `kobaltine export ...` run those commands. src/main.cpp hands its arguments here.
#pragma once

namespace kob {

// The exit status of the command that argv names.
int runProgram(int argc, char** argv);

}  // namespace kob
