// The trace recorder: the TraceFile, the Trace with its recording verbs, the Recorder handle and
// the recording operations.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "ansi/trace_replay.h"
#include "ansi/trace_state.h"
#include "console/big5.h"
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

// A byte that playback's console acts on instead of drawing it (bell, backspace, tab, line feed,
// carriage return, escape): recorded as a cell's content it would not replay as that cell.
constexpr bool consoleActsOn(uint8_t b) { return b == 7 || b == 8 || b == 9 || b == 10 || b == 13 || b == 27; }

// The trace: the TraceFile, playback's console as the records leave it (the replay), the
// reference of relative codes, the typed first byte waiting for its partner and whether anything
// is traced at all. Every record goes through its verbs, which position it, write it whole and
// move the reference after it, so no operation keeps any of that itself. It reads the trace part
// of the state, the cursor and colours, the screen (where text an operation placed ends), the
// save-under slots (the write-failure notice), the platform (the buffer's file name) and whether
// colour mode is on.
class Trace {
 public:
  Trace(TraceState& st, DrawState& draw, Console& con, SaveUnderSlots& slots, Platform& platform,
        const bool& colourMode)
      : st_(st), draw_(draw), con_(con), slots_(slots), platform_(platform), colourMode_(colourMode) {}
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  TraceFile& file() { return file_; }
  const TraceFile& file() const { return file_; }
  TraceReplay& replay() { return replay_; }
  const TraceReplay& replay() const { return replay_; }

  // Whether a trace mode is chosen: only then does anything get recorded.
  bool traced() const { return st_.traceMode != TraceMode::Off; }
  // A byte typed or painted into a cell that could not replay as that cell: refused while tracing.
  bool refuses(uint8_t b) const { return traced() && consoleActsOn(b); }
  // A typed first byte of a Big5 pair is waiting for its partner (while tracing, the one not yet
  // recorded; otherwise the one typing has just put on the screen).
  bool leadWaiting() const;
  // The one decision whether a typed byte waits for its partner: it is 128 or more and begins a
  // pair, no first byte waiting already.
  bool waitsForPartner(uint8_t b) const { return waitsForNextByte(b) && !leadWaiting(); }

  // The verbs. Each records only while tracing and returns whether a record was written; a
  // failed write shows the write-failure notice once and leaves the record count and the
  // reference as they were.
  //
  // Text an operation has just placed on the screen from (row, col) on (payload: the cells'
  // bytes, an attribute code in front where the cells need one): recorded at that cell.
  bool text(int row, int col, std::string_view payload);
  // The same for the text of an operation whose reference follows it whatever was recorded (a
  // symbol, a clear): with nothing traced or the write failed, it goes where it would have gone
  // had the record been written.
  bool placedText(int row, int col, std::string_view payload);
  // A typed byte, recorded with its partner as one character at the first byte's cell.
  void typedByte(uint8_t b);
  // A code as it stands (an attribute, a move, a clear of the screen).
  bool code(std::string_view code);
  // A code that acts where playback's cursor stands (ESC[K, ESC[s), made to act at the editor's
  // cursor: a position code goes in front unless playback's cursor stands there already.
  bool codeAtCursor(std::string_view code);
  // Playback's cursor goes to the cell.
  bool moveTo(int row, int col);
  // Playback's cursor goes back to a cell pushed before: ESC[u while playback's saved position
  // is that cell, else the cell's position.
  bool returnTo(int row, int col);
  // Alt-W: the cursor's absolute position, counted as the sixth record of a line.
  bool mark();

  // A played file's text, copied into the TraceFile: the replay reads it as playback does;
  // endPlayedText then puts the reference (relative mode) where playback's cursor stands.
  void followPlayedText(std::string_view text) { replay_.feedPlayed(text); }
  void endPlayedText() { follow(false); }
  // Before a played file's text (fileStart its first bytes): the file starts in the attribute
  // the editor's console channel holds, so where playback may hold another one, the channel's
  // code goes first, unless the file sets its own attribute before any text.
  void carryChannelAttribute(std::string_view fileStart);
  // The reference of relative codes as a switch to them sets it: where playback's cursor stands
  // after the buffer when that is known while tracing, else the editor's cursor.
  void takeRelativeReference();

  // A trace buffer chosen: opened (emptied first when truncate is set), playback's cursor and
  // attribute not known yet.
  void startBuffer(const std::filesystem::path& path, bool truncate);
  // The chosen buffer opened again after a pause (nothing when none is chosen or it is open).
  void reopen();

 private:
  // What a record is to the reference: text placed on the screen, or a code.
  enum class Kind { Text, Code };
  // Writes prefix (the recorder's own position code, empty or absolute ESC[r;cH in absolute
  // mode) and payload as one record, the record counted as the one after countBefore; on
  // success the replay and the reference follow it.
  bool append(std::string_view prefix, std::string_view payload, Kind kind, int16_t countBefore);
  bool append(std::string_view prefix, std::string_view payload, Kind kind) {
    return append(prefix, payload, kind, st_.recordCount);
  }
  // The reference rule, once: in relative mode while tracing the reference is where playback's
  // cursor stands after the records; otherwise text moves it where the screen cursor stands after
  // the text (a code leaves it).
  void follow(bool text);
  // The positioning code of a record that begins at (row, col).
  std::string positionCode(int row, int col);
  void syncReplay();
  bool keepAttribute(std::string& record, std::string_view payload, bool& inserted);
  void startWithAttribute(std::string& record, uint8_t want, bool& inserted);

  TraceState& st_;
  DrawState& draw_;
  Console& con_;
  SaveUnderSlots& slots_;
  Platform& platform_;
  const bool& colourMode_;
  TraceFile file_;
  TraceReplay replay_;
};

// The handle of the recording operations and the trace dialogs: the Trace, the trace part of the
// state, the cursor and colours of the drawing part, the console, the save-under slots, the
// platform and whether colour mode is on. The editor makes one with recorder().
struct Recorder {
  Trace& trace;
  TraceState& st;
  DrawState& draw;
  Console& con;
  SaveUnderSlots& slots;
  Platform& platform;
  const bool& colourMode;

  // The pop-ups' handle.
  Prompt prompt() const { return Prompt{con, slots, draw}; }
};

void pageDownTrace(Recorder rec);
void recordMoveStep(Recorder rec);
// Alt-W: the cursor's absolute position as a record, shown with a short message.
void markPosition(Recorder rec);
// The text of a cell: its byte, and the next cell's byte when the first is above 128 and the cell
// is left of column 80.
std::string cellTextAt(const TextScreen& scr, int row, int col);

// Closes the trace file on entry and opens it again when the scope ends (when a trace buffer is
// chosen and it is not open already), so that no return path leaves tracing stopped. resume()
// opens it at a chosen point instead (the guard is then done). An exception (the program ending
// from inside a dialog) leaves the file closed.
class PausedTrace {
 public:
  explicit PausedTrace(Trace& trace);
  ~PausedTrace();
  PausedTrace(const PausedTrace&) = delete;
  PausedTrace& operator=(const PausedTrace&) = delete;
  void resume();

 private:
  Trace& trace_;
  int exceptions_;
  bool armed_ = true;
};

}  // namespace kob
