// The step history behind Alt-U and Alt-N. Before every key the main loop keeps the screen, the
// editor's state, the console channel's kept state and the trace buffer's length; after the key
// it decides whether the key was a step. Records reach the trace buffer as the key is handled;
// undo cuts them off afterwards with one truncate call, and only a buffer whose length is still
// what this editor left is cut.
#include "core/undo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "console/big5.h"
#include "core/editor.h"
#include "console/file_access.h"

namespace kob {

namespace {

// How long a refusal's message stays up.
constexpr int kMessagePauseMs = 1000;

bool tracing(const EditorState& st) { return st.traceMode != TraceMode::Off && !st.traceFileName.empty(); }

std::filesystem::path tracePath(Editor& ed) {
  if (!ed.trace.file().path().empty()) return ed.trace.file().path();
  return ed.platform.resolveName(ed.st.traceFileName);
}

// The trace buffer's length; -1 when not tracing or the file is not there. Between keys it is
// the length the editor's own writes leave (no system call); onDisk asks the file system, as
// undo and redo do before they touch the file, which shows another program's writes.
enum class Length { Known, OnDisk };
long long traceSize(Editor& ed, Length how = Length::Known) {
  if (!tracing(ed.st)) return -1;
  if (ed.trace.file().isOpen()) return how == Length::OnDisk ? ed.trace.file().sizeOnDisk() : ed.trace.file().size();
  struct stat sb {};
  if (::stat(tracePath(ed).c_str(), &sb) != 0) return -1;
  return static_cast<long long>(sb.st_size);
}

// The bytes from offset to the end of the file, exactly n of them; false when they cannot be read.
bool readTail(const std::filesystem::path& p, long long offset, long long n, std::string& out) {
  int err = 0;
  const int fd = openRegular(p, O_RDONLY, err);
  if (fd < 0) return false;
  out.assign(static_cast<size_t>(n), '\0');
  long long got = 0;
  while (got < n) {
    const ssize_t r =
        ::pread(fd, out.data() + got, static_cast<size_t>(n - got), static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += r;
  }
  ::close(fd);
  return got == n;
}

bool isTypedByte(const Key& k) { return !k.extended() && k.len == 1 && k.b0 > 15; }

constexpr size_t kRowBytes = TextScreen::Cols * 2;
constexpr size_t kStatusRow = UndoHistory::PictureBytes;  // the offset of row 25
constexpr size_t kPictureRows = TextScreen::Rows - 1;

// The state apply() gives back. The line styles' sixteen items and their text stay as they are
// now (apply), so they are not copied at every key.
void capture(Editor& ed, StepState& s) {
  const TextScreen& screen = ed.con.screen();
  s.pen = screen.pen();
  std::memcpy(s.statusRow.data(), screen.data() + kStatusRow, kRowBytes);
  static_cast<DrawState&>(s.st) = ed.st;
  static_cast<TraceState&>(s.st) = ed.st;
  static_cast<MacroState&>(s.st) = ed.st;
  s.st.gridMode = ed.st.gridMode;
  s.st.gridChar = ed.st.gridChar;
  s.st.prevGridKey = ed.st.prevGridKey;
  s.st.gridReverse = ed.st.gridReverse;
  s.channel = ed.con.ansi().kept();
  s.replay = ed.trace.replay().state();
  s.traceSize = traceSize(ed);
}

// How many members an aggregate has: the most initialisers it takes.
struct AnyField {
  template <typename T>
  operator T() const;  // only named in unevaluated checks
};
template <typename T, typename... Taken>
constexpr size_t fieldCount() {
  if constexpr (requires { T{Taken{}..., AnyField{}}; })
    return fieldCount<T, Taken..., AnyField>();
  else
    return sizeof...(Taken);
}

// apply() names the fields that stay as they are now, capture() those of the grid it keeps, and
// memoryUsed() the strings: the three lists are written for the state as it is. A field added to
// any part of it stops the build here until the lists have been looked at and these counts follow.
static_assert(fieldCount<EditorState>() == 4, "EditorState is its four parts and nothing more");
static_assert(fieldCount<DrawState>() == 9 && fieldCount<TraceState>() == 16 && fieldCount<GridState>() == 6 &&
                  fieldCount<MacroState>() == 4,
              "a field of the editor's state came or went: decide in apply() whether undo gives it back, "
              "keep it in capture() if so, count its heap in memoryUsed(), then set the count here");

// Back to a kept state, the picture's cells apart (the caller gives them back). The switches
// the user sets with keys that are no steps (sound, insert mode, absolute or relative codes,
// grid mode, macro set, line style) stay as they are now.
// With keepRecords the records stay in the buffer, and so does what follows them: the record
// count and the reference point; playback's attribute is then unknown (another program wrote).
void apply(Editor& ed, const StepState& s, bool keepRecords) {
  const EditorState now = ed.st;
  TextScreen& screen = ed.con.screen();
  screen.setPen(s.pen);
  std::memcpy(screen.data() + kStatusRow, s.statusRow.data(), kRowBytes);
  ed.st = s.st;
  auto& st = ed.st;
  st.lastKey = now.lastKey;
  st.soundOn = now.soundOn;
  st.insertMode = now.insertMode;
  st.coordMode = now.coordMode;
  st.gridMode = now.gridMode;
  st.macroSet = now.macroSet;
  st.gridItems = now.gridItems;
  st.gridItemsText = now.gridItemsText;
  ed.con.ansi().restore(s.channel);
  if (keepRecords) {
    st.recordCount = now.recordCount;
    st.refRow = now.refRow;
    st.refCol = now.refCol;
    ed.trace.replay().forget();
  } else {
    ed.trace.replay().restore(s.replay);
    // Relative codes go on from where playback's cursor stands after the buffer as it is now,
    // also when the step was recorded in absolute mode (Alt-R came after it).
    if (st.coordMode == CoordMode::Relative && (ed.trace.replay().known() || s.st.coordMode != CoordMode::Relative))
      ed.trace.takeRelativeReference();
  }
}

void refuse(Editor& ed, std::string_view text) {
  ed.con.soundCue(1);
  showMessage(ed.prompt(), text);
  ed.con.pause(kMessagePauseMs);
  restoreSlot(ed.prompt(), 2);
}

std::string_view nothingToRedoText() { return B5("沒有可以重做的步驟"); }
std::string_view recordsStayText() { return B5("暫存區被別的程式改過: 畫面已復原, 記錄保留"); }
std::string_view cutFailedText() { return B5("暫存區無法截斷: 記錄保留, 沒有復原"); }
std::string_view redoChangedText() { return B5("暫存區被別的程式改過, 不能重做"); }
std::string_view redoWriteFailedText() { return B5("暫存區寫入失敗, 沒有重做"); }

}  // namespace

std::string_view historyStopText(HistoryStop why) {
  switch (why) {
    case HistoryStop::Start: return B5("沒有可以復原的步驟");
    case HistoryStop::Oldest: return B5("更早的步驟已不保留 (最多 500 步)");
    case HistoryStop::TraceChanged: return B5("追縱方式或暫存區已改變, 之前的步驟不能復原");
    case HistoryStop::BufferRewritten: return B5("暫存區已被改寫, 之前的步驟不能復原");
    case HistoryStop::Shell: return B5("執行過 Shell, 之前的步驟不能復原");
  }
  return {};
}

UndoHistory::Done& UndoHistory::Ring::next() {
  if (slots_.capacity() < kSlots) slots_.reserve(kSlots);  // never moved once made
  const size_t i = at(count_);
  while (slots_.size() <= i) slots_.emplace_back();
  return slots_[i];
}

UndoHistory::Rows UndoHistory::differingRows(const uint8_t* a, const uint8_t* b) {
  // One block compare for the picture (most keys leave it as it was); then row by row from the
  // top to the first row that differs and from the bottom to the last.
  const auto row = [](const uint8_t* cells, int r) { return cells + static_cast<size_t>(r) * kRowBytes; };
  const int rows = static_cast<int>(kPictureRows);
  if (std::memcmp(a, b, PictureBytes) == 0) return {};
  Rows found;
  while (std::memcmp(row(a, found.first), row(b, found.first), kRowBytes) == 0) ++found.first;
  found.last = rows - 1;
  while (std::memcmp(row(a, found.last), row(b, found.last), kRowBytes) == 0) --found.last;
  return found;
}

void UndoHistory::keepRows(Done& d, const uint8_t* was, Rows rows) {
  if (!rows.any()) return;
  const auto [first, last] = rows;
  const auto row = [was](int r) { return was + r * kRowBytes; };
  if (d.rows.empty()) {
    d.firstRow = first;
    d.rows.assign(row(first), row(last + 1));
    return;
  }
  // The rows outside those kept are still as they were before the step: taken from was.
  const int keptEnd = d.firstRow + static_cast<int>(d.rows.size() / kRowBytes);
  if (last + 1 > keptEnd) d.rows.insert(d.rows.end(), row(keptEnd), row(last + 1));
  if (first < d.firstRow) {
    d.rows.insert(d.rows.begin(), row(first), row(d.firstRow));
    d.firstRow = first;
  }
}

void UndoHistory::followRows(const uint8_t* now, Rows rows) {
  if (!rows.any()) return;
  const size_t at = static_cast<size_t>(rows.first) * kRowBytes;
  std::memcpy(cellsBefore_.data() + at, now + at, static_cast<size_t>(rows.last - rows.first + 1) * kRowBytes);
}

void UndoHistory::beforeKey(Editor& ed) {
  key_ = ed.st.lastKey;
  endedThisKey_ = false;
  mergeWithLast_ = ((leadOpen_ && isTypedByte(key_)) || groupHasStep_) && !done_.empty();
  leadOpen_ = false;
  writesBefore_ = ed.trace.file().writes();
  fileBefore_ = ed.trace.file().id();
  ed.trace.file().beginKey();
  Done& c = done_.next();
  c.sizeAfter = -1;
  c.wrote = false;
  c.start = -1;
  c.own.clear();
  c.file = FileId{};
  c.firstRow = 0;
  c.rows.clear();
  capture(ed, c.before);
  if (!cellsKnown_) std::memcpy(cellsBefore_.data(), ed.con.screen().data(), PictureBytes);
  cellsKnown_ = true;
}

void UndoHistory::noteWrites(Editor& ed, Done& d, long long size) {
  const long long from = candidate().traceSize;
  if (size <= from || size < 0) return;
  const bool first = !d.wrote;
  d.wrote = true;
  const FileId file = ed.trace.file().id();
  const std::string& written = ed.trace.file().written();
  long long start = -1;
  if (file.valid && file == fileBefore_ && from >= 0) {
    start = from;
  } else if (file.valid && size == static_cast<long long>(written.size())) {
    start = 0;  // the file was created again by this key: all it holds is the key's own
  }
  // A step whose bytes follow what it wrote before, in the same file, keeps one run of bytes.
  if (start < 0 || (!first && (d.start < 0 || file != d.file || start != d.sizeAfter))) {
    d.start = -1;
    return;
  }
  if (first) {
    d.start = start;
    d.file = file;
  }
  const long long n = size - start;
  if (n == static_cast<long long>(written.size())) {
    d.own += written;
  } else {
    // Bytes that reached the file some other way (a played file's copy): read back as they are.
    std::string tail;
    if (!readTail(tracePath(ed), start, n, tail)) {
      d.start = -1;
      return;
    }
    d.own += tail;
  }
}

void UndoHistory::afterKey(Editor& ed) {
  if (key_ == keys::AltU || key_ == keys::AltN || endedThisKey_) {
    cellsKnown_ = false;
    return;
  }
  const auto& st = ed.st;
  const StepState& before = candidate();
  const EditorState& was = before.st;
  if (key_ == keys::AltO) {
    end(HistoryStop::Shell);
    return;
  }
  if (st.traceMode != was.traceMode || st.traceFileName != was.traceFileName) {
    end(HistoryStop::TraceChanged);
    return;
  }
  const bool recorded = ed.trace.file().writes() != writesBefore_;
  const long long size = traceSize(ed);
  if (!recorded && size != before.traceSize) {
    // Emptied by the trace dialog, or written over by a copy: the kept lengths mean nothing now.
    end(HistoryStop::BufferRewritten);
    return;
  }
  const uint8_t* now = ed.con.screen().data();
  const Rows drawn = differingRows(cellsBefore_.data(), now);
  const bool drew = drawn.any();
  const bool colours = st.fgBase != was.fgBase || st.fgFlags != was.fgFlags || st.bgColour != was.bgColour;
  const bool channel = !(ed.con.ansi().kept() == before.channel);
  const bool pending = st.pendingText != was.pendingText;  // a first byte waiting to be recorded
  if (!drew && !colours && !recorded && !channel && !pending) return;

  if (mergeWithLast_) {
    keepRows(done_.back(), cellsBefore_.data(), drawn);
    followRows(now, drawn);
    if (recorded) noteWrites(ed, done_.back(), size);
    done_.back().sizeAfter = size;
    return;
  }
  undone_.clear();
  if (done_.size() == Steps) {
    done_.pop_front();
    stop_ = HistoryStop::Oldest;
  }
  // The slot that holds the state from before the key becomes the step.
  Done& d = done_.next();
  d.sizeAfter = size;
  keepRows(d, cellsBefore_.data(), drawn);
  followRows(now, drawn);
  if (recorded) noteWrites(ed, d, size);
  done_.pushNext();
  leadOpen_ = isTypedByte(key_) && ed.trace.leadWaiting();
  groupHasStep_ = grouping_;
}

void UndoHistory::end(HistoryStop why) {
  cellsKnown_ = false;
  done_.clear();
  undone_.clear();
  stop_ = why;
  leadOpen_ = false;
  groupHasStep_ = false;
  endedThisKey_ = true;
}

size_t UndoHistory::memoryUsed() const {
  auto heap = [](const EditorState& st) {
    size_t n = 0;
    auto add = [&n](const std::string& s) {
      if (s.capacity() > std::string().capacity()) n += s.capacity() + 1;
    };
    for (const std::string* s : {&st.traceFileName, &st.pendingText, &st.gridChar,
                                 &st.gridItemsText, &st.objectText, &st.playFileName, &st.cellText})
      add(*s);
    for (const auto& s : st.gridItems) add(s);
    return n;
  };
  size_t n = sizeof(*this) + done_.capacityBytes();
  done_.each([&](const Done& d) { n += heap(d.before.st) + d.own.capacity() + d.rows.capacity(); });
  for (const auto& u : undone_) n += sizeof(u) + heap(u.state.st) + u.records.capacity();
  n += (undone_.capacity() - undone_.size()) * sizeof(Undone);
  return n;
}

void UndoHistory::undo(Editor& ed) {
  leadOpen_ = false;
  endGroup();
  if (done_.empty()) {
    refuse(ed, historyStopText(stop_));
    return;
  }
  const Done& d = done_.back();
  Undone u;
  u.screen = ed.con.screen();
  capture(ed, u.state);
  const long long now = traceSize(ed, Length::OnDisk);
  u.size = now;
  bool keepRecords = false;
  if (d.wrote) {
    // Only the step's own bytes are cut: the same file, under the same name, ending in exactly
    // what the step wrote. Anything else means another program changed the buffer.
    const std::filesystem::path path = tracePath(ed);
    const long long n = d.sizeAfter - d.start;
    if (d.start < 0 || now != d.sizeAfter || !ed.trace.file().isOpen() || ed.trace.file().id() != d.file ||
        fileIdOf(path) != d.file) {
      keepRecords = true;
    } else if (!readTail(path, d.start, n, u.records)) {
      refuse(ed, cutFailedText());
      return;
    } else if (u.records != d.own) {
      keepRecords = true;
      u.records.clear();
    } else if (!ed.trace.file().truncateTo(d.start)) {
      refuse(ed, cutFailedText());
      return;
    } else {
      u.size = d.start;
    }
  }
  if (!d.rows.empty())
    std::memcpy(ed.con.screen().data() + d.firstRow * kRowBytes, d.rows.data(), d.rows.size());
  apply(ed, d.before, keepRecords);
  undone_.push_back(std::move(u));
  done_.pop_back();
  if (keepRecords) refuse(ed, recordsStayText());
}

void UndoHistory::redo(Editor& ed) {
  leadOpen_ = false;
  endGroup();
  if (undone_.empty()) {
    refuse(ed, nothingToRedoText());
    return;
  }
  const Undone& u = undone_.back();
  if (!u.records.empty()) {
    if (traceSize(ed, Length::OnDisk) != u.size) {
      refuse(ed, redoChangedText());
      return;
    }
    if (!ed.trace.file().isOpen() || !ed.trace.file().write(u.records)) {  // whole or nothing
      refuse(ed, redoWriteFailedText());
      return;
    }
  }
  Done& d = done_.next();
  capture(ed, d.before);
  d.before.traceSize = u.size;
  d.sizeAfter = traceSize(ed);
  d.wrote = !u.records.empty();
  d.start = d.wrote ? u.size : -1;
  d.own = u.records;
  d.file = d.wrote ? ed.trace.file().id() : FileId{};
  d.firstRow = 0;
  d.rows.clear();
  keepRows(d, ed.con.screen().data(), differingRows(ed.con.screen().data(), u.screen.data()));
  ed.con.screen() = u.screen;
  apply(ed, u.state, false);
  done_.pushNext();
  undone_.pop_back();
}

void undoStep(Editor& ed) { ed.undo.undo(ed); }
void redoStep(Editor& ed) { ed.undo.redo(ed); }
void endUndoHistory(Editor& ed, HistoryStop why) { ed.undo.end(why); }

}  // namespace kob
