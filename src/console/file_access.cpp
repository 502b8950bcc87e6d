/*
 * Opens, writes, replaces and reads files through descriptors, keeping only those that prove to be
 * regular files. OutFile, InFile and the in-place rewrite share one open routine and one rule for
 * naming a fault. Whole files are written either in place or through a temporary file and a
 * rename, the choice resting on what stands at the name. OutFile remembers its first failure until
 * close reports it; InFile feeds a standard stream chunk by chunk.
 */
#include "console/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kob {

namespace {

// The open of openRegular, the descriptor still non-blocking.
int openRegularNonBlocking(const std::filesystem::path& p, int flags, int& err, bool noFollow, int mode) {
  err = 0;
  // Without O_NONBLOCK, opening a pipe that has no partner would wait here, before its type could
  // be checked.
  const int fd = ::open(p.c_str(), flags | O_NONBLOCK | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0),
                        static_cast<mode_t>(mode));
  if (fd < 0) {
    err = errno == 0 ? EIO : errno;
    // A pipe opened for writing with no reader, a folder opened for writing: no regular file.
    if (err == ENXIO || err == EISDIR) err = kNotRegular;
    return -1;
  }
  struct stat sb {};
  // The check looks at the open descriptor and not at the name, so it holds for the very file that
  // will be used, even if the name changes meanwhile.
  if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    ::close(fd);
    err = kNotRegular;
    return -1;
  }
  return fd;
}

}  // namespace

int openRegular(const std::filesystem::path& p, int flags, int& err, bool noFollow, int mode) {
  const int fd = openRegularNonBlocking(p, flags, err, noFollow, mode);
  if (fd < 0) return -1;
  const int fl = ::fcntl(fd, F_GETFL);
  // Only the non-blocking bit is taken out; the other status flags, such as O_APPEND, stay as
  // opened.
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

int regularFileOpens(const std::filesystem::path& p) {
  int err = 0;
  const int fd = openRegularNonBlocking(p, O_RDONLY, err, false, 0);
  if (fd >= 0) ::close(fd);
  return err;
}

bool sameFileOnDisk(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

bool writeAll(int fd, std::string_view bytes, size_t* written) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal that came before any byte was written is no failure, so the same stretch is tried
    // again. A result of 0 ends the loop below, which would otherwise spin without progress.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (written) *written = done;
  return done == bytes.size();
}

OutFile::OutFile(bool writeThrough) : writeThrough_(writeThrough) {
  if (!writeThrough_) buf_.reserve(kFlushAt);
}

bool OutFile::open(const std::filesystem::path& p, int flags, bool noFollow) {
  int err = 0;
  fd_ = openRegular(p, O_WRONLY | O_CREAT | flags, err, noFollow);
  ok_ = fd_ >= 0;
  return ok_;
}

void OutFile::adopt(int fd) {
  fd_ = fd;
  ok_ = fd >= 0;
}

void OutFile::write(std::string_view bytes) {
  if (writeThrough_) {
    if (ok_ && !bytes.empty() && !writeAll(fd_, bytes)) ok_ = false;
    return;
  }
  buf_ += bytes;
  // The limit is tested after the append, so a flush can carry more than 64 KiB: 60 KiB waiting
  // plus 10 KiB new goes out as 70 KiB.
  if (buf_.size() >= kFlushAt) flush();
}

void OutFile::flush() {
  if (ok_ && !buf_.empty() && !writeAll(fd_, buf_)) ok_ = false;
  // Cleared after a failure too, so a long run of writes to a failed file does not pile up in
  // memory.
  buf_.clear();
}

bool OutFile::close() {
  if (fd_ >= 0) {
    // Gathered bytes reach the file only now, so ok() can still be true before a close that fails.
    // A second close, as from the destructor, skips this block and gives the same result.
    flush();
    if (::close(fd_) != 0) ok_ = false;
    fd_ = -1;
  }
  return ok_;
}

std::string describeFault(const ReplaceFault& fault) {
  switch (fault.kind) {
    case ReplaceFault::Kind::None:
      return "";
    case ReplaceFault::Kind::Link:
      return "it is a symbolic link";
    case ReplaceFault::Kind::Folder:
      return "it is a folder";
    case ReplaceFault::Kind::NotRegular:
      return "it is not a regular file";
    case ReplaceFault::Kind::Failed:
      break;
  }
  return std::strerror(fault.err);
}

bool replaceFile(const std::filesystem::path& p, std::string_view bytes, ReplaceFault* fault) {
  ReplaceFault local;
  ReplaceFault& f = fault ? *fault : local;
  f = ReplaceFault{};
  struct stat sb {};
  if (::lstat(p.c_str(), &sb) == 0 && !S_ISREG(sb.st_mode)) {
    f.kind = S_ISLNK(sb.st_mode)   ? ReplaceFault::Kind::Link
             : S_ISDIR(sb.st_mode) ? ReplaceFault::Kind::Folder
                                   : ReplaceFault::Kind::NotRegular;
    return false;
  }
  auto failed = [&f] {
    // The first fault is kept, so a later failing close does not hide the write error behind it.
    // errno must be read before another call changes it.
    if (f.kind == ReplaceFault::Kind::None) f = {ReplaceFault::Kind::Failed, errno == 0 ? EIO : errno};
    return false;
  };
  // The temporary file sits beside its target because a rename cannot cross file systems. For
  // "a.buf" and process 812 it is ".a.buf.812.tmp".
  const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  std::string name = ".";
  name.append(p.filename().string()).append(".").append(std::to_string(::getpid())).append(".tmp");
  const std::filesystem::path tmp = folder / name;
  ::unlink(tmp.c_str());  // a leftover of an earlier run with the same process number
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return failed();
  bool ok = writeAll(fd, bytes) || failed();
  if (::close(fd) != 0) ok = failed();
  // The rename comes last, after a good write and close, so until then the name still leads to the
  // old content.
  if (ok && ::rename(tmp.c_str(), p.c_str()) != 0) ok = failed();
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool rewriteFile(const std::filesystem::path& p, std::string_view bytes, ReplaceFault* fault) {
  struct stat sb {};
  // With a second hard link, writing in place would change the content under both names;
  // replaceFile gives this name a new file and leaves the other as it was. A symbolic link goes
  // there too and is refused.
  if (::lstat(p.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_nlink != 1) return replaceFile(p, bytes, fault);
  ReplaceFault local;
  ReplaceFault& f = fault ? *fault : local;
  f = ReplaceFault{};
  int err = 0;
  // Opened without O_TRUNC, so the old content is still whole if the identity check below fails.
  const int fd = openRegular(p, O_WRONLY, err, true);
  if (fd < 0) {
    f.kind = err == kNotRegular ? ReplaceFault::Kind::NotRegular
             : err == ELOOP     ? ReplaceFault::Kind::Link
                                : ReplaceFault::Kind::Failed;
    f.err = err;
    return false;
  }
  struct stat opened {};
  // The name must still be the file looked at: no other file swapped in between.
  bool ok = ::fstat(fd, &opened) == 0 && opened.st_ino == sb.st_ino && opened.st_dev == sb.st_dev;
  if (!ok) f = {ReplaceFault::Kind::NotRegular, 0};
  // Cutting comes after writing: 10 bytes written over a file of 25 leave 15 old ones, which
  // ftruncate removes. A failure part way leaves the file partly overwritten.
  ok = ok && writeAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  if (!ok && f.kind == ReplaceFault::Kind::None) f = {ReplaceFault::Kind::Failed, errno == 0 ? EIO : errno};
  if (::close(fd) != 0 && ok) {
    ok = false;
    f = {ReplaceFault::Kind::Failed, errno};
  }
  return ok;
}

InFile::InFile() : buf_(new char[kChunk]), stream_(this) {}

InFile::~InFile() { close(); }

bool InFile::open(const std::filesystem::path& p, int& err) {
  close();
  fd_ = openRegular(p, O_RDONLY, err);
  return fd_ >= 0;
}

void InFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  readFailed_ = false;
  setg(nullptr, nullptr, nullptr);
  // Clears end-of-file and error marks from the last file; otherwise reads after the next open
  // would fail at once.
  stream_.clear();
}

int InFile::underflow() {
  // The conversion keeps a byte of 0xFF apart from end of file: it comes back as 255, not as -1.
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (fd_ < 0) return traits_type::eof();
  for (;;) {
    const ssize_t n = ::read(fd_, buf_.get(), kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      readFailed_ = true;
      // Returning end of file alone would make a failed read look like a short file; badbit and
      // readFailed_ tell the two apart.
      stream_.setstate(std::ios::badbit);
      return traits_type::eof();
    }
    if (n == 0) return traits_type::eof();
    setg(buf_.get(), buf_.get(), buf_.get() + n);
    return traits_type::to_int_type(*gptr());
  }
}

}  // namespace kob
