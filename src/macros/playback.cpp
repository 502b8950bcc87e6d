// Playing ANSI files through the console channel, copying files line by line, and the two
// views of a buffer: replayed (Alt-P) and as plain text (Alt-V).
#include "macros/playback.h"

#include <strings.h>

#include <filesystem>
#include <system_error>

#include "ansi/trace.h"
#include "console/big5.h"
#include "core/editor.h"
#include "files/buffer_files.h"
#include "files/dos_names.h"
#include "files/text_lines.h"

namespace kob {

namespace {

constexpr const char* kTempName = "@temp@.@@@";

bool isDirectory(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

// Open a file for reading; a directory is no file to read.
bool openForReading(std::ifstream& in, const std::filesystem::path& p) {
  in.close();
  in.clear();
  if (isDirectory(p)) return false;
  in.open(p, std::ios::binary);
  return in.is_open();
}

// Two resolved names reach one file: the same file on disk when both exist, else the same
// path without regard to letter case.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ea, eb, eq;
  if (std::filesystem::exists(a, ea) && std::filesystem::exists(b, eb)) {
    const bool same = std::filesystem::equivalent(a, b, eq);
    if (!eq) return same;
  }
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Every line of in, each followed by CR LF, appended to out. False on a read error.
bool collectLines(std::ifstream& in, std::string& out) {
  std::string line;
  while (readLine(in, line)) {
    out += line;
    out += "\r\n";
  }
  return !in.bad();
}

// Every line of in written to out, each followed by CR LF. False on a read or write error.
bool copyStream(std::ifstream& in, std::ofstream& out) {
  std::string line;
  while (readLine(in, line)) {
    line += "\r\n";
    if (!out.write(line.data(), static_cast<std::streamsize>(line.size()))) return false;
  }
  return !in.bad();
}

// The lines of an open file sent through the console channel, their line ends dropped.
void sendLines(Editor& ed, std::ifstream& in) {
  std::string line;
  ed.con.openConsole();
  while (readLine(in, line)) ed.con.consoleWrite(line);
  ed.con.closeConsole();
}

}  // namespace

int copyLines(Editor& ed, std::string& source, const std::string& destination, const std::string& mode) {
  closeTraceFile(ed);
  // The console device is no file to copy from or to.
  if (isConsoleName(source) || isConsoleName(destination)) return 1;
  std::filesystem::path src = ed.platform.resolveName(source);
  const std::filesystem::path dst = ed.platform.resolveName(destination);

  // A file copied onto itself goes through the temporary copy. The lines are held in memory
  // first, so that a source that is the temporary file itself survives being rewritten.
  std::string held;
  bool fromHeld = false;
  if (sameFile(src, dst)) {
    std::ifstream in;
    if (!openForReading(in, src) || !collectLines(in, held)) return 1;
    in.close();
    const std::filesystem::path tmp = ed.platform.resolveName(kTempName);
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(held.data(), static_cast<std::streamsize>(held.size()))) return 1;
    out.close();
    if (!out) return 1;
    source = kTempName;
    src = tmp;
    // Only when the destination is the temporary file itself does the copy still meet it.
    fromHeld = sameFile(src, dst);
  }

  // The destination is opened before the source.
  const bool append = mode == "A" || mode == "a";
  if (isDirectory(dst)) return 1;
  std::ofstream out(dst, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!out) return 1;
  if (fromHeld) {
    if (!out.write(held.data(), static_cast<std::streamsize>(held.size()))) return 1;
  } else {
    std::ifstream in;
    if (!openForReading(in, src) || !copyStream(in, out)) return 1;
  }
  out.close();
  return out ? 0 : 1;
}

void playFile(Editor& ed) {
  auto& st = ed.st;
  if (st.playFileName.empty()) return;
  bool ok = true;
  if (st.traceMode != 'N') {
    // A line end first; with the TraceFile closed nothing is recorded or drawn.
    ok = ed.trace.isOpen() && ed.trace.write("\r\n");
    if (ok) {
      markPosition(ed);
      closeTraceFile(ed);
      // The played file's lines go into the trace buffer; playFileName may become the
      // temporary copy when the file is the trace buffer itself.
      if (copyLines(ed, st.playFileName, st.traceFileName, "A") != 0) ed.con.soundCue(1);
    }
  }
  if (ok) {
    std::ifstream in;
    ok = !isConsoleName(st.playFileName) && openForReading(in, ed.platform.resolveName(st.playFileName));
    if (ok) {
      sendLines(ed, in);
      ok = !in.bad();
    }
  }
  if (!ok) ed.con.soundCue(1);
  reopenTraceFile(ed);
}

bool choosePlaybackBuffer(Editor& ed, std::ifstream& file) {
  auto& con = ed.con;
  con.setColours(2, 0);
  con.writeText(B5("動畫資料暫存區(1-9)"));
  const char key = static_cast<char>(con.waitKeyByte());
  con.writeText(std::string_view(&key, 1));  // echoed whatever it is; an extended key gives 0
  bool chosen = false;
  if (key >= '1' && key <= '9') {
    const std::string name = bufferFileName(key);
    const std::filesystem::path p = ed.platform.resolveName(name);
    if (canOpenFile(ed, name) == 0) {
      con.soundCue(1);
      // Created empty when missing; an existing file that does not open keeps its bytes.
      std::ofstream create(p, std::ios::binary | std::ios::app);
    }
    chosen = openForReading(file, p);
  }
  selectDrawingColours(ed);
  return chosen;
}

void playbackView(Editor& ed) {
  auto& con = ed.con;
  con.setColours(2, 0);
  closeTraceFile(ed);
  con.saveScreen("screen.sav");
  con.clearScreen();
  bool chosen = true;
  while (chosen) {
    con.writeAt(25, 1, B5("暫存區ANSI顯示效果, "));
    std::ifstream buffer;
    chosen = choosePlaybackBuffer(ed, buffer);
    con.setColours(2, 0);
    if (chosen) {
      con.clearScreen();
      sendLines(ed, buffer);
      buffer.close();
    }
  }
  con.loadScreen("screen.sav");
  reopenTraceFile(ed);
  selectDrawingColours(ed);
}

void textView(Editor& ed) {
  auto& con = ed.con;
  con.setColours(2, 0);
  closeTraceFile(ed);
  con.saveScreen("screen.sav");
  con.clearScreen();
  con.writeAt(25, 1, B5("以本文模式顯示暫存區資料, "));
  std::ifstream buffer;
  const bool chosen = choosePlaybackBuffer(ed, buffer);
  // The drawing colours from here on: choosePlaybackBuffer selected them at its end.
  con.clearScreen();
  if (chosen) {
    // The lines run on without line ends, wrapping at column 80 and scrolling past row 24;
    // escape sequences show as text.
    std::string line;
    bool any = false;
    while (readLine(buffer, line)) {
      con.writeText(line);
      any = true;
    }
    if (any) con.writeText("", true);
    buffer.close();
    pressAnyKey(ed);
  }
  con.loadScreen("screen.sav");
  reopenTraceFile(ed);
  selectDrawingColours(ed);
}

}  // namespace kob
