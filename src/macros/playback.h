// Playing ANSI files through the console channel, at once or paced, and copying files by lines.
#pragma once
#include <cstdint>
#include <string>

#include "ansi/trace.h"
#include "console/platform.h"

namespace kob {
class Console;
class InFile;
// What playing a file uses: the trace recorder (the console, the platform's names, the TraceFile
// that takes a copy of the file while tracing) and the name of the file to play, which a copy
// into the trace buffer itself replaces by the temporary copy's name.
struct Player {
  Recorder rec;
  std::string& playFileName;
  // How many of the file's bytes are drawn: the file menu's import leaves out a SAUCE record
  // and the Ctrl-Z before it.
  uint64_t drawnBytes = UINT64_MAX;
};
// Plays the file named by playFileName through the console channel at the screen cursor;
// while tracing, the file's lines are also appended to the TraceFile. Afterwards the TraceFile
// is open again whenever traceFileName is set.
void playFile(Player p);
// Copies the lines of source onto destination, each ending with CR LF: mode "A" or "a"
// appends, anything else replaces. A source that is the destination itself is first copied to
// "@temp@.@@@" and source then names that copy. 0 on success, 1 on a file error. Leaves the
// TraceFile closed.
int copyLines(Recorder rec, std::string& source, const std::string& destination, const std::string& mode);
// How long the line speed shows over row 25 when a paced view starts and after "+" or "-", and
// row 25 as then shown: the speed and the keys that change it.
inline constexpr int64_t SpeedShownMicros = 1500000;
RowCells speedOverlay(int bitsPerSecond);
// The speed over row 25 for SpeedShownMicros from the last show().
class SpeedNotice {
 public:
  void show(int bitsPerSecond, int64_t now) {
    row_ = speedOverlay(bitsPerSecond);
    until_ = now + SpeedShownMicros;
  }
  const RowCells* at(int64_t now) const { return now < until_ ? &row_ : nullptr; }
  int64_t until() const { return until_; }

 private:
  RowCells row_{};
  int64_t until_ = 0;
};
// The lines of an open file sent through the console channel at lineSpeed, the screen presented
// in frames, the speed shown over row 25 for a moment at the start; plat gives the clock and the
// keys. "+" and "-" change the speed for the rest of the run (lineSpeed keeps it); any other key
// draws the rest at once and is thrown away.
void playPaced(Console& con, Platform& plat, InFile& in, int& lineSpeed);
}  // namespace kob
