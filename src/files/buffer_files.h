// The nine buffer files and the small file checks.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "ansi/trace.h"

namespace kob {

class Platform;

// What the file checks use: the platform, which resolves names, and the TraceFile, which the
// editor holds open itself. Made by ed.fileNames(), or from a recorder's handle.
struct FileNames {
  FileNames(Platform& p, const TraceFile& t) : platform(p), trace(t) {}
  explicit FileNames(const Recorder& rec) : platform(rec.platform), trace(rec.trace.file()) {}
  Platform& platform;
  const TraceFile& trace;
};

// "Logo" + digit + ".Buf"; the digit text may be what an answer field gave (empty, a blank).
std::string bufferFileName(std::string_view digit);
inline std::string bufferFileName(char digit) { return bufferFileName(std::string_view(&digit, 1)); }
// Whether p is the TraceFile the editor holds open.
bool isOpenTraceFile(const TraceFile& trace, const std::filesystem::path& p);
// What a name leads to, as the file menu's answers tell them apart (numbered 0 to 3 there).
enum class FileCheck { Opens = 0, Missing = 1, BadName = 2, Other = 3 };
FileCheck checkFile(FileNames files, std::string_view name);
bool canOpenFile(FileNames files, std::string_view name);  // true: it opens for reading
// Empties the buffer; the open TraceFile is refused with cue 1, a missing folder runs the check.
void emptyBufferFile(Recorder rec, std::string_view digit);
// The nine buffers created where missing, with the notice and the trace paused meanwhile.
// flashMs > 0 keeps the notice up for that long, so it shows on the terminal (after the shell).
void systemFileCheck(Recorder rec, int flashMs = 0);

}  // namespace kob
