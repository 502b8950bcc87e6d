/*
 * Plays bytes at a line speed and shows the screen while they are drawn. With a limit, send()
 * feeds the timeline, which calls frame() back, and frame() sleeps until its time is due; without
 * one, send() draws in chunks and checks the clock itself. Timeline times count from t0_, which
 * start() sets once, so later sends stay on the same schedule. The input port gets the pacer
 * itself and may change its speed or finish it during a wait.
 */
#include "console/pacer.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kob {

namespace {
constexpr int StepCount = static_cast<int>(std::size(LineSpeeds));

int stepOf(int bps) {
  for (int i = 0; i < StepCount; ++i)
    if (LineSpeeds[i] == bps) return i;
  return -1;
}
}  // namespace

bool isLineSpeed(int bitsPerSecond) { return stepOf(bitsPerSecond) >= 0; }

std::string parseLineSpeed(const std::string& text, int& bitsPerSecond) {
  for (const int bps : LineSpeeds) {
    // Only the exact digits match, so 09600 is refused; on failure bitsPerSecond keeps its value.
    if (text == std::to_string(bps)) {
      bitsPerSecond = bps;
      return "";
    }
  }
  return "--baud takes " + lineSpeedSteps(", ") + " or 0 (unlimited), not '" + text + "'";
}

std::string lineSpeedSteps(const char* separator, const char* defaultMark) {
  std::string steps;
  for (const int bps : LineSpeeds) {
    if (bps == 0) continue;
    if (!steps.empty()) steps += separator;
    steps += std::to_string(bps);
    if (bps == DefaultLineSpeed) steps += defaultMark;
  }
  return steps;
}

int fasterLineSpeed(int bitsPerSecond) {
  const int i = stepOf(bitsPerSecond);
  // From 115200 a step up reaches 0, unlimited, and stays there; a speed outside the table goes to
  // the default.
  return i < 0 ? DefaultLineSpeed : LineSpeeds[std::min(i + 1, StepCount - 1)];
}

int slowerLineSpeed(int bitsPerSecond) {
  const int i = stepOf(bitsPerSecond);
  return i < 0 ? DefaultLineSpeed : LineSpeeds[std::max(i - 1, 0)];
}

Pacer::Pacer(AnsiConsole& console, Port port, int bitsPerSecond)
    : console_(console),
      port_(std::move(port)),
      timeline_(console, bitsPerSecond, FrameMicros, [this](int64_t at, bool final) { frame(at, final); }) {}

void Pacer::start() {
  if (started_) return;
  started_ = true;
  t0_ = port_.now();
  nextFrame_ = t0_ + FrameMicros;
}

void Pacer::present() {
  if (port_.input) port_.input(*this);
  port_.present();
  ++frames_;
}

void Pacer::frame(int64_t at, bool final) {
  if (at == 0 && !final) return;  // the start: the screen as it already shows
  // Not before its time, nor before the second half of a pair it shows has come.
  const int64_t due = t0_ + (final ? at : std::max(at, timeline_.lastArrival()));
  // The input port can call finish() during the wait, which ends the loop and leaves only the
  // final frame to show.
  while (!finished() && port_.now() < due) {
    if (!port_.sleepUntil(due)) break;
    if (port_.input) port_.input(*this);
  }
  if (final || !finished()) present();
}

void Pacer::setSpeed(int bitsPerSecond) {
  timeline_.setSpeed(started_ ? sinceStart() : 0, bitsPerSecond);
  if (started_) nextFrame_ = port_.now() + FrameMicros;
}

void Pacer::finish() {
  if (!finished()) timeline_.finish(started_ ? sinceStart() : 0);
}

void Pacer::send(std::string_view bytes) {
  start();
  while (!bytes.empty()) {
    if (timeline_.speed() != 0 || finished()) {
      timeline_.feed(bytes);
      return;
    }
    // No speed limit: drawn in chunks, a frame whenever the clock says one is due.
    const size_t n = std::min(UnlimitedChunk, bytes.size());
    timeline_.feed(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (bytes.empty() || finished()) continue;
    const int64_t now = port_.now();
    if (now >= nextFrame_ && !console_.leadPending()) {
      present();
      nextFrame_ += FrameMicros;
      // After a slow chunk the missed frames are dropped: due at 16667 with the clock at 50000,
      // the next is 66667, not 33334.
      if (nextFrame_ <= now) nextFrame_ = now + FrameMicros;
    }
  }
}

void Pacer::end() {
  start();
  timeline_.end();
}

}  // namespace kob
