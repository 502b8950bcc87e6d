// Opening files without surprises: only regular files are used, an open never blocks on a pipe
// or a device, the editor's fixed names are never written through a symbolic link, and whole
// files are replaced by a rename so that none is ever left half written.
#pragma once
#include <cerrno>
#include <filesystem>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace kob {

// errno-style result for a name that holds something other than a regular file.
inline constexpr int kNotRegular = ENODEV;

// Opens p with the given open flags. The open itself does not block (O_NONBLOCK, cleared again
// once the file is known) and only a regular file is kept. noFollow refuses a symbolic link as
// the last part of the name. Returns the descriptor, or -1 with err set: ENOENT for a missing
// file, kNotRegular for a folder, pipe or device, ELOOP for a refused link, else the errno.
int openRegular(const std::filesystem::path& p, int flags, int& err, bool noFollow = false, int mode = 0644);
// Opens for reading and closes again: 0 when it opens as a regular file, else the err of
// openRegular.
int regularFileOpens(const std::filesystem::path& p);

// Whether the two names lead to one existing file (the same file on disk, whatever its names);
// false when either is missing or cannot be looked at.
bool sameFileOnDisk(const std::filesystem::path& a, const std::filesystem::path& b);

// Writes all bytes to fd, going on after short writes. False when a write failed; written, when
// given, tells how many bytes went in.
bool writeAll(int fd, std::string_view bytes, size_t* written = nullptr);

// Why replaceFile replaced nothing: what stands at the name, or the error of the failed step.
struct ReplaceFault {
  enum class Kind { None, Link, Folder, NotRegular, Failed };
  Kind kind = Kind::None;
  int err = 0;  // the errno, for Failed
};
// The fault in a few words for a message ("it is a folder", "Permission denied").
std::string describeFault(const ReplaceFault& fault);

// Replaces p as a whole: the bytes go to a temporary name in the same folder, which is then
// renamed over p. A name that holds anything but a regular file (a link, a folder, a pipe) is
// refused and left as it is. False when nothing was replaced; fault, when given, tells why.
bool replaceFile(const std::filesystem::path& p, std::string_view bytes, ReplaceFault* fault = nullptr);

// Writes p with bytes, keeping its inode where that is safe: an existing regular file that is
// no link and has no second name is written in place from its start and cut to the new length
// (no rename, no new inode for the file system to create and flush). Any other name (missing,
// a link, a hard-linked file) goes through replaceFile. False when nothing or not all was written;
// fault, when given, tells why.
bool rewriteFile(const std::filesystem::path& p, std::string_view bytes, ReplaceFault* fault = nullptr);

// A regular file open for writing. A write-through file sends every write straight to the file
// (an export target: nothing waits in memory); otherwise bytes are gathered and written 64 KiB at
// a time (a copy). After the first failure the rest is skipped and close() reports it.
class OutFile {
 public:
  explicit OutFile(bool writeThrough = false);
  ~OutFile() { close(); }
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // O_WRONLY | O_CREAT | flags through openRegular; False when it did not open.
  bool open(const std::filesystem::path& p, int flags, bool noFollow = false);
  // An already open descriptor (a nameless scratch file); the OutFile closes it.
  void adopt(int fd);
  void write(std::string_view bytes);
  bool ok() const { return ok_; }
  // False when any write, or the close itself, failed.
  bool close();

 private:
  static constexpr size_t kFlushAt = 64 * 1024;
  void flush();
  bool writeThrough_;
  int fd_ = -1;
  bool ok_ = false;
  std::string buf_;
};

// A regular file open for reading, as a stream read in fixed-size chunks.
class InFile : private std::streambuf {
 public:
  static constexpr size_t kChunk = 64 * 1024;
  InFile();
  ~InFile() override;
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;

  // False when the file is missing or no regular file; err as openRegular gives it.
  bool open(const std::filesystem::path& p, int& err);
  bool open(const std::filesystem::path& p) {
    int err = 0;
    return open(p, err);
  }
  void close();
  bool isOpen() const { return fd_ >= 0; }
  std::istream& stream() { return stream_; }
  // A read failed (the stream also has badbit set when read through it).
  bool readFailed() const { return readFailed_; }

 private:
  int underflow() override;
  int fd_ = -1;
  bool readFailed_ = false;
  std::unique_ptr<char[]> buf_;
  std::istream stream_;
};

}  // namespace kob
