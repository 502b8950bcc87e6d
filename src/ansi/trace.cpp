// The trace recorder: the TraceFile, the record writer with its line-break rule and the recording
// of typed bytes, PgDn stamps, move steps and Alt-W.
#include "ansi/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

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

// Whether the record writes text or blanks before it sets colours of its own: control codes
// that only move the cursor write nothing; the erase codes J and K fill with the attribute.
bool writesTextFirst(std::string_view rec) {
  size_t i = 0;
  while (i < rec.size()) {
    const uint8_t b = static_cast<uint8_t>(rec[i]);
    if (b == 27 && i + 1 < rec.size() && rec[i + 1] == '[') {
      size_t j = i + 2;
      while (j < rec.size() && (rec[j] < 0x40 || rec[j] > 0x7E)) ++j;
      if (j >= rec.size()) return false;
      if (rec[j] == 'm') return false;
      if (rec[j] == 'J' || rec[j] == 'K') return true;
      i = j + 1;
    } else if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13) {
      ++i;
    } else {
      return true;
    }
  }
  return false;
}

// Colour mode: a record that writes text while playback's attribute is not (or not surely)
// the drawing colours starts with the code of the drawing colours, as part of that record.
void keepDrawingColours(Recorder rec, std::string& record) {
  const uint8_t want = rec.draw.drawingAttribute();
  if (rec.replay.attributeKnown() && rec.replay.attribute() == want) return;
  if (!writesTextFirst(record)) return;
  record.insert(0, colourAttributeCode(want));
}

// appendRecord, the record counted as the one after countBefore.
bool appendCounted(Recorder rec, std::string record, int16_t countBefore) {
  auto& st = rec.st;
  if (rec.colourMode) keepDrawingColours(rec, record);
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

void followPlayedText(Recorder rec, std::string_view text) {
  // The Alt-W record before the played text brought the replay to the reference already; the
  // reference itself follows only at the end (refFromReplay).
  rec.replay.feed(text);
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
  if (static_cast<uint8_t>(st.pendingText[0]) < 128 || st.pendingText.size() >= 2) {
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
  const bool recorded = appendRecord(rec, positionedRecord(rec, r, c, st.objectText));
  selectDrawingColours(rec.prompt());
  con.writeAt(r, c, st.objectText);
  if (recorded) refAfterText(rec);
  cur.cursorRow = static_cast<int16_t>(con.screenCursorRow());
  cur.cursorCol = static_cast<int16_t>(con.screenCursorCol());
  if (st.objectLimit == 0) return;
  if (st.objectCount < 200) ++st.objectCount;
  st.objectTrail[static_cast<size_t>(st.objectCount)] = {r, c};
  if (st.objectCount < st.objectLimit) return;

  // The oldest stamp goes: blanks over it on the screen and in the trace.
  const auto [oldRow, oldCol] = st.objectTrail[1];
  const std::string blanks(st.objectText.size(), ' ');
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
  if (c > 128 && col < 80) text.push_back(static_cast<char>(scr.readChar(row, col + 1)));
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
