#include "console/pacer.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kob {

namespace {
constexpr int64_t MicrosPerSecond = 1000000;
constexpr int64_t BitsPerByte = 10;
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
    if (text == std::to_string(bps)) {
      bitsPerSecond = bps;
      return "";
    }
  }
  std::string steps;
  for (const int bps : LineSpeeds) {
    if (bps == 0) continue;
    steps += std::to_string(bps) + ", ";
  }
  steps.resize(steps.size() - 2);
  return "--baud takes " + steps + " or 0 (unlimited), not '" + text + "'";
}

int fasterLineSpeed(int bitsPerSecond) {
  const int i = stepOf(bitsPerSecond);
  return i < 0 ? DefaultLineSpeed : LineSpeeds[std::min(i + 1, StepCount - 1)];
}

int slowerLineSpeed(int bitsPerSecond) {
  const int i = stepOf(bitsPerSecond);
  return i < 0 ? DefaultLineSpeed : LineSpeeds[std::max(i - 1, 0)];
}

Pacer::Pacer(AnsiConsole& console, Port port, int bitsPerSecond)
    : console_(console), port_(std::move(port)), bps_(std::max(bitsPerSecond, 0)) {}

void Pacer::start(int64_t now) {
  started_ = true;
  t0_ = now;
  base_ = 0;
  nextFrame_ = now + FrameMicros;
}

int64_t Pacer::dueBy(int64_t t) const {
  return base_ + (t - t0_) * bps_ / (BitsPerByte * MicrosPerSecond);
}

int64_t Pacer::dueTime(int64_t k) const {
  const int64_t scaled = (k - base_) * BitsPerByte * MicrosPerSecond;
  return t0_ + (scaled + bps_ - 1) / bps_;  // rounded up: never before its time
}

void Pacer::setSpeed(int bitsPerSecond) {
  if (started_) {
    // The bytes due by now under the old speed keep their times; the new one counts from now.
    const int64_t now = port_.now();
    base_ = bps_ == 0 ? sent_ : std::max(sent_, dueBy(now));
    t0_ = now;
  }
  bps_ = std::max(bitsPerSecond, 0);
}

void Pacer::frame(int64_t now) {
  if (port_.input) port_.input(*this);
  port_.present();
  ++frames_;
  nextFrame_ += FrameMicros;
  if (nextFrame_ <= now) nextFrame_ = now + FrameMicros;
}

void Pacer::send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (finished_) {
      console_.write(bytes);
      sent_ += static_cast<int64_t>(bytes.size());
      return;
    }
    const int64_t now = port_.now();
    if (!started_) start(now);
    size_t n = bps_ == 0 ? UnlimitedChunk : static_cast<size_t>(std::max<int64_t>(dueBy(now) - sent_, 0));
    n = std::min(n, bytes.size());
    if (n > 0) {
      console_.write(bytes.substr(0, n));
      bytes.remove_prefix(n);
      sent_ += static_cast<int64_t>(n);
    }
    if (bytes.empty()) return;  // the next call goes on, or end() shows the last frame
    const bool half = console_.leadPending();
    if (now >= nextFrame_ && !half) {
      frame(now);
      continue;
    }
    if (bps_ == 0) continue;
    // Everything due is drawn: sleep until the next frame, or until the next byte when that
    // comes later or when half a Big5 pair waits for its second byte.
    const int64_t next = dueTime(sent_ + 1);
    const int64_t wake = half ? next : std::max(nextFrame_, next);
    if (port_.sleepUntil(wake) && port_.input) port_.input(*this);
  }
}

void Pacer::end() {
  const int64_t now = port_.now();
  if (!started_) start(now);
  frame(now);
}

}  // namespace kob
