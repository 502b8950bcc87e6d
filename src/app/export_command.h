// The command lines `kobaltine export ...`: a picture or an animation of an ANSI file written
// in another format, through a temporary file renamed into place.
#pragma once
#include <cstdio>

namespace kob {

// argv[0] is "export". Exit status: 0 done, 1 a file failed, 2 a usage error.
int runExportCommand(int argc, char** argv);
void exportUsage(FILE* out);

}  // namespace kob
