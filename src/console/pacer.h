// Paced playback: bytes go through the ANSI console at an emulated serial line speed and the
// screen is presented in frames, so that a picture is seen to grow. The frames are the
// timeline's (console/timeline.h); the pacer sleeps until each one's time and presents it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/ansi_console.h"
#include "console/timeline.h"

namespace kob {

// The line speeds in bits per second, slowest first; 0 is "unlimited" and comes last.
inline constexpr int LineSpeeds[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200, 0};
inline constexpr int DefaultLineSpeed = 38400;
bool isLineSpeed(int bitsPerSecond);
// The steps above 0 as text, slowest first, each followed by separator but the last; the default
// step also by defaultMark (" (default)"). The texts that name the steps are made from it.
std::string lineSpeedSteps(const char* separator, const char* defaultMark = "");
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

  // Sends bytes on from where the last call stopped: returns once all of them are drawn (the
  // last ones may wait, drawn, for the next frame's time). The schedule runs on across calls.
  void send(std::string_view bytes);
  // The final frame: presented as soon as the last byte is drawn.
  void end();

  // A new speed from now on (0: unlimited); the bytes already drawn keep their times.
  void setSpeed(int bitsPerSecond);
  int speed() const { return timeline_.speed(); }
  // The rest is drawn without pauses and without frames until end().
  void finish();
  bool finished() const { return timeline_.finished(); }
  int64_t bytesSent() const { return timeline_.bytesDrawn(); }
  int frames() const { return frames_; }

 private:
  void start();
  int64_t sinceStart() const { return port_.now() - t0_; }
  void frame(int64_t at, bool final);  // the timeline's frame, at its time
  void present();

  AnsiConsole& console_;
  Port port_;
  Timeline timeline_;
  bool started_ = false;
  int64_t t0_ = 0;         // when the first byte was sent
  int64_t nextFrame_ = 0;  // at no limit: the next frame by the clock
  int frames_ = 0;
};

}  // namespace kob
