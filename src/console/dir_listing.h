// Our own "Dir *.Buf": a DOS-style listing of the *.Buf files of the work folder, drawn on the
// text screen at the cursor. The platforms' shells run it; no command line is handed to a
// system shell for it.
#pragma once
#include <filesystem>
#include <string_view>

namespace kob {
class TextScreen;

// Whether a command line is the listing: it begins with "dir" in any letter case.
bool isDirCommand(std::string_view commandLine);
// The listing of folder's *.Buf files, written on screen in its current colours.
void listBufferFiles(TextScreen& screen, const std::filesystem::path& folder);
}  // namespace kob
