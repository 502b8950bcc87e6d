// The TraceFile; the recording operations land with the trace recorder.
#include "ansi/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/editor.h"

namespace kob {

bool TraceFile::open(const std::filesystem::path& path, bool truncate) {
  close();
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
  fd_ = ::open(path.c_str(), flags, 0644);
  path_ = path;
  return fd_ >= 0;
}

void TraceFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TraceFile::write(std::string_view bytes) {
  if (fd_ < 0) {
    failed_ = true;
    return false;
  }
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

void appendRecord(Editor&) {}
void traceModeDialog(Editor&) {}
bool chooseTraceBuffer(Editor&) { return false; }
void recordTypedByte(Editor&, uint8_t) {}
void pageDownTrace(Editor& ed) { ed.con.soundCue(1); }
void recordMoveStep(Editor&) {}
void markPosition(Editor&) {}
void closeTraceFile(Editor& ed) { ed.trace.close(); }
void reopenTraceFile(Editor&) {}

}  // namespace kob
