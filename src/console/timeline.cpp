/*
 * Lets bytes into a console at a serial line's pace and reports frames at sample times. feed draws
 * what is due by the next sample, then holds that frame until a further byte proves the file goes
 * on. end sends the final frame in place of one still held.
 */
#include "console/timeline.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kob {

namespace {
constexpr int64_t MicrosPerSecond = 1000000;
constexpr int64_t BitsPerByte = 10;
constexpr int64_t All = std::numeric_limits<int64_t>::max() / 4;
}  // namespace

int64_t LineClock::dueBy(int64_t t) const {
  if (bps_ == 0) return All;
  if (t < t0_) return base_;
  return base_ + (t - t0_) * bps_ / (BitsPerByte * MicrosPerSecond);
}

int64_t LineClock::arrival(int64_t k) const {
  if (bps_ == 0 || k <= base_) return t0_;
  // Rounding up agrees with dueBy: at 9600 bits a second byte 1 gives 1042, where dueBy says 1,
  // while at 1041 it says 0.
  const int64_t scaled = (k - base_) * BitsPerByte * MicrosPerSecond;
  return t0_ + (scaled + bps_ - 1) / bps_;  // rounded up: never before its time
}

void LineClock::change(int64_t t, int64_t drawn, int bitsPerSecond) {
  // After an unlimited speed dueBy would give All, so counting restarts at the bytes drawn.
  base_ = bps_ == 0 ? drawn : std::max(drawn, dueBy(t));
  t0_ = t;
  bps_ = std::max(bitsPerSecond, 0);
}

Timeline::Timeline(AnsiConsole& console, int bitsPerSecond, int64_t frameMicros, FrameSink frame)
    : console_(console),
      clock_(bitsPerSecond),
      period_(std::max<int64_t>(frameMicros, 1)),
      frame_(std::move(frame)),
      next_(period_) {}

int64_t Timeline::sampleAfter(int64_t t) const { return (t / period_ + 1) * period_; }

// The minus 1 keeps a byte arriving exactly on a sample in it: with period 40000, arrival 80000
// gives 80000, not 120000.
void Timeline::nextWithNews(int64_t t) {
  // The first sample after t by which another byte has come.
  next_ = std::max(sampleAfter(t), sampleAfter(clock_.arrival(drawn_ + 1) - 1));
}

void Timeline::emit(int64_t at, bool final) {
  if (frame_) frame_(at, final);
}

void Timeline::draw(std::string_view& bytes, int64_t n) {
  const auto k = static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(bytes.size())));
  console_.write(bytes.substr(0, k));
  bytes.remove_prefix(k);
  drawn_ += static_cast<int64_t>(k);
}

void Timeline::feed(std::string_view bytes) {
  if (!started_) {
    started_ = true;
    nextWithNews(0);
    emit(0, false);
  }
  while (!bytes.empty()) {
    if (finished_ || clock_.unlimited()) {
      draw(bytes, static_cast<int64_t>(bytes.size()));
      return;
    }
    if (waiting_) {
      // The sample's bytes are drawn; half a pair still waits for its second byte.
      if (console_.leadPending()) {
        draw(bytes, 1);
        continue;
      }
      // The state moves on before the sink runs, so a setSpeed called from the sink is not
      // overwritten here.
      waiting_ = false;
      const int64_t at = next_;
      nextWithNews(at);
      emit(at, false);
      continue;
    }
    const int64_t room = clock_.dueBy(next_) - drawn_;
    if (room > 0) {
      draw(bytes, room);
      continue;
    }
    // Everything due by the sample is drawn and more follows: the sample's frame is due.
    waiting_ = true;
  }
}

void Timeline::end() {
  started_ = true;
  waiting_ = false;
  emit(finished_ ? finishedAt_ : lastArrival(), true);
}

void Timeline::setSpeed(int64_t t, int bitsPerSecond) {
  clock_.change(t, drawn_, bitsPerSecond);
  // While a frame is held, next_ is its time and must stay; feed picks the following sample at the
  // new speed.
  if (!clock_.unlimited() && !waiting_) nextWithNews(t);
}

void Timeline::finish(int64_t t) {
  finished_ = true;
  finishedAt_ = t;
}

// For t above 0 the period is t, so no sample falls between the start and t. The rest of a piece
// may be drawn after that frame, so the sink copies the screen.
TextScreen Timeline::frameAt(std::string_view bytes, int bitsPerSecond, int64_t t, const TextScreen& start) {
  TextScreen screen = start, shown = start;
  AnsiConsole con(screen);
  bool past = false;
  Timeline tl(con, bitsPerSecond, std::max<int64_t>(t, 1), [&](int64_t at, bool) {
    if (at <= t && !past) shown = screen;
    past = past || at >= t;
  });
  con.open();
  constexpr size_t Piece = 4096;
  while (!bytes.empty() && !past) {
    const size_t n = std::min(Piece, bytes.size());
    tl.feed(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
  if (!past) tl.end();
  con.close();
  return shown;
}

}  // namespace kob
