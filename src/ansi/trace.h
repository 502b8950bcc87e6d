// The trace recorder: the TraceFile, the Recorder handle, appendRecord and the recording operations.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "ansi/trace_replay.h"
#include "ansi/trace_state.h"
#include "console/draw_state.h"
#include "console/popups.h"

namespace kob {

class Console;
class Platform;

// Which file on disk: device and inode. Equal only for the same file, whatever its name.
struct FileId {
  unsigned long long dev = 0, ino = 0;
  bool valid = false;
  friend bool operator==(const FileId&, const FileId&) = default;
};
// The file a name leads to now; not valid when there is none.
FileId fileIdOf(const std::filesystem::path& path);

// The BufferFile open for appending while tracing. Every write goes straight to the file
// (no buffering), so a record survives the editor being killed right after the key.
class TraceFile {
 public:
  TraceFile() = default;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;
  ~TraceFile() { close(); }
  // Open for appending, or emptied first when truncate is set. False on failure. A new
  // opening starts with no failure recorded.
  bool open(const std::filesystem::path& path, bool truncate);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  // Write all bytes as one whole: a write cut short is undone (the file cut back to where it
  // began), so the file only ever holds whole records. A file that has lost its name (its
  // folder removed) counts as a failed write, noticed at the first write of a key (beginKey)
  // and at most a tenth of a second later within one; once it is lost, each write first tries to
  // create it again. False when the write failed (the editor keeps running).
  bool write(std::string_view bytes);
  // Set by a failed write (or a write with no file open) until cleared or reopened.
  bool failed() const { return failed_; }
  void clearFailure() { failed_ = false; }
  // The file's length as the editor's own writes leave it, known without asking the file
  // system (learnt when the file is opened); -1 when it is not open. Another program's writes
  // show only in sizeOnDisk.
  long long size() const { return fd_ >= 0 ? length_ : -1; }
  // The file's length now, asked of the file system; -1 when it is not open.
  long long sizeOnDisk() const;
  // Cut the file back to length bytes, in one call. False when that failed.
  bool truncateTo(long long length);
  // How many writes were asked for since the editor started, kept across reopenings: a key
  // that recorded anything changed it.
  unsigned long writes() const { return writes_; }
  // The file the descriptor writes to, as it was opened (or created again); not valid when none
  // is open.
  FileId id() const { return fd_ >= 0 ? id_ : FileId{}; }
  // The bytes written since the last beginKey: what one key put into the file through it.
  const std::string& written() const { return written_; }
  // A key begins: its first write asks once whether the file still has a name (later writes of
  // the same key ask again only a tenth of a second on), and written() starts empty.
  void beginKey() {
    written_.clear();
    nameCheckDue_ = true;
  }

 private:
  bool reopenLost();
  void learnFile();  // the id and length of the file just opened
  bool nameGone();   // the file lost its name, asked when a check is due
  int fd_ = -1;
  long long length_ = -1;
  bool nameCheckDue_ = true;
  long long lastNameCheckNs_ = 0;
  std::filesystem::path path_;
  bool failed_ = false;
  bool lost_ = false;  // the file could not be opened or lost its name: try it again
  unsigned long writes_ = 0;
  FileId id_{};
  std::string written_;
  bool noFollow_ = false;  // a file that was to be emptied: a link there stays refused
};

// The message shown once when records can no longer be written to the TraceFile.
std::string_view traceWriteFailedText();

// What the recorder uses: the trace part of the state, the cursor and colours of the drawing
// part, the TraceFile, playback's console as the records leave it, the screen and its save-under
// slots (the cells under the cursor, the write-failure notice), the platform (the buffer's file
// name) and whether colour mode is on. The editor hands one out at each call (Editor converts to
// it).
struct Recorder {
  TraceState& st;
  DrawState& draw;
  TraceFile& file;
  TraceReplay& replay;
  Console& con;
  SaveUnderSlots& slots;
  Platform& platform;
  bool colourMode;

  // The pop-ups' handle, with the drawing colours as they are now.
  Prompt prompt() const {
    return Prompt::of(con, slots, draw);
  }
};

// Appends AnsiRecord (and the CR LF of every tenth record in absolute mode) as one whole.
// False when it failed: then recordCount is unchanged and the caller leaves refRow and refCol
// as they were, as if the key had recorded nothing.
bool appendRecord(Recorder rec, std::string record);
// The positioning code of a record that begins at (row, col): cursorPositionCode, from the
// reference in relative mode. Where playback's cursor waits past the end of row 24 and the
// target is (24, 1), the empty relative code would let the next byte scroll: ESC[80D instead.
std::string tracePositionCode(Recorder rec, int row, int col);
// What a code that acts where playback's cursor stands (ESC[K, ESC[s) needs in front of it to
// act at the editor's cursor: nothing when playback's cursor stands there already.
std::string codeToCursor(Recorder rec);
// After a recording operation wrote its text: in absolute mode, or with nothing traced, the
// reference follows the screen cursor; in relative mode appendRecord has already put it where
// playback's cursor stands.
void refAfterText(Recorder rec);
// A played file's text, copied into the TraceFile, as playback reads it; refFromReplay then
// puts the reference (relative mode) where playback's cursor stands after it.
void followPlayedText(Recorder rec, std::string_view text);
void refFromReplay(Recorder rec);
// Before a played file's text (fileStart its first bytes): the file starts in the attribute
// the editor's console channel holds, so where playback may hold another one, the channel's
// code goes first, unless the file sets its own attribute before any text.
void carryChannelAttribute(Recorder rec, std::string_view fileStart);
// The reference of relative codes as a switch to them sets it: where playback's cursor stands
// after the buffer when that is known while tracing, else the editor's cursor.
void takeRelativeReference(Recorder rec);
// A byte that playback's console acts on instead of drawing it (bell, backspace, tab, line feed,
// carriage return, escape): recorded as a cell's content it would not replay as that cell.
constexpr bool consoleActsOn(uint8_t b) { return b == 7 || b == 8 || b == 9 || b == 10 || b == 13 || b == 27; }
void recordTypedByte(Recorder rec, uint8_t b);
void pageDownTrace(Recorder rec);
void recordMoveStep(Recorder rec);
// Alt-W: the cursor's absolute position as a record, shown with a short message.
void markPosition(Recorder rec);
// The text of a cell: its byte, and the next cell's byte when the first is above 128 and the cell
// is left of column 80.
std::string cellTextAt(const TextScreen& scr, int row, int col);
// cellText and cellFirstByte (what the status line shows) from the cursor cell.
void readCellText(Recorder rec);
void closeTraceFile(Recorder rec);
void reopenTraceFile(Recorder rec);

// Closes the trace file on entry and opens it again when the scope ends (when a trace buffer is
// chosen and it is not open already), so that no return path leaves tracing stopped. resume()
// opens it at a chosen point instead (the guard is then done). An exception (the program ending
// from inside a dialog) leaves the file closed.
class PausedTrace {
 public:
  explicit PausedTrace(Recorder rec);
  ~PausedTrace();
  PausedTrace(const PausedTrace&) = delete;
  PausedTrace& operator=(const PausedTrace&) = delete;
  void resume();

 private:
  Recorder rec_;
  int exceptions_;
  bool armed_ = true;
};

}  // namespace kob
