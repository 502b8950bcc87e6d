// Undo (Alt-U) and redo (Alt-N) of steps. A step is what one key of the main loop did to the
// picture, the drawing colours or the open trace buffer; undo gives back the screen and the
// editor's state from before it and cuts the step's records off the end of the trace buffer,
// so that the animation never shows it. Redo appends the same records again.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/trace.h"
#include "ansi/trace_replay.h"
#include "console/ansi_console.h"
#include "console/key.h"
#include "console/text_screen.h"
#include "core/editor_state.h"

namespace kob {

struct Editor;

// Why there is nothing further back to undo.
enum class HistoryStop {
  Start,            // no step since the editor started
  Oldest,           // the oldest steps were dropped to keep the history bounded
  TraceChanged,     // tracing was switched, or another trace buffer chosen
  BufferRewritten,  // the trace buffer was rewritten, replaced or changed by a copy
  Shell,            // the shell ran: the buffer may have changed outside
};

// Everything a step can change but the picture's cells, kept from before it.
struct StepState {
  TextScreen::Pen pen{};
  std::array<uint8_t, TextScreen::Cols * 2> statusRow{};  // row 25
  EditorState st;
  AnsiConsole::Kept channel{};
  TraceReplay::State replay{};  // playback's console after the buffer
  long long traceSize = -1;  // bytes in the open trace buffer; -1 when not tracing
};

class UndoHistory {
 public:
  static constexpr size_t Steps = 500;
  // Rows 1..24, the cells a step can draw on (row 25 is the status line).
  static constexpr size_t PictureBytes = (TextScreen::Rows - 1) * TextScreen::Cols * 2;

  // The main loop brackets every key with these two.
  void beforeKey(Editor& ed);
  void afterKey(Editor& ed);
  // Forget every step: nothing before this point can be undone or redone.
  void end(HistoryStop why);
  // The keys between these two are one step, however many of them change something (a drag of
  // the mouse, a paste).
  void beginGroup() {
    grouping_ = true;
    groupHasStep_ = false;
  }
  void endGroup() { grouping_ = groupHasStep_ = false; }
  // The picture may have been drawn on outside the keys (a new main loop): the next key takes
  // its cells whole.
  void pictureChanged() { cellsKnown_ = false; }
  bool grouping() const { return grouping_; }

  size_t undoable() const { return done_.size(); }
  size_t redoable() const { return undone_.size(); }
  HistoryStop stop() const { return stop_; }
  // Bytes held by the history, the kept screens and states included.
  size_t memoryUsed() const;

  void undo(Editor& ed);
  void redo(Editor& ed);

 private:
  struct Done {
    StepState before;
    // The rows of the picture the step drew on, from firstRow on, as they were before it. Undo
    // gives back only these: the other rows are the same before and after the step, and any
    // later key that draws is a step of its own, undone before this one.
    int firstRow = 0;
    std::vector<uint8_t> rows;
    long long sizeAfter = -1;  // the trace buffer's length right after the step
    // What the step put into the trace buffer: its bytes, where they begin (-1 when that is not
    // known) and the file they went to. Undo cuts them only from that file, and only while they
    // are still there as written.
    bool wrote = false;
    long long start = -1;
    std::string own;
    FileId file{};
  };
  struct Undone {
    TextScreen screen;         // as it was when the step was undone
    StepState state;
    long long size = -1;       // the trace buffer's length the redo starts from
    std::string records;       // what the undo cut off, appended again by redo
  };

  // The steps kept, oldest first, in slots that are used again. The slot after the newest holds
  // the key being handled, captured before it; a key that makes a step keeps it where it is, so
  // a step costs no copy and no allocation beyond the one capture every key takes.
  class Ring {
   public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Done& back() { return slots_[at(count_ - 1)]; }
    void pop_back() { --count_; }
    void pop_front() {
      first_ = at(1);
      --count_;
    }
    void clear() {  // the slot after the newest stays where it is
      first_ = at(count_);
      count_ = 0;
    }
    // The slot after the newest, made when first needed.
    Done& next();
    // The slot after the newest becomes the newest step.
    void pushNext() { ++count_; }
    template <typename F>
    void each(F f) const {
      for (size_t i = 0; i < count_; ++i) f(slots_[at(i)]);
    }
    size_t capacityBytes() const { return slots_.capacity() * sizeof(Done); }

   private:
    static constexpr size_t kSlots = Steps + 1;
    size_t at(size_t i) const { return (first_ + i) % kSlots; }
    std::vector<Done> slots_;
    size_t first_ = 0, count_ = 0;
  };

  // What this key put into the trace buffer, added to d; size is the buffer's length now.
  void noteWrites(Editor& ed, Done& d, long long size);
  // Rows of the picture, first to last (0 is row 1); none when first > last.
  struct Rows {
    int first = 0, last = -1;
    bool any() const { return first <= last; }
  };
  // The first and the last row of the picture in which a and b differ.
  static Rows differingRows(const uint8_t* a, const uint8_t* b);
  // The given rows of was kept in d; d's rows grow to take them beside those it holds.
  static void keepRows(Done& d, const uint8_t* was, Rows rows);
  // The given rows of the picture now taken into cellsBefore_.
  void followRows(const uint8_t* now, Rows rows);
  // The state from before the key being handled.
  StepState& candidate() { return done_.next().before; }

  Ring done_;
  std::vector<Undone> undone_;
  HistoryStop stop_ = HistoryStop::Start;

  // The key being handled, and the picture's cells from before it (a step keeps only the rows
  // it drew on). Between keys only the status line is drawn, so the cells after a key are those
  // before the next: a key updates the rows it drew on. After undo, redo, a cleared history or
  // a new main loop they are taken whole again.
  Key key_{};
  std::array<uint8_t, PictureBytes> cellsBefore_{};
  bool cellsKnown_ = false;
  unsigned long writesBefore_ = 0;
  FileId fileBefore_{};
  bool mergeWithLast_ = false;  // the second byte of a Big5 pair joins its first byte's step
  bool leadOpen_ = false;       // the last step typed a first byte, its partner may follow
  bool endedThisKey_ = false;
  bool grouping_ = false;      // between beginGroup and endGroup
  bool groupHasStep_ = false;  // the group's step is the last one done
};

void undoStep(Editor& ed);  // Alt-U
void redoStep(Editor& ed);  // Alt-N
// Called by operations that rewrite or replace the trace buffer.
void endUndoHistory(Editor& ed, HistoryStop why);

// The short message Alt-U shows when it stops, for each reason.
std::string_view historyStopText(HistoryStop why);

}  // namespace kob
