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
  if (!writeAll(fd_, bytes, &done)) {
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

// The part of text that fits from (row, col) to the last cell of row 24: what runs past it would
// scroll the picture, on the screen and in playback.
std::string_view fittedText(std::string_view text, int row, int col) {
  const size_t room = static_cast<size_t>((24 - row) * 80 + (81 - col));
  return text.substr(0, std::min(text.size(), room));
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

}  // namespace

bool Trace::leadWaiting() const {
  return traced() ? !st_.pendingText.empty() : draw_.half == DrawState::Half::LeadTyped;
}

// In relative mode the replay's cursor is the reference. When the reference was set apart
// from it (Alt-R, an operation that moved it with nothing traced), playback of what follows
// starts from the reference.
void Trace::syncReplay() {
  if (st_.coordMode == CoordMode::Absolute) return;
  if (!replay_.known() || replay_.row() != st_.refRow || replay_.col() != st_.refCol)
    replay_.anchor(st_.refRow, st_.refCol);
}

// cursorPositionCode, from the reference in relative mode. Where playback's cursor waits past the
// end of row 24 and the target is (24, 1), the empty relative code would let the next byte
// scroll: ESC[80D instead.
std::string Trace::positionCode(int row, int col) {
  syncReplay();
  std::string code = cursorPositionCode(st_, row, col);
  if (code.empty() && st_.coordMode != CoordMode::Absolute && !replay_.at(row, col)) code = "\x1b[80D";
  return code;
}

// A record that writes text while playback's attribute is not (or not surely) want starts with
// the code of want, as part of that record.
void Trace::startWithAttribute(std::string& record, uint8_t want, bool& inserted) {
  if (replay_.attributeKnown() && replay_.attribute() == want) return;
  record.insert(0, colourAttributeCode(want));
  inserted = true;
}

// Colour mode: text is drawn in the drawing colours. Otherwise a played file's attribute does
// not carry on into the trace's own text: the first text after it gets back the attribute the
// trace's own records left. True when the record, once written, settles that. The recorder's
// own position codes only move the cursor: what the record does first is what its payload does.
bool Trace::keepAttribute(std::string& record, std::string_view payload, bool& inserted) {
  if (!colourMode_ && !replay_.played()) return false;
  const FirstEffect first = firstEffect(payload);
  if (colourMode_) {
    if (first == FirstEffect::Text) startWithAttribute(record, draw_.drawingAttribute(), inserted);
    return false;
  }
  if (first == FirstEffect::None) return false;
  if (first == FirstEffect::Text) startWithAttribute(record, replay_.attributeBeforePlayed(), inserted);
  return true;
}

bool Trace::append(std::string_view prefix, std::string_view payload, Kind kind, int16_t countBefore) {
  std::string record;
  record.reserve(prefix.size() + payload.size() + 2);
  record += prefix;
  record += payload;
  bool inserted = false;
  const bool settles = keepAttribute(record, payload, inserted);
  const auto count = static_cast<int16_t>(static_cast<uint16_t>(countBefore) + 1u);
  const bool streak = file_.failed();
  const bool absolute = st_.coordMode == CoordMode::Absolute;
  const size_t length = record.size();
  if (absolute && count % 10 == 0) record += "\r\n";  // the line end belongs to the record
  if (!file_.write(record)) {
    replay_.forgetAttribute();  // what reached the file is not known
    // Tells the user once that records are being lost; the operation then goes on exactly as if
    // the write had worked.
    if (!streak) showPassingNotice(Prompt{con_, slots_, draw_}, traceWriteFailedText());
    return false;
  }
  st_.recordCount = count;
  file_.clearFailure();
  if (settles) replay_.settled();
  // The replay follows the records once they are in the file (line ends are no bytes to
  // playback); a record that opens with an absolute position tells where playback's cursor is.
  syncReplay();
  replay_.feed(std::string_view(record).substr(0, length));
  if (absolute && !replay_.known() && !prefix.empty() && !inserted) replay_.anchor(replay_.row(), replay_.col());
  follow(kind == Kind::Text);
  return true;
}

void Trace::follow(bool text) {
  if (st_.coordMode != CoordMode::Absolute && traced()) {
    st_.refRow = static_cast<int16_t>(replay_.row());
    st_.refCol = static_cast<int16_t>(replay_.col());
  } else if (text) {
    st_.refRow = static_cast<int16_t>(con_.screenCursorRow());
    st_.refCol = static_cast<int16_t>(con_.screenCursorCol());
  }
}

bool Trace::text(int row, int col, std::string_view payload) {
  if (!traced()) return false;
  return append(positionCode(row, col), payload, Kind::Text);
}

bool Trace::placedText(int row, int col, std::string_view payload) {
  const bool recorded = text(row, col, payload);
  // Untraced, or the write failed: the reference goes where it would have gone (a failed
  // relative record left playback's cursor, and so the reference, where they were).
  if (!recorded) follow(true);
  return recorded;
}

bool Trace::code(std::string_view code) {
  if (!traced()) return false;
  return append({}, code, Kind::Code);
}

bool Trace::codeAtCursor(std::string_view code) {
  if (!traced()) return false;
  syncReplay();
  const std::string prefix =
      replay_.at(draw_.cursorRow, draw_.cursorCol) ? std::string() : positionCode(draw_.cursorRow, draw_.cursorCol);
  return append(prefix, code, Kind::Code);
}

bool Trace::moveTo(int row, int col) {
  if (!traced()) return false;
  return append(positionCode(row, col), {}, Kind::Code);
}

bool Trace::returnTo(int row, int col) {
  if (!traced()) return false;
  if (replay_.holdsSaved(row, col)) return code("\x1b[u");
  return moveTo(row, col);
}

bool Trace::mark() {
  if (!traced()) return false;
  return append(absolutePositionCode(draw_.cursorRow, draw_.cursorCol), {}, Kind::Code, 5);
}

void Trace::takeRelativeReference() {
  const bool fromReplay = traced() && replay_.known();
  st_.refRow = static_cast<int16_t>(fromReplay ? replay_.row() : draw_.cursorRow);
  st_.refCol = static_cast<int16_t>(fromReplay ? replay_.col() : draw_.cursorCol);
}

void Trace::carryChannelAttribute(std::string_view fileStart) {
  const uint8_t channel = con_.ansi().attribute();
  if (fileStart.empty() || (replay_.attributeKnown() && replay_.attribute() == channel)) return;
  // A file that sets its attribute from scratch (a first parameter 0 or none) before any text
  // needs nothing in front of it.
  std::string_view sgr;
  if (firstEffect(fileStart, &sgr) == FirstEffect::Attribute &&
      sgr.substr(0, sgr.find(';')).find_first_not_of('0') == std::string_view::npos)
    return;
  const std::string code = colourAttributeCode(channel);
  if (file_.write(code)) {
    replay_.feedPlayed(code);
  } else {
    replay_.forgetAttribute();
  }
}

void Trace::typedByte(uint8_t b) {
  if (!traced()) return;
  auto& st = st_;
  const bool waits = waitsForPartner(b);
  st.pendingText.push_back(static_cast<char>(b));
  if (st.pendingText.size() == 1) {
    st.pendingRow = draw_.cursorRow;
    st.pendingCol = draw_.cursorCol;
  }
  if (waits) return;
  const auto& cur = draw_;
  const bool next = st.pendingCol < 80 ? cur.cursorRow == st.pendingRow && cur.cursorCol == st.pendingCol + 1
                                       : st.pendingRow < 24 && cur.cursorRow == st.pendingRow + 1 && cur.cursorCol == 1;
  if (st.pendingText.size() == 2 && !next) {
    // The partner was typed somewhere else (the cursor moved, or an undo left the first byte
    // waiting): each byte is recorded in its own cell (the first one only while its cell still
    // shows it), and a partner of 128 or more waits in its turn.
    const std::string lead = st.pendingText.substr(0, 1);
    st.pendingText.clear();
    if (con_.readChar(st.pendingRow, st.pendingCol) == static_cast<uint8_t>(lead[0])) text(st.pendingRow, st.pendingCol, lead);
    typedByte(b);
    return;
  }
  const std::string pair = std::move(st.pendingText);
  st.pendingText.clear();
  text(st.pendingRow, st.pendingCol, pair);
}

void Trace::startBuffer(const std::filesystem::path& path, bool truncate) {
  file_.open(path, truncate);
  replay_.forget();
}

void Trace::reopen() {
  if (st_.traceFileName.empty() || file_.isOpen()) return;
  file_.open(platform_.resolveName(st_.traceFileName), false);
  // The file may have changed while it was closed: playback's attribute after it is not known.
  replay_.forgetAttribute();
}

namespace {
// The pause of the Alt-W pop-up, as long as the one after Alt-R.
constexpr int kMarkPauseMs = 700;
}  // namespace

void pageDownTrace(Recorder rec) {
  auto& st = rec.st;
  auto& cur = rec.draw;
  auto& con = rec.con;
  if (st.traceMode == TraceMode::Position) {
    const std::string text = cellTextAt(con.screen(), cur.cursorRow, cur.cursorCol);
    selectDrawingColours(rec.prompt());
    con.writeAt(cur.cursorRow, cur.cursorCol, text);
    rec.trace.text(cur.cursorRow, cur.cursorCol, text);
    return;
  }
  if (st.traceMode != TraceMode::Object) {
    con.soundCue(1);
    return;
  }
  const int16_t r = cur.cursorRow, c = cur.cursorCol;
  const std::string_view object = fittedText(st.objectText, r, c);
  selectDrawingColours(rec.prompt());
  con.writeAt(r, c, object);
  rec.trace.text(r, c, object);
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
  rec.trace.text(oldRow, oldCol, blanks);
  con.setCursor(cur.cursorRow, cur.cursorCol);
  for (size_t k = 2; k <= 200; ++k) st.objectTrail[k - 1] = st.objectTrail[k];
  --st.objectCount;
}

void recordMoveStep(Recorder rec) {
  auto& cur = rec.draw;
  if (rec.st.traceMode != TraceMode::Move) return;
  const Key k = cur.lastKey;
  const bool vertical = k == keys::Up || k == keys::Down;
  if (!vertical && k != keys::Left && k != keys::Right) return;
  std::string text = cellTextAt(rec.con.screen(), cur.cursorRow, cur.cursorCol);
  if (!vertical) text.resize(1);  // sideways, a Big5 character is crossed one byte per step
  selectDrawingColours(rec.prompt());
  rec.con.writeAt(cur.cursorRow, cur.cursorCol, text);
  rec.trace.text(cur.cursorRow, cur.cursorCol, text);
}

void markPosition(Recorder rec) {
  const auto& cur = rec.draw;
  if (!rec.trace.traced()) return;
  showMessage(rec.prompt(), B5("目前座標記入暫存區裡"));
  rec.trace.mark();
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

PausedTrace::PausedTrace(Trace& trace) : trace_(trace), exceptions_(std::uncaught_exceptions()) {
  trace_.file().close();
}

PausedTrace::~PausedTrace() {
  if (armed_ && std::uncaught_exceptions() == exceptions_) trace_.reopen();
}

void PausedTrace::resume() {
  trace_.reopen();
  armed_ = false;
}

}  // namespace kob
