// The timeline: which bytes each sampled frame shows, however the bytes are fed, with the Big5
// pair rule, the start and final frames, samples without news left out, and speed changes.
#include "console/timeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/text_screen.h"

namespace {

using kob::TextScreen;
using kob::Timeline;

struct Frame {
  int64_t at;
  int64_t drawn;
  bool final;
  bool half;
  friend bool operator==(const Frame&, const Frame&) = default;
};

// Every frame of bytes fed in pieces of the given length.
std::vector<Frame> framesOf(const std::string& bytes, int bps, int64_t period, size_t piece) {
  TextScreen scr;
  kob::AnsiConsole con(scr);
  std::vector<Frame> frames;
  Timeline* self = nullptr;
  Timeline tl(con, bps, period, [&](int64_t at, bool final) {
    frames.push_back({at, self->bytesDrawn(), final, con.leadPending()});
  });
  self = &tl;
  con.open();
  for (size_t i = 0; i < bytes.size(); i += piece) tl.feed(std::string_view(bytes).substr(i, piece));
  tl.end();
  return frames;
}

int64_t dueAt(int64_t t, int bps) { return t * bps / 10000000; }
int64_t arrivalOf(int64_t k, int bps) { return (k * 10000000 + bps - 1) / bps; }

TEST(Timeline, FramesAtTheSamplesShowWhatTheLineCarriedWhateverThePieces) {
  struct Case {
    int bps;
    int64_t period;
  };
  const std::string bytes(1000, 'x');
  for (const Case c : {Case{9600, 50000}, Case{38400, 16667}, Case{1200, 1000}, Case{115200, 33333}}) {
    SCOPED_TRACE(c.bps);
    const auto frames = framesOf(bytes, c.bps, c.period, bytes.size());
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames.front(), (Frame{0, 0, false, false}));  // the start
    EXPECT_EQ(frames.back(), (Frame{arrivalOf(1000, c.bps), 1000, true, false}));
    for (size_t i = 1; i + 1 < frames.size(); ++i) {
      EXPECT_EQ(frames[i].at % c.period, 0) << i;
      EXPECT_EQ(frames[i].drawn, dueAt(frames[i].at, c.bps)) << i;
      EXPECT_GT(frames[i].drawn, frames[i - 1].drawn) << "a frame with nothing new, " << i;
      // No sample with news is left out: the one before this frame showed nothing new.
      EXPECT_EQ(dueAt(frames[i].at - c.period, c.bps), frames[i - 1].drawn) << i;
      EXPECT_FALSE(frames[i].final);
    }
    for (size_t piece : {size_t{1}, size_t{7}, size_t{333}}) EXPECT_EQ(framesOf(bytes, c.bps, c.period, piece), frames);
  }
}

TEST(Timeline, NoFrameShowsHalfAPairAndNoneWaitsLongerThanItsSecondByte) {
  // A colour code between the halves is drawn with them: the pair's second byte comes after it.
  std::string bytes = "x";
  for (int i = 0; i < 400; ++i) bytes += i % 50 == 7 ? "\xA4\x1b[1m\xA4" : "\xA4\xA4";
  const auto whole = framesOf(bytes, 9600, 10000, bytes.size());
  ASSERT_GT(whole.size(), 50u);
  for (const Frame& f : whole) {
    EXPECT_FALSE(f.half) << f.at;
    EXPECT_LE(f.drawn - dueAt(f.at, 9600), f.final ? 0 : 5) << f.at;
  }
  EXPECT_EQ(framesOf(bytes, 9600, 10000, 3), whole);
}

TEST(Timeline, EmptyFilesUnlimitedSpeedsAndFinishingEarly) {
  EXPECT_EQ(framesOf("", 9600, 50000, 1), (std::vector<Frame>{{0, 0, true, false}}));
  EXPECT_EQ(framesOf(std::string(5000, 'x'), 0, 50000, 64),
            (std::vector<Frame>{{0, 0, false, false}, {0, 5000, true, false}}));
  // Finished at 0.5 s: the rest at once, the final frame then.
  TextScreen scr;
  kob::AnsiConsole con(scr);
  std::vector<Frame> frames;
  Timeline tl(con, 1200, 100000, [&](int64_t at, bool final) { frames.push_back({at, 0, final, false}); });
  tl.feed(std::string(60, 'x'));
  tl.finish(500000);
  tl.feed(std::string(1000, 'y'));
  tl.end();
  EXPECT_EQ(tl.bytesDrawn(), 1060);
  ASSERT_EQ(frames.size(), 6u);  // 0, 0.1 .. 0.4 s, final
  EXPECT_EQ(frames.back().at, 500000);
}

TEST(Timeline, ASpeedChangeCountsFromItsMoment) {
  TextScreen scr;
  kob::AnsiConsole con(scr);
  std::vector<Frame> frames;
  Timeline* self = nullptr;
  Timeline tl(con, 9600, 100000, [&](int64_t at, bool final) {
    frames.push_back({at, self->bytesDrawn(), final, false});
    if (at == 1000000) self->setSpeed(at, 19200);  // 960 bytes by then
  });
  self = &tl;
  tl.feed(std::string(3000, 'x'));
  tl.end();
  for (const Frame& f : frames) {
    if (f.at > 1000000 && !f.final) {
      EXPECT_EQ(f.drawn, 960 + dueAt(f.at - 1000000, 19200)) << f.at;
    }
  }
  EXPECT_EQ(frames.back().at, 1000000 + arrivalOf(2040, 19200));
}

TEST(Timeline, FrameAtATimeIsThePictureOfTheBytesDueThen) {
  std::string bytes;
  for (int i = 0; i < 40; ++i) bytes += "\x1b[" + std::to_string(i % 24 + 1) + ";1H\x1b[3" + std::to_string(i % 8) + "m" + "\xA4\xA4" + std::string(30, 'a' + i % 26);
  for (int64_t t : {0, 1, 104167, 250000, 999999, 4000000, 90000000}) {
    SCOPED_TRACE(t);
    const TextScreen got = Timeline::frameAt(bytes, 9600, t);
    int64_t n = std::min<int64_t>(dueAt(t, 9600), static_cast<int64_t>(bytes.size()));
    TextScreen want;
    kob::AnsiConsole con(want);
    con.write(std::string_view(bytes).substr(0, static_cast<size_t>(n)));
    if (con.leadPending()) con.write(std::string_view(bytes).substr(static_cast<size_t>(n), 1));
    EXPECT_EQ(std::memcmp(got.data(), want.data(), TextScreen::Bytes), 0);
  }
}

}  // namespace
