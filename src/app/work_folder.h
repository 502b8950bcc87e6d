// `kobaltine --init`: a ready work folder.
#pragma once
#include <filesystem>
#include <string>

namespace kob {
// Writes an empty "Active.Cfg" and a "Special.Tab" of Big5 symbols into folder, never
// overwriting an existing file. Returns a report line per file; false when a write failed.
bool initWorkFolder(const std::filesystem::path& folder, std::string& report);
// The symbol picture written as "Special.Tab" (Big5, CR LF line ends).
std::string defaultSymbolTable();
}  // namespace kob
