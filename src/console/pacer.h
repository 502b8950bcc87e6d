// Paced playback: bytes go through the ANSI console at an emulated serial line speed (ten bits
// a byte, 8N1) and the screen is presented in frames, so that a picture is seen to grow.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/ansi_console.h"

namespace kob {

// The line speeds in bits per second, slowest first; 0 is "unlimited" and comes last.
inline constexpr int LineSpeeds[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200, 0};
inline constexpr int DefaultLineSpeed = 38400;
bool isLineSpeed(int bitsPerSecond);
// A line speed as an option's value: "" when the text is one of the steps, else what is wrong.
std::string parseLineSpeed(const std::string& text, int& bitsPerSecond);
// The next step up or down; the ends stay where they are.
int fasterLineSpeed(int bitsPerSecond);
int slowerLineSpeed(int bitsPerSecond);

class Pacer {
 public:
  struct Port {
    std::function<int64_t()> now;             // monotonic clock, microseconds
    std::function<bool(int64_t)> sleepUntil;  // true when woken early by input
    std::function<void()> present;            // show the screen now
    std::function<void(Pacer&)> input;        // look at waiting keys (after a wake-up, before each frame)
  };
  // At most one frame in this many microseconds (about 60 a second).
  static constexpr int64_t FrameMicros = 16667;
  // With no speed limit the clock is read after each chunk of this many bytes.
  static constexpr size_t UnlimitedChunk = 4096;

  Pacer(AnsiConsole& console, Port port, int bitsPerSecond);

  // Sends bytes on from where the last call stopped: returns once all of them are drawn, each
  // not before its time. The schedule runs on across calls.
  void send(std::string_view bytes);
  // The final frame: presented as soon as the last byte is drawn.
  void end();

  // A new speed from now on (0: unlimited); the bytes already drawn keep their times.
  void setSpeed(int bitsPerSecond);
  int speed() const { return bps_; }
  // The rest is drawn without pauses and without frames until end().
  void finish() { finished_ = true; }
  bool finished() const { return finished_; }
  int64_t bytesSent() const { return sent_; }
  int frames() const { return frames_; }

 private:
  void start(int64_t now);
  int64_t dueBy(int64_t t) const;     // bytes whose time has come at t
  int64_t dueTime(int64_t k) const;  // when byte k (counted from 1) is due
  void frame(int64_t now);

  AnsiConsole& console_;
  Port port_;
  int bps_;
  bool started_ = false;
  bool finished_ = false;
  int64_t sent_ = 0;
  int64_t base_ = 0;   // bytes sent when the present speed began
  int64_t t0_ = 0;     // when it began
  int64_t nextFrame_ = 0;
  int frames_ = 0;
};

}  // namespace kob
