// DOS-style file names on a case-sensitive file system.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace kob {

// Trailing blanks are not part of a name.
std::string trimTrailingBlanks(std::string_view name);
// True for the console device names ("con", "CON", ...), which are no file.
bool isConsoleName(std::string_view name);
// Resolve a name against a folder: each part is matched without regard to letter case; an
// existing file is reached whatever the spelling, a missing one keeps the spelling given.
std::filesystem::path resolveDosName(const std::filesystem::path& folder, std::string_view name);

}  // namespace kob
