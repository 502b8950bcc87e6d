#include "files/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

namespace kob {

namespace {

std::string inQuotes(const std::string& s) { return "'" + s + "'"; }

// The temporary file a signal must remove, kept where the handler can reach it without
// allocating; empty while there is none.
char gPendingTmp[PATH_MAX + 1];
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gOldActions[3];
bool gHandlersSet = false;

extern "C" void removeTmpAndStop(int sig) {
  if (gPendingTmp[0]) ::unlink(gPendingTmp);
  gPendingTmp[0] = '\0';
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kStopSignals) sigaddset(&set, s);
  return set;
}

// Called with the stop signals blocked, so that none comes between the file's making and its
// name being known to the handler.
void watchSignals(const std::string& tmp) {
  if (tmp.size() > PATH_MAX) return;
  std::memcpy(gPendingTmp, tmp.c_str(), tmp.size() + 1);
  if (gHandlersSet) return;
  struct sigaction sa {};
  sa.sa_handler = removeTmpAndStop;
  sa.sa_mask = stopSignals();
  for (size_t i = 0; i < 3; ++i) ::sigaction(kStopSignals[i], &sa, &gOldActions[i]);
  gHandlersSet = true;
}

void unwatchSignals() {
  gPendingTmp[0] = '\0';
  if (!gHandlersSet) return;
  for (size_t i = 0; i < 3; ++i) ::sigaction(kStopSignals[i], &gOldActions[i], nullptr);
  gHandlersSet = false;
}

// Where a symbolic link finally points (a missing target included), or the path itself.
std::string linkTarget(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p(path);
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(p, ec); ++hops) {
    const std::filesystem::path to = std::filesystem::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

}  // namespace

OutputFile::~OutputFile() {
  if (!tmp_.empty()) {
    file_.close();
    ::unlink(tmp_.c_str());
    unwatchSignals();
  }
}

bool OutputFile::open(const OutputRequest& req, std::string& error) {
  if (req.path == "-") {
    stdout_ = true;
    return true;
  }
  struct stat in {}, out {};
  const bool haveIn = ::stat(req.input.c_str(), &in) == 0;
  const bool exists = ::stat(req.path.c_str(), &out) == 0;  // through links
  if (exists && haveIn && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
    error = inQuotes(req.path) + " is the input file itself: give another -o OUT";
    return false;
  }
  if (exists && S_ISDIR(out.st_mode)) {
    error = inQuotes(req.path) + ": is a folder";
    return false;
  }
  if (exists && !req.named && !req.force) {
    error = inQuotes(req.path) + " exists: give -o " + req.path + " to replace it, or --force (-f)";
    return false;
  }
  if (exists && !S_ISREG(out.st_mode)) {
    // A FIFO, a device, a terminal: the user named it to be written into, never replaced.
    if (!req.named) {
      error = inQuotes(req.path) + " exists and is not a regular file: name it with -o to write into it";
      return false;
    }
    direct_ = true;
    target_ = req.path;
    file_.open(target_, std::ios::binary | std::ios::out);
    if (!file_) {
      error = inQuotes(req.path) + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  // A link's target is what gets replaced; the temporary file goes beside it, so that the
  // rename stays within one file system.
  target_ = linkTarget(req.path);
  const size_t slash = target_.rfind('/');
  const size_t cut = slash == std::string::npos ? 0 : slash + 1;
  std::string tmpl;
  tmpl.append(target_, 0, cut);
  tmpl.push_back('.');
  tmpl.append(target_, cut, std::string::npos);
  tmpl.append(".XXXXXX");
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const sigset_t stop = stopSignals();
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &stop, &old);
  const int fd = ::mkstemp(buf.data());
  const int made = errno;
  if (fd >= 0) {
    tmp_ = buf.data();
    watchSignals(tmp_);
  }
  ::sigprocmask(SIG_SETMASK, &old, nullptr);  // a signal that came meanwhile acts now
  if (fd < 0) {
    error = inQuotes(req.path) + ": " + std::strerror(made);
    return false;
  }
  ::close(fd);
  // A replaced file keeps its permissions; a new one gets the usual ones (mkstemp made it private).
  mode_t mode = 0;
  if (exists) {
    mode = out.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::chmod(tmp_.c_str(), mode);
  file_.open(tmp_, std::ios::binary | std::ios::trunc);
  if (!file_) {
    error = inQuotes(req.path) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::ostream& OutputFile::stream() { return stdout_ ? std::cout : static_cast<std::ostream&>(file_); }

bool OutputFile::commit(std::string& error) {
  if (stdout_) {
    std::cout.flush();
    if (!std::cout) error = "cannot write to standard output";
    return static_cast<bool>(std::cout);
  }
  file_.close();
  if (!file_) {
    error = inQuotes(target_) + ": cannot write (disk full?)";
    return false;
  }
  if (direct_) return true;
  if (::rename(tmp_.c_str(), target_.c_str()) != 0) {
    error = inQuotes(target_) + ": " + std::strerror(errno);
    return false;
  }
  tmp_.clear();
  unwatchSignals();
  return true;
}

}  // namespace kob
