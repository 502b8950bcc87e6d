// The pacer on the scripted platform's virtual clock: the schedule of bytes and frames at every
// line speed, the speed steps, no frame with half a Big5 pair, and the unlimited speed.
#include "console/pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/scripted_platform.h"
#include "console/text_screen.h"

namespace {

using kob::Pacer;
using kob::TextScreen;

constexpr int64_t F = Pacer::FrameMicros;

struct Frame {
  int64_t at;
  int64_t sent;
  bool half;
};

// A pacer drawing into its own screen, on the scripted platform's clock; every frame noted.
struct PaceRig {
  kob::ScriptedPlatform plat;
  TextScreen scr;
  kob::AnsiConsole con{scr};
  std::vector<Frame> frames;
  Pacer* self = nullptr;
  Pacer pacer;

  explicit PaceRig(int bps, kob::Pacer::Port port = {})
      : pacer(con, withDefaults(std::move(port)), bps) {
    self = &pacer;
  }

  Pacer::Port withDefaults(Pacer::Port p) {
    if (!p.now) p.now = [this] { return plat.nowMicros(); };
    if (!p.sleepUntil) p.sleepUntil = [this](int64_t t) { return plat.waitInputUntil(t); };
    p.present = [this] { frames.push_back({plat.nowMicros(), self->bytesSent(), con.leadPending()}); };
    return p;
  }
  // The bytes sent in pieces of the given length, as a file's lines arrive.
  void play(const std::string& bytes, size_t piece) {
    for (size_t i = 0; i < bytes.size(); i += piece) pacer.send(std::string_view(bytes).substr(i, piece));
    pacer.end();
  }
};

// Bytes due at time t: ten bits a byte.
int64_t dueAt(int64_t t, int bps) { return t * bps / 10000000; }

TEST(Pacer, FramesFollowTheLineSpeedAtEveryStep) {
  const int64_t S = 1500;
  const std::string bytes(S, 'x');
  for (int bps : kob::LineSpeeds) {
    if (bps == 0) continue;
    PaceRig rig(bps);
    rig.play(bytes, 37);  // the schedule runs on across the pieces
    SCOPED_TRACE(bps);
    ASSERT_FALSE(rig.frames.empty());
    const int64_t total = S * 10 * 1000000 / bps;
    // The final picture within one frame of 10·S/B.
    EXPECT_GE(rig.frames.back().at, total);
    EXPECT_LE(rig.frames.back().at, total + F);
    EXPECT_EQ(rig.frames.back().sent, S);
    // About 60 frames a second, each showing every byte due by its time and no byte more.
    EXPECT_NEAR(static_cast<double>(rig.frames.size()), static_cast<double>(total) / F, 2.0);
    for (size_t i = 0; i + 1 < rig.frames.size(); ++i) {
      EXPECT_EQ(rig.frames[i].sent, std::min(S, dueAt(rig.frames[i].at, bps))) << "frame " << i;
      EXPECT_GE(rig.frames[i + 1].at - rig.frames[i].at, i + 2 == rig.frames.size() ? 0 : F - 1);
    }
    // Asleep between frames, never spinning: a sleep or two per frame.
    EXPECT_LE(rig.plat.sleeps.size(), 2 * rig.frames.size());
  }
}

TEST(Pacer, SpeedStepsStopAtTheEnds) {
  struct Step {
    int from, faster, slower;
  };
  const Step steps[] = {
      {1200, 2400, 1200}, {9600, 14400, 4800}, {14400, 19200, 9600}, {38400, 57600, 19200},
      {115200, 0, 57600}, {0, 0, 115200},      {1234, 38400, 38400},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(kob::fasterLineSpeed(s.from), s.faster) << s.from;
    EXPECT_EQ(kob::slowerLineSpeed(s.from), s.slower) << s.from;
  }
  EXPECT_TRUE(kob::isLineSpeed(0));
  EXPECT_TRUE(kob::isLineSpeed(57600));
  EXPECT_FALSE(kob::isLineSpeed(56000));
}

TEST(Pacer, ANewSpeedStartsFromWhereTheBytesAre) {
  PaceRig rig(9600);
  const std::string bytes(3000, 'x');
  rig.pacer.send(std::string_view(bytes).substr(0, 960));  // one second at 9600
  const int64_t changed = rig.plat.nowMicros();
  const int64_t sentThen = rig.pacer.bytesSent();
  rig.pacer.setSpeed(19200);
  rig.pacer.send(std::string_view(bytes).substr(960));
  rig.pacer.end();
  EXPECT_EQ(sentThen, 960);
  for (const Frame& f : rig.frames) {
    if (f.at > changed && f.sent < 3000) {
      EXPECT_EQ(f.sent, sentThen + dueAt(f.at - changed, 19200)) << f.at;
    }
  }
  EXPECT_NEAR(static_cast<double>(rig.frames.back().at - changed), 2040.0 * 10 * 1000000 / 19200, F);
}

TEST(Pacer, NoFrameShowsHalfABig5Pair) {
  // One byte before the pairs puts every frame boundary in the middle of a pair.
  std::string pairs = "x";
  for (int i = 0; i < 300; ++i) pairs += "\xA4\xA4";
  // A colour change between the halves does not complete the pair; a line feed ends it.
  const std::string split = "x\xA4\x1b[1m\xA4\xA4\n";
  for (const std::string& bytes : {pairs, split + split + split + pairs}) {
    for (int bps : {9600, 38400, 0}) {
      PaceRig rig(bps);
      rig.play(bytes, 5);
      SCOPED_TRACE(bps);
      EXPECT_EQ(rig.frames.back().sent, static_cast<int64_t>(bytes.size()));
      for (size_t i = 0; i + 1 < rig.frames.size(); ++i) EXPECT_FALSE(rig.frames[i].half) << "frame " << i;
    }
  }
  // A pair is held back only as long as its second byte takes.
  PaceRig rig(9600);
  rig.play(pairs, 601);
  ASSERT_GT(rig.frames.size(), 10u);
  for (size_t i = 0; i + 1 < rig.frames.size(); ++i) {
    EXPECT_EQ((rig.frames[i].sent - 1) % 2, 0) << "frame " << i;
    EXPECT_LE(rig.frames[i].sent - dueAt(rig.frames[i].at, 9600), 0);
  }
}

TEST(Pacer, UnlimitedDrawsAtOnceYetShowsFramesWhileItTakesLong) {
  // The scripted clock stands still: everything in one go, one frame, no sleep.
  {
    PaceRig rig(0);
    rig.play(std::string(100000, 'x'), 100000);
    ASSERT_EQ(rig.frames.size(), 1u);
    EXPECT_EQ(rig.frames[0].sent, 100000);
    EXPECT_TRUE(rig.plat.sleeps.empty());
  }
  // A clock that moves a millisecond at every look: a frame every sixteen or seventeen.
  int64_t t = 0;
  Pacer::Port port;
  port.now = [&t] { return t += 1000; };
  PaceRig rig(0, port);
  rig.play(std::string(200 * Pacer::UnlimitedChunk, 'x'), 1000000);
  EXPECT_TRUE(rig.plat.sleeps.empty());
  EXPECT_NEAR(static_cast<double>(rig.frames.size()), 200.0 / 17, 2.0);
  EXPECT_EQ(rig.frames.back().sent, static_cast<int64_t>(200 * Pacer::UnlimitedChunk));
}

TEST(Pacer, AFinishedPacerDrawsTheRestWithoutPauses) {
  PaceRig rig(1200);
  const std::string bytes(5000, 'x');
  rig.pacer.send(std::string_view(bytes).substr(0, 100));
  const int64_t at = rig.plat.nowMicros();
  const size_t sleeps = rig.plat.sleeps.size();
  rig.pacer.finish();
  rig.pacer.send(std::string_view(bytes).substr(100));
  rig.pacer.end();
  EXPECT_EQ(rig.plat.nowMicros(), at);
  EXPECT_EQ(rig.plat.sleeps.size(), sleeps);
  EXPECT_EQ(rig.frames.back().sent, 5000);
  EXPECT_EQ(rig.scr.readChar(24, 40), 'x');  // 5000 bytes: 38 rows scrolled away, 40 on the last
  EXPECT_EQ(rig.scr.readChar(24, 41), ' ');
}

}  // namespace
