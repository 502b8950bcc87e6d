// The timeline of a played file: which of its bytes a serial line has delivered by a given
// moment, and the frames sampled from it at a rate. Every animated output takes its frames from
// here: paced playback (Alt-P, `kobaltine play`) sleeps until each frame's time and shows it;
// the exports write each frame with its time.
//
// What it guarantees:
// - The line's law: byte k (counted from 1, line ends already dropped, so they cost no time)
//   arrives at ceil(k * 10 / bps) seconds from the start (ten bits a byte); the frame at time t
//   shows every byte that has arrived by t, and no later byte but one.
// - The one later byte: a frame never shows half a Big5 pair. When the last byte due is the
//   first byte of a pair, the frame waits for the second and shows it too.
// - Frames are sampled at the multiples of the frame period (the rate), counted from the start;
//   a sample that would show nothing new is left out. The first frame is the start at time 0
//   (what the screen showed before any byte came); the last is the final picture, at the time
//   its last byte arrives (0 for an empty file, or at an unlimited speed).
// - A speed changed on the way counts from the moment of the change; the bytes already drawn
//   keep their times.
// The bytes are fed in pieces of any size (so a file of any size plays in bounded memory); the
// frames come out in order of time. Nothing is allocated per byte.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "console/ansi_console.h"
#include "console/text_screen.h"

namespace kob {

// The line's law at one speed, from a starting point: base bytes were drawn by time t0.
class LineClock {
 public:
  explicit LineClock(int bitsPerSecond) : bps_(bitsPerSecond < 0 ? 0 : bitsPerSecond) {}
  int speed() const { return bps_; }
  bool unlimited() const { return bps_ == 0; }
  // Bytes whose time has come by t (at an unlimited speed: all of them).
  int64_t dueBy(int64_t t) const;
  // When byte k (from 1) arrives; never before its time.
  int64_t arrival(int64_t k) const;
  // A new speed from time t, when drawn bytes are drawn: the bytes due by then keep their times.
  void change(int64_t t, int64_t drawn, int bitsPerSecond);

 private:
  int bps_;
  int64_t base_ = 0, t0_ = 0;
};

class Timeline {
 public:
  // A frame: the console's screen at time at (microseconds from the start). final marks the last.
  using FrameSink = std::function<void(int64_t at, bool final)>;

  // Frames of what bytes do to console's screen at bitsPerSecond, sampled every frameMicros.
  Timeline(AnsiConsole& console, int bitsPerSecond, int64_t frameMicros, FrameSink frame);

  // Interprets the next bytes, calling the frame sink at each sample passed on the way (before
  // the bytes that come after it are drawn).
  void feed(std::string_view bytes);
  // The start frame (when no byte was fed) and the final frame.
  void end();

  // A new speed from time t on (0: unlimited, no frames until the end).
  void setSpeed(int64_t t, int bitsPerSecond);
  int speed() const { return clock_.speed(); }
  // The rest is drawn at once: no frame but the final one, which comes at time t.
  void finish(int64_t t);
  bool finished() const { return finished_; }

  int64_t bytesDrawn() const { return drawn_; }
  // When the last byte drawn arrived on the line (0 when none was).
  int64_t lastArrival() const { return drawn_ > 0 ? clock_.arrival(drawn_) : 0; }
  // The next sample time.
  int64_t nextSample() const { return next_; }

  // The picture the frame at time t shows, for bytes played on start (a blank screen at
  // attribute 07 unless given).
  static TextScreen frameAt(std::string_view bytes, int bitsPerSecond, int64_t t, const TextScreen& start = TextScreen());

 private:
  void draw(std::string_view& bytes, int64_t n);
  void emit(int64_t at, bool final);
  int64_t sampleAfter(int64_t t) const;  // the first sample time later than t
  void nextWithNews(int64_t t);

  AnsiConsole& console_;
  LineClock clock_;
  int64_t period_;
  FrameSink frame_;
  int64_t drawn_ = 0;
  int64_t next_;              // the next sample time
  bool waiting_ = false;      // the sample next_ is reached; its frame waits for a pair's end
  bool started_ = false;      // the start frame is out
  bool finished_ = false;
  int64_t finishedAt_ = 0;
};

}  // namespace kob
