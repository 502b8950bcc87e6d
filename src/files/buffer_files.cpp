// Not built yet: the file checks do nothing.
#include "files/buffer_files.h"

namespace kob {
std::string bufferFileName(char digit) { return std::string("Logo") + digit + ".Buf"; }
int checkFile(Editor&, std::string_view) { return 3; }
int canOpenFile(Editor&, std::string_view) { return 0; }
void emptyBufferFile(Editor&, std::string_view) {}
void systemFileCheck(Editor&) {}
}  // namespace kob
