// The trace recorder: the TraceFile, the record writer with its line-break rule and the recording
// of typed bytes, PgDn stamps, move steps and Alt-W.
#include "ansi/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <exception>

#include "ansi/builders.h"
#include "console/big5.h"
#include "console/console.h"
#include "console/file_access.h"
#include "console/platform.h"

namespace kob {

namespace {
FileId idOf(const struct stat& sb) {
  return FileId{static_cast<unsigned long long>(sb.st_dev), static_cast<unsigned long long>(sb.st_ino), true};
}
}  // namespace

FileId fileIdOf(const std::filesystem::path& path) {
  struct stat sb {};
  return ::stat(path.c_str(), &sb) == 0 ? idOf(sb) : FileId{};
}

// How often, at most, a write asks whether the file still has a name within one key.
constexpr long long kNameCheckNs = 100'000'000;

long long monotonicNs() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);  // read without a system call
  return static_cast<long long>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

bool TraceFile::open(const std::filesystem::path& path, bool truncate) {
  close();
  // Only a regular file; one emptied here is never the target of a link.
  int err = 0;
  fd_ = openRegular(path, O_WRONLY | O_CREAT | O_APPEND | (truncate ? O_TRUNC : 0), err, truncate);
  path_ = path;
  noFollow_ = truncate;
  failed_ = false;
  lost_ = fd_ < 0;
  learnFile();
  return fd_ >= 0;
}

void TraceFile::learnFile() {
  struct stat sb {};
  const bool known = fd_ >= 0 && ::fstat(fd_, &sb) == 0;
  id_ = known ? idOf(sb) : FileId{};
  length_ = known ? static_cast<long long>(sb.st_size) : -1;
  nameCheckDue_ = false;  // it has a name: it was just opened by it
  lastNameCheckNs_ = monotonicNs();
}

void TraceFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  lost_ = false;
  length_ = -1;
}

bool TraceFile::reopenLost() {
  int err = 0;
  fd_ = openRegular(path_, O_WRONLY | O_CREAT | O_APPEND, err, noFollow_);
  learnFile();
  return fd_ >= 0;
}

bool TraceFile::nameGone() {
  const long long now = monotonicNs();
  if (!nameCheckDue_ && now - lastNameCheckNs_ < kNameCheckNs) return false;
  nameCheckDue_ = false;
  lastNameCheckNs_ = now;
  struct stat sb {};
  return ::fstat(fd_, &sb) == 0 && sb.st_nlink == 0;
}

bool TraceFile::write(std::string_view bytes) {
  ++writes_;
  if (fd_ >= 0 && nameGone()) {
    // The file has no name any more (its folder was removed): what is written is lost.
    ::close(fd_);
    fd_ = -1;
    lost_ = true;
    failed_ = true;
    length_ = -1;
    return false;
  }
  if (fd_ < 0 && lost_ && reopenLost()) lost_ = false;
  if (fd_ < 0) {
    failed_ = true;
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < bytes.size()) {
    // Cut back to where the record began (the file's length now less what of it went in): no
    // fragment stays for later records to follow.
    struct stat sb {};
    if (::fstat(fd_, &sb) != 0 || ::ftruncate(fd_, sb.st_size - static_cast<off_t>(done)) != 0) {
      // The cut failed too; the file may end in a fragment, but the editor goes on.
    }
    length_ = sizeOnDisk();
    failed_ = true;
    return false;
  }
  if (length_ >= 0) length_ += static_cast<long long>(bytes.size());
  written_ += bytes;
  return true;
}

long long TraceFile::sizeOnDisk() const {
  struct stat sb {};
  if (fd_ < 0 || ::fstat(fd_, &sb) != 0) return -1;
  return static_cast<long long>(sb.st_size);
}

bool TraceFile::truncateTo(long long length) {
  if (fd_ < 0 || length < 0 || ::ftruncate(fd_, static_cast<off_t>(length)) != 0) return false;
  length_ = length;
  return true;
}

std::string_view traceWriteFailedText() { return B5("暫存區寫入失敗!"); }

namespace {

// The pause of the Alt-W pop-up, as long as the one after Alt-R.
constexpr int kMarkPauseMs = 700;

// Tells the user once that records are being lost; the recording operation then goes on exactly
// as if the write had worked.
void warnWriteFailure(Recorder rec) { showPassingNotice(rec.prompt(), traceWriteFailedText()); }

// In relative mode the replay's cursor is the reference. When the reference was set apart
// from it (Alt-R, an operation that moved it with nothing traced), playback of what follows
// starts from the reference.
void syncReplay(Recorder rec) {
  const auto& st = rec.st;
  if (st.coordMode == CoordMode::Absolute) return;
  if (!rec.replay.known() || rec.replay.row() != st.refRow || rec.replay.col() != st.refCol)
    rec.replay.anchor(st.refRow, st.refCol);
}

// The part of text that fits from (row, col) to the last cell of row 24: what runs past it would
// scroll the picture, on the screen and in playback.
std::string_view fittedText(std::string_view text, int row, int col) {
  const size_t room = static_cast<size_t>((24 - row) * 80 + (81 - col));
  return text.substr(0, std::min(text.size(), room));
}

// Whether a record opens with an absolute position code, ESC [ digits ; digits H.
bool opensWithPosition(std::string_view r) {
  if (r.size() < 6 || r[0] != '\x1b' || r[1] != '[') return false;
  size_t i = 2;
  const auto digits = [&] {
    const size_t from = i;
    while (i < r.size() && r[i] >= '0' && r[i] <= '9') ++i;
    return i > from;
  };
  if (!digits() || i >= r.size() || r[i++] != ';' || !digits()) return false;
  return i < r.size() && r[i] == 'H';
}

// A record that places playback's cursor at the cell and then writes the payload there.
std::string positionedRecord(Recorder rec, int row, int col, std::string_view payload) {
  std::string record = tracePositionCode(rec, row, col);
  record += payload;
  return record;
}

// What a record does first that depends on the attribute: writes text or blanks (the erase
// codes J and K fill with it), sets the attribute, or neither (control codes that only move the
// cursor).
// With sgr, the parameters of the attribute code found first.
enum class FirstEffect { None, Text, Attribute };
FirstEffect firstEffect(std::string_view rec, std::string_view* sgr = nullptr) {
  size_t i = 0;
  while (i < rec.size()) {
    const uint8_t b = static_cast<uint8_t>(rec[i]);
    if (b == 27 && i + 1 < rec.size() && rec[i + 1] == '[') {
      size_t j = i + 2;
      while (j < rec.size() && (rec[j] < 0x40 || rec[j] > 0x7E)) ++j;
      if (j >= rec.size()) return FirstEffect::None;
      if (rec[j] == 'm') {
        if (sgr != nullptr) *sgr = rec.substr(i + 2, j - i - 2);
        return FirstEffect::Attribute;
      }
      if (rec[j] == 'J' || rec[j] == 'K') return FirstEffect::Text;
      i = j + 1;
    } else if (b != 27 && consoleActsOn(b)) {
      ++i;
    } else {
      return FirstEffect::Text;
    }
  }
  return FirstEffect::None;
}

// A record that writes text while playback's attribute is not (or not surely) want starts with
// the code of want, as part of that record.
void startWithAttribute(Recorder rec, std::string& record, uint8_t want) {
  if (rec.replay.attributeKnown() && rec.replay.attribute() == want) return;
  record.insert(0, colourAttributeCode(want));
}

// Colour mode: text is drawn in the drawing colours. Otherwise a played file's attribute does
// not carry on into the trace's own text: the first text after it gets back the attribute the
// trace's own records left. True when the record, once written, settles that.
bool keepAttribute(Recorder rec, std::string& record) {
  if (!rec.colourMode && !rec.replay.played()) return false;
  const FirstEffect first = firstEffect(record);
  if (rec.colourMode) {
    if (first == FirstEffect::Text) startWithAttribute(rec, record, rec.draw.drawingAttribute());
    return false;
  }
  if (first == FirstEffect::None) return false;
  if (first == FirstEffect::Text) startWithAttribute(rec, record, rec.replay.attributeBeforePlayed());
  return true;
}

// appendRecord, the record counted as the one after countBefore.
bool appendCounted(Recorder rec, std::string record, int16_t countBefore) {
  auto& st = rec.st;
  const bool settles = keepAttribute(rec, record);
  const auto count = static_cast<int16_t>(static_cast<uint16_t>(countBefore) + 1u);
  const bool streak = rec.file.failed();
  bool ok;
  if (st.coordMode == CoordMode::Absolute && count % 10 == 0) {
    ok = rec.file.write(record + "\r\n");  // the line end belongs to the record
  } else {
    ok = rec.file.write(record);
  }
  if (ok) {
    st.recordCount = count;
    rec.file.clearFailure();
    if (settles) rec.replay.settled();
    // The one place where the replay and, in relative mode, the reference follow the records,
    // once they are in the file (line ends are no bytes to playback).
    syncReplay(rec);
    rec.replay.feed(record);
    if (st.coordMode == CoordMode::Absolute && !rec.replay.known() && opensWithPosition(record))
      rec.replay.anchor(rec.replay.row(), rec.replay.col());
    refFromReplay(rec);
  } else {
    rec.replay.forgetAttribute();  // what reached the file is not known
    if (!streak) warnWriteFailure(rec);
  }
  return ok;
}

}  // namespace

bool appendRecord(Recorder rec, std::string record) {
  return appendCounted(rec, std::move(record), rec.st.recordCount);
}

void refFromReplay(Recorder rec) {
  auto& st = rec.st;
  if (st.coordMode == CoordMode::Absolute) return;
  st.refRow = static_cast<int16_t>(rec.replay.row());
  st.refCol = static_cast<int16_t>(rec.replay.col());
}

void takeRelativeReference(Recorder rec) {
  auto& st = rec.st;
  const bool fromReplay = st.traceMode != TraceMode::Off && rec.replay.known();
  st.refRow = static_cast<int16_t>(fromReplay ? rec.replay.row() : rec.draw.cursorRow);
  st.refCol = static_cast<int16_t>(fromReplay ? rec.replay.col() : rec.draw.cursorCol);
}

void carryChannelAttribute(Recorder rec, std::string_view fileStart) {
  const uint8_t channel = rec.con.ansi().attribute();
  if (fileStart.empty() || (rec.replay.attributeKnown() && rec.replay.attribute() == channel)) return;
  // A file that sets its attribute from scratch (a first parameter 0 or none) before any text
  // needs nothing in front of it.
  std::string_view sgr;
  if (firstEffect(fileStart, &sgr) == FirstEffect::Attribute &&
      sgr.substr(0, sgr.find(';')).find_first_not_of('0') == std::string_view::npos)
    return;
  const std::string code = colourAttributeCode(channel);
  if (rec.file.write(code)) {
    rec.replay.feedPlayed(code);
  } else {
    rec.replay.forgetAttribute();
  }
}

void followPlayedText(Recorder rec, std::string_view text) {
  // The Alt-W record before the played text brought the replay to the reference already; the
  // reference itself follows only at the end (refFromReplay).
  rec.replay.feedPlayed(text);
}

std::string tracePositionCode(Recorder rec, int row, int col) {
  const auto& st = rec.st;
  syncReplay(rec);
  std::string code = cursorPositionCode(st, row, col);
  if (code.empty() && st.coordMode != CoordMode::Absolute && !rec.replay.at(row, col)) code = "\x1b[80D";
  return code;
}

std::string codeToCursor(Recorder rec) {
  const auto& cur = rec.draw;
  syncReplay(rec);
  if (rec.replay.at(cur.cursorRow, cur.cursorCol)) return {};
  return tracePositionCode(rec, cur.cursorRow, cur.cursorCol);
}

void refAfterText(Recorder rec) {
  auto& st = rec.st;
  if (st.coordMode != CoordMode::Absolute && st.traceMode != TraceMode::Off) return;
  st.refRow = static_cast<int16_t>(rec.con.screenCursorRow());
  st.refCol = static_cast<int16_t>(rec.con.screenCursorCol());
}

void recordTypedByte(Recorder rec, uint8_t b) {
  auto& st = rec.st;
  if (st.traceMode == TraceMode::Off) return;
  st.pendingText.push_back(static_cast<char>(b));
  if (st.pendingText.size() == 1) {
    st.pendingRow = rec.draw.cursorRow;
    st.pendingCol = rec.draw.cursorCol;
  }
  // A Big5 lead byte waits for the next typed byte, whatever it is.
  if (!waitsForNextByte(static_cast<uint8_t>(st.pendingText[0])) || st.pendingText.size() >= 2) {
    const auto& cur = rec.draw;
    const bool next = st.pendingCol < 80 ? cur.cursorRow == st.pendingRow && cur.cursorCol == st.pendingCol + 1
                                         : st.pendingRow < 24 && cur.cursorRow == st.pendingRow + 1 && cur.cursorCol == 1;
    if (st.pendingText.size() == 2 && !next) {
      // The partner was typed somewhere else (the cursor moved, or an undo left the first byte
      // waiting): each byte is recorded in its own cell (the first one only while its cell still
      // shows it), and a partner of 128 or more waits in its turn.
      const std::string lead = st.pendingText.substr(0, 1);
      st.pendingText.clear();
      if (rec.con.readChar(st.pendingRow, st.pendingCol) == static_cast<uint8_t>(lead[0]) &&
          appendRecord(rec, positionedRecord(rec, st.pendingRow, st.pendingCol, lead)))
        refAfterText(rec);
      recordTypedByte(rec, b);
      return;
    }
    std::string record = positionedRecord(rec, st.pendingRow, st.pendingCol, st.pendingText);
    st.pendingText.clear();
    if (appendRecord(rec, std::move(record))) refAfterText(rec);
  }
}

void pageDownTrace(Recorder rec) {
  auto& st = rec.st;
  auto& cur = rec.draw;
  auto& con = rec.con;
  if (st.traceMode == TraceMode::Position) {
    const std::string text = cellTextAt(con.screen(), cur.cursorRow, cur.cursorCol);
    const bool recorded = appendRecord(rec, positionedRecord(rec, cur.cursorRow, cur.cursorCol, text));
    selectDrawingColours(rec.prompt());
    con.writeAt(cur.cursorRow, cur.cursorCol, text);
    if (recorded) refAfterText(rec);
    return;
  }
  if (st.traceMode != TraceMode::Object) {
    con.soundCue(1);
    return;
  }
  const int16_t r = cur.cursorRow, c = cur.cursorCol;
  const std::string_view object = fittedText(st.objectText, r, c);
  const bool recorded = appendRecord(rec, positionedRecord(rec, r, c, object));
  selectDrawingColours(rec.prompt());
  con.writeAt(r, c, object);
  if (recorded) refAfterText(rec);
  cur.cursorRow = static_cast<int16_t>(con.screenCursorRow());
  cur.cursorCol = static_cast<int16_t>(con.screenCursorCol());
  if (st.objectLimit == 0) return;
  if (st.objectCount < 200) ++st.objectCount;
  st.objectTrail[static_cast<size_t>(st.objectCount)] = {r, c};
  if (st.objectCount < st.objectLimit) return;

  // The oldest stamp goes: blanks over it on the screen and in the trace.
  const auto [oldRow, oldCol] = st.objectTrail[1];
  const std::string blanks(fittedText(st.objectText, oldRow, oldCol).size(), ' ');
  con.writeAt(oldRow, oldCol, blanks);
  if (appendRecord(rec, positionedRecord(rec, oldRow, oldCol, blanks))) refAfterText(rec);
  con.setCursor(cur.cursorRow, cur.cursorCol);
  for (size_t k = 2; k <= 200; ++k) st.objectTrail[k - 1] = st.objectTrail[k];
  --st.objectCount;
}

void recordMoveStep(Recorder rec) {
  auto& st = rec.st;
  auto& cur = rec.draw;
  if (st.traceMode != TraceMode::Move) return;
  const Key k = cur.lastKey;
  const bool vertical = k == keys::Up || k == keys::Down;
  if (!vertical && k != keys::Left && k != keys::Right) return;
  std::string text = cellTextAt(rec.con.screen(), cur.cursorRow, cur.cursorCol);
  if (!vertical) text.resize(1);  // sideways, a Big5 character is crossed one byte per step
  const bool recorded = appendRecord(rec, positionedRecord(rec, cur.cursorRow, cur.cursorCol, text));
  selectDrawingColours(rec.prompt());
  rec.con.writeAt(cur.cursorRow, cur.cursorCol, text);
  if (recorded) refAfterText(rec);
}

void markPosition(Recorder rec) {
  auto& st = rec.st;
  const auto& cur = rec.draw;
  if (st.traceMode == TraceMode::Off) return;
  showMessage(rec.prompt(), B5("目前座標記入暫存區裡"));
  // The mark counts as the sixth record of a line, whatever the count was.
  appendCounted(rec, absolutePositionCode(cur.cursorRow, cur.cursorCol), 5);
  rec.con.pause(kMarkPauseMs);
  restoreSlot(rec.prompt(), 2);
  rec.con.setCursor(cur.cursorRow, cur.cursorCol);
}

std::string cellTextAt(const TextScreen& scr, int row, int col) {
  const uint8_t c = scr.readChar(row, col);
  std::string text(1, static_cast<char>(c));
  if (takesNextByte(c) && col < 80) text.push_back(static_cast<char>(scr.readChar(row, col + 1)));
  return text;
}

void readCellText(Recorder rec) {
  const auto& cur = rec.draw;
  rec.st.cellText = cellTextAt(rec.con.screen(), cur.cursorRow, cur.cursorCol);
  rec.st.cellFirstByte = static_cast<uint8_t>(rec.st.cellText[0]);
}

void closeTraceFile(Recorder rec) { rec.file.close(); }

void reopenTraceFile(Recorder rec) {
  if (rec.st.traceFileName.empty() || rec.file.isOpen()) return;
  rec.file.open(rec.platform.resolveName(rec.st.traceFileName), false);
  // The file may have changed while it was closed: playback's attribute after it is not known.
  rec.replay.forgetAttribute();
}

PausedTrace::PausedTrace(Recorder rec) : rec_(rec), exceptions_(std::uncaught_exceptions()) {
  closeTraceFile(rec_);
}

PausedTrace::~PausedTrace() {
  if (armed_ && std::uncaught_exceptions() == exceptions_) reopenTraceFile(rec_);
}

void PausedTrace::resume() {
  reopenTraceFile(rec_);
  armed_ = false;
}

}  // namespace kob
