// The nine buffer files and the small file checks, on a POSIX file system.
#include "files/buffer_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "ansi/trace.h"
#include "console/big5.h"
#include "console/console.h"
#include "console/platform.h"
#include "console/popups.h"
#include "console/dos_names.h"
#include "console/file_access.h"

namespace kob {

namespace {

// Empty, blank, or holding a control byte (NUL included): no file can have this name.
bool unusableName(std::string_view name) {
  if (trimTrailingBlanks(name).empty()) return true;
  for (char ch : name)
    if (static_cast<unsigned char>(ch) < 32) return true;
  return false;
}

bool folderExists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p.parent_path().empty() ? "." : p.parent_path(), ec);
}

}  // namespace

bool isOpenTraceFile(const TraceFile& trace, const std::filesystem::path& p) {
  return trace.isOpen() && sameFileOnDisk(p, trace.path());
}

std::string bufferFileName(std::string_view digit) { return "Logo" + std::string(digit) + ".Buf"; }

FileCheck checkFile(FileNames files, std::string_view name) {
  if (unusableName(name)) return FileCheck::BadName;
  const std::filesystem::path p = files.platform.resolveName(name);
  if (isOpenTraceFile(files.trace, p)) return FileCheck::Opens;
  switch (regularFileOpens(p)) {
    case 0:
      return FileCheck::Opens;
    case ENOENT:
      return folderExists(p) ? FileCheck::Missing : FileCheck::Other;
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL:
      return FileCheck::BadName;
    default:
      return FileCheck::Other;  // a missing folder on the way (ENOTDIR), no permission, a directory, ...
  }
}

bool canOpenFile(FileNames files, std::string_view name) {
  if (unusableName(name)) return false;
  const std::filesystem::path p = files.platform.resolveName(name);
  return !isOpenTraceFile(files.trace, p) && regularFileOpens(p) == 0;
}

void emptyBufferFile(Recorder rec, std::string_view digit) {
  const std::string name = bufferFileName(digit);
  // A control byte (a NUL would cut the name short at "Logo") makes no buffer name: a bad
  // name is one of the failures that are ignored.
  if (unusableName(name)) return;
  const std::filesystem::path p = rec.platform.resolveName(name);
  if (isOpenTraceFile(rec.trace.file(), p)) {
    rec.con.soundCue(1);  // the TraceFile is not cut behind the recorder's back
    return;
  }
  // Only a regular file is emptied, never the target of a link.
  int err = 0;
  const int fd = openRegular(p, O_WRONLY | O_CREAT | O_TRUNC, err, true);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  if (err == ENOENT) systemFileCheck(rec);
}

void systemFileCheck(Recorder rec, int flashMs) {
  showMessage(rec.prompt(), B5(".......系統檔案查核......."));
  if (flashMs > 0) rec.con.pause(flashMs);
  PausedTrace paused(rec.trace);
  bool failed = false;
  for (char n = '1'; n <= '9'; ++n) {
    const std::string name = bufferFileName(n);
    if (canOpenFile(FileNames(rec), name) != 0) continue;
    // Create only what is missing: an existing file that cannot be read keeps its bytes.
    int fd = ::open(rec.platform.resolveName(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    0644);
    if (fd >= 0) {
      ::close(fd);
    } else {
      failed = true;
    }
  }
  paused.resume();
  restoreSlot(rec.prompt(), 2);
  // One refusal cue for the whole check: some buffer is still missing or unreadable.
  if (failed) rec.con.soundCue(1);
}

}  // namespace kob
