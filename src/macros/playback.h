// Playback (Alt-P) and text view (Alt-V) of buffers; playing and copying files.
#pragma once
#include <cstdint>
#include <string>

#include "console/platform.h"

namespace kob {
struct Editor;
class InFile;
// Plays the file named by playFileName through the console channel at the screen cursor;
// while tracing, the file's lines are also appended to the TraceFile. Afterwards the TraceFile
// is open again whenever traceFileName is set.
void playFile(Editor& ed);
// Copies the lines of source onto destination, each ending with CR LF: mode "A" or "a"
// appends, anything else replaces. A source that is the destination itself is first copied to
// "@temp@.@@@" and source then names that copy. 0 on success, 1 on a file error. Leaves the
// TraceFile closed.
int copyLines(Editor& ed, std::string& source, const std::string& destination, const std::string& mode);
// Asks for a buffer digit at the cursor (one key, echoed). True when a buffer was chosen and
// opened into file for reading; the caller reads it and closes it.
bool choosePlaybackBuffer(Editor& ed, InFile& file);
void playbackView(Editor& ed);
// How long the line speed shows over row 25 after "+" or "-", and row 25 as then shown.
inline constexpr int64_t SpeedShownMicros = 1500000;
RowCells speedOverlay(int bitsPerSecond);
void textView(Editor& ed);
}  // namespace kob
