// Playing ANSI files through the console channel, at once (a macro stamp, a played file) or at
// the line speed (a buffer's replay), and copying files line by line.
#include "macros/playback.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <istream>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "ansi/trace.h"
#include "console/big5.h"
#include "console/console.h"
#include "console/pacer.h"
#include "console/dos_names.h"
#include "console/file_access.h"
#include "files/text_lines.h"

namespace kob {

namespace {

constexpr const char* kTempName = "@temp@.@@@";

bool isDirectory(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

// Open a file for reading: only a regular file is read, and a pipe or device never blocks.
bool openForReading(InFile& in, const std::filesystem::path& p) { return in.open(p); }

// Two resolved names reach one file: the same file on disk when both exist, else the same
// path without regard to letter case.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ea, eb;
  if (std::filesystem::exists(a, ea) && std::filesystem::exists(b, eb)) return sameFileOnDisk(a, b);
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The editor's own intermediate files, never written through a symbolic link.
bool isFixedName(std::string_view name) {
  const std::string n = trimTrailingBlanks(name);
  return strcasecmp(n.c_str(), kTempName) == 0 || strcasecmp(n.c_str(), "Copys.Buf") == 0;
}

// Every line of in written to out, each followed by CR LF, chunk by chunk. False on a read or
// write error.
bool copyStream(std::istream& in, OutFile& out) {
  const bool read = readLinePieces(
      in, [&](std::string_view piece) { out.write(piece); }, [&] { out.write("\r\n"); });
  return read && out.close();
}

// A stream's first bytes only, read through in pieces.
class FirstBytes : public std::streambuf {
 public:
  FirstBytes(std::istream& in, uint64_t limit) : in_(in), left_(limit) {}

 private:
  int_type underflow() override {
    if (left_ == 0) return traits_type::eof();
    in_.read(buf_, static_cast<std::streamsize>(std::min<uint64_t>(left_, sizeof buf_)));
    const auto got = static_cast<size_t>(in_.gcount());
    if (got == 0) return traits_type::eof();
    left_ -= got;
    setg(buf_, buf_, buf_ + got);
    return traits_type::to_int_type(buf_[0]);
  }
  std::istream& in_;
  uint64_t left_;
  char buf_[4096];
};

// The lines of an open file (its first limit bytes) sent through the console channel, their line
// ends dropped. With traced set they went into the TraceFile too, and the replay follows them.
void sendLines(Recorder rec, InFile& in, bool traced = false, uint64_t limit = UINT64_MAX) {
  rec.con.openConsole();
  FirstBytes first(in.stream(), limit);
  std::istream limited(&first);
  readLinePieces(
      limit == UINT64_MAX ? in.stream() : limited,
      [&](std::string_view piece) {
        rec.con.consoleWrite(piece);
        if (traced) rec.trace.followPlayedText(piece);
      },
      [] {});
  rec.con.closeConsole();
  if (traced) rec.trace.endPlayedText();
}

// The first bytes of a file, as many as an attribute code and the moves before it need; "" when
// it cannot be read.
std::string fileStart(const std::filesystem::path& p) {
  std::string start(256, '\0');
  InFile in;
  if (!openForReading(in, p)) return {};
  in.stream().read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<size_t>(std::max<std::streamsize>(in.stream().gcount(), 0)));
  return start;
}

}  // namespace

RowCells speedOverlay(int bitsPerSecond) {
  RowCells row;
  const uint8_t attr = TextScreen::attributeOf(2, 0);
  for (size_t i = 0; i < row.size(); i += 2) {
    row[i] = ' ';
    row[i + 1] = attr;
  }
  const std::string text = B5("播放速度: ") +
                           (bitsPerSecond == 0 ? B5("不限") : std::to_string(bitsPerSecond) + " bps") +
                           B5("   (+ 加快, - 減慢)");
  for (size_t i = 0; i < text.size() && 2 * i < row.size(); ++i) row[2 * i] = static_cast<uint8_t>(text[i]);
  return row;
}

void playPaced(Console& con, Platform& plat, InFile& in, int& lineSpeed) {
  SpeedNotice notice;
  notice.show(lineSpeed, plat.nowMicros());
  Pacer::Port port;
  port.now = [&plat] { return plat.nowMicros(); };
  port.sleepUntil = [&plat](int64_t deadline) { return plat.waitInputUntil(deadline); };
  port.present = [&] { con.presentNow(notice.at(plat.nowMicros())); };
  port.input = [&](Pacer& pacer) {
    Key k;
    while (!pacer.finished() && plat.pollKey(k)) {
      if (k == Key::byte('+') || k == Key::byte('-')) {
        pacer.setSpeed(k.b0 == '+' ? fasterLineSpeed(pacer.speed()) : slowerLineSpeed(pacer.speed()));
        notice.show(pacer.speed(), plat.nowMicros());
      } else if (k.isKeyOrClick()) {
        pacer.finish();  // any key or a click; the wheel, a release and paste markers do nothing
      }
    }
  };
  Pacer pacer(con.ansi(), std::move(port), lineSpeed);
  con.openConsole();
  readLinePieces(in.stream(), [&](std::string_view piece) { pacer.send(piece); }, [] {});
  pacer.end();
  con.closeConsole();
  lineSpeed = pacer.speed();
}

namespace {

// A scratch file without a name in the work folder; -1 when none can be made.
int scratchFile(Platform& platform) {
  std::string tmpl = (platform.workFolder() / ".kobaltine-copy-XXXXXX").string();
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(tmpl.c_str());
  return fd;
}

}  // namespace

int copyLines(Recorder rec, std::string& source, const std::string& destination, const std::string& mode) {
  rec.trace.file().close();
  // The console device is no file to copy from or to.
  if (isConsoleName(source) || isConsoleName(destination)) return 1;
  std::filesystem::path src = rec.platform.resolveName(source);
  const std::filesystem::path dst = rec.platform.resolveName(destination);

  // A file copied onto itself goes through the temporary copy. When the source is that
  // temporary file itself, its lines go through a nameless scratch file first, so that they
  // survive it being rewritten.
  int scratch = -1;
  if (sameFile(src, dst)) {
    const std::filesystem::path tmp = rec.platform.resolveName(kTempName);
    InFile in;
    if (!openForReading(in, src)) return 1;
    OutFile out;
    if (sameFile(src, tmp)) {
      scratch = scratchFile(rec.platform);
      if (scratch < 0) return 1;
      out.adopt(::dup(scratch));
    } else if (!out.open(tmp, O_TRUNC, true)) {
      return 1;
    }
    if (!copyStream(in.stream(), out)) {
      if (scratch >= 0) ::close(scratch);
      return 1;
    }
    source = kTempName;
    src = tmp;
  }

  // The destination is opened before the source.
  const bool append = mode == "A" || mode == "a";
  OutFile out;
  if (isDirectory(dst) || !out.open(dst, append ? O_APPEND : O_TRUNC, isFixedName(destination))) {
    if (scratch >= 0) ::close(scratch);
    return 1;
  }
  if (scratch >= 0) {
    // The scratch copy already has its CR LF line ends: its bytes go over as they are.
    ::lseek(scratch, 0, SEEK_SET);
    std::array<char, 64 * 1024> chunk;
    ssize_t n;
    bool readOk = true;
    while ((n = ::read(scratch, chunk.data(), chunk.size())) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        readOk = false;
        break;
      }
      out.write(std::string_view(chunk.data(), static_cast<size_t>(n)));
    }
    ::close(scratch);
    return out.close() && readOk ? 0 : 1;
  }
  InFile in;
  if (!openForReading(in, src)) return 1;
  return copyStream(in.stream(), out) ? 0 : 1;
}

void playFile(Player p) {
  std::string& name = p.playFileName;
  if (name.empty()) return;
  const Recorder rec = p.rec;
  const bool tracing = rec.trace.traced();
  // While tracing, a line end and the cursor's absolute position go first; with the TraceFile
  // closed (the file menu keeps it so) nothing is recorded or drawn.
  const bool recorded = tracing && rec.trace.file().isOpen() && rec.trace.file().write("\r\n");
  if (recorded) {
    markPosition(rec);
    rec.trace.carryChannelAttribute(fileStart(rec.platform.resolveName(name)));
  }
  // The TraceFile is closed while the file is copied into it and played, and open again at the
  // end (when a trace buffer is chosen), as is one found closed. One that is open and takes no
  // copy stays open as it is.
  std::optional<PausedTrace> paused;
  if (recorded || !rec.trace.file().isOpen()) paused.emplace(rec.trace);
  bool copied = false;
  if (recorded) {
    // The played file's lines go into the trace buffer; name may become the temporary copy
    // when the file is the trace buffer itself.
    copied = copyLines(rec, name, rec.st.traceFileName, "A") == 0;
    if (!copied) rec.con.soundCue(1);
  }
  bool ok = !tracing || recorded;
  if (ok) {
    InFile in;
    ok = !isConsoleName(name) && openForReading(in, rec.platform.resolveName(name));
    if (ok) {
      sendLines(rec, in, copied, p.drawnBytes);
      ok = !in.readFailed();
      rec.con.presentNow();  // drawn at once, shown as one frame
    }
  }
  if (!ok) rec.con.soundCue(1);
  if (copied) {
    // The buffer was closed only while the editor itself appended the copy: what playback holds
    // after it stays known when the buffer is open again.
    const TraceReplay::State after = rec.trace.replay().state();
    paused.reset();
    rec.trace.replay().restore(after);
  }
}

}  // namespace kob
