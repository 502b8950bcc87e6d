// The nine buffer files and the small file checks.
#pragma once
#include <string>
#include <string_view>

namespace kob {

struct Editor;

// "Logo" + digit + ".Buf"; the digit text may be what an answer field gave (empty, a blank).
std::string bufferFileName(std::string_view digit);
inline std::string bufferFileName(char digit) { return bufferFileName(std::string_view(&digit, 1)); }
int checkFile(Editor& ed, std::string_view name);      // 0 opens, 1 missing, 2 bad name, 3 other
int canOpenFile(Editor& ed, std::string_view name);    // 1 opens for reading, else 0
void emptyBufferFile(Editor& ed, std::string_view digit);
// flashMs > 0 keeps the notice up for that long, so it shows on the terminal (after the shell).
void systemFileCheck(Editor& ed, int flashMs = 0);

}  // namespace kob
