// kobaltine play on the scripted platform's virtual clock: files one after another on a cleared
// screen at the line speed, "+", Space/Enter, q/Esc, the hold between files, loops, snapshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/play_command.h"
#include "console/key.h"
#include "console/pacer.h"
#include "console/scripted_platform.h"
#include "macros/play_files.h"
#include "test_support.h"

using kob::Key;
using kobtest::TempFolder;
using kobtest::writeFile;

namespace {

struct PlayRig {
  TempFolder dir;
  kob::ScriptedPlatform plat{dir.path()};
  std::vector<kob::ArtFile> files;
  std::vector<std::pair<int64_t, std::string>> frames;  // time, row 1 as shown

  PlayRig() {
    plat.onFrame = [this](const kob::TextScreen& s, int64_t t) { frames.emplace_back(t, kobtest::cells(s, 1, 1, 12)); };
  }
  void add(const std::string& name, const std::string& bytes) {
    writeFile(dir / name, bytes);
    kob::ArtFile f;
    std::string err;
    ASSERT_TRUE(kob::openArtFile(dir / name, f, err)) << err;
    files.push_back(f);
  }
  // When the first frame showing text at the start of row 1 came.
  int64_t firstShowing(const std::string& row1) const {
    for (const auto& [t, r] : frames)
      if (r.rfind(row1, 0) == 0) return t;
    return -1;
  }
};

// 1200 bytes: five seconds at 2400 bit/s; row 1 begins with tag.
std::string art(const std::string& tag) {
  std::string s = "\x1b[1;1H" + tag + "\x1b[2;1H";
  s.resize(1200, 'x');
  return s;
}

TEST(PlayCommand, FilesPlayInTurnAtTheLineSpeedWithAHoldBetween) {
  PlayRig rig;
  rig.add("a.ans", "\x1b[31m" + art("first"));  // its colour stays with it
  rig.add("b.ans", art("second"));
  const kob::PlayResult r = kob::playArtFiles(rig.plat, rig.files, 2400, false);
  EXPECT_EQ(r.speed, 2400);
  // Each file takes its five seconds; the first picture is held two more before the second.
  ASSERT_FALSE(rig.frames.empty());
  EXPECT_NEAR(static_cast<double>(rig.firstShowing("second")), 7.0e6, 0.2e6);
  EXPECT_NEAR(static_cast<double>(rig.plat.nowMicros()), 12.0e6, 0.05e6);
  // Each file on a cleared screen at attribute 07: nothing of the first, and text at 07.
  EXPECT_EQ(kobtest::cells(r.last, 1, 1, 12), "second      ");
  EXPECT_EQ(r.last.readAttr(1, 1), 0x07);
  EXPECT_EQ(r.last.readAttr(3, 1), 0x07);
}

TEST(PlayCommand, KeysChangeTheSpeedFinishAFileOrStop) {
  struct Case {
    const char* what;
    Key key;
    bool loop;
    int64_t secondAt;  // when the second file's first row shows (-1: never)
    int speed;
  };
  const Case cases[] = {
      // "+" at 1 s: 240 bytes drawn, the other 960 at 4800 bit/s take 2 s; then the two-second
      // hold, and the 12 bytes of the second file's first row
      {"faster", Key::byte('+'), false, 3'000'000 + 2'000'000 + 25'000, 4800},
      {"slower", Key::byte('-'), false, 9'000'000 + 2'000'000 + 100'000, 1200},
      {"Space finishes the file", Key::byte(' '), false, 1'000'000 + 2'000'000 + 50'000, 2400},
      {"Enter finishes the file", kob::keys::Enter, false, 1'000'000 + 2'000'000 + 50'000, 2400},
      {"a click finishes the file", Key::mouse(kob::MouseAction::Press, 0, 5, 5), false, 1'000'000 + 2'000'000 + 50'000, 2400},
      {"the wheel does nothing", Key::mouse(kob::MouseAction::Wheel, 1, 5, 5), false, 5'000'000 + 2'000'000 + 50'000, 2400},
      {"q stops", Key::byte('q'), false, -1, 2400},
      {"Esc stops a loop too", kob::keys::Esc, true, -1, 2400},
      {"Ctrl-C stops", Key::byte(3), false, -1, 2400},
  };
  for (const Case& c : cases) {
    PlayRig rig;
    rig.add("a.ans", art("first"));
    rig.add("b.ans", art("second"));
    rig.plat.feedAt(1'000'000, c.key);
    const kob::PlayResult r = kob::playArtFiles(rig.plat, rig.files, 2400, c.loop);
    const int64_t at = rig.firstShowing("second");
    if (c.secondAt < 0) {
      EXPECT_EQ(at, -1) << c.what;
      // The file that was stopped is drawn to its end at once and stays.
      EXPECT_EQ(kobtest::cells(r.last, 1, 1, 5), "first") << c.what;
      EXPECT_EQ(r.last.readChar(16, 63), 'x') << c.what;  // the 1183rd x, the last byte
      EXPECT_LT(rig.plat.nowMicros(), 1'100'000) << c.what;
    } else {
      EXPECT_NEAR(static_cast<double>(at), static_cast<double>(c.secondAt), 20'000) << c.what;
    }
    EXPECT_EQ(r.speed, c.speed) << c.what;
  }
}

TEST(PlayCommand, EachFileStartsWithTheSpeedOverRow25ForAMoment) {
  PlayRig rig;
  rig.add("a.ans", art("first"));
  rig.add("b.ans", art("second"));
  std::vector<std::pair<int64_t, std::string>> row25;
  rig.plat.onFrame = [&](const kob::TextScreen& s, int64_t t) { row25.emplace_back(t, kobtest::cells(s, 25)); };
  kob::playArtFiles(rig.plat, rig.files, 2400, false);
  const std::string shown = B5("播放速度: 2400 bps   (+ 加快, - 減慢)");
  auto at = [&](int64_t t) {
    for (const auto& [when, row] : row25)
      if (when >= t) return row;
    return row25.back().second;
  };
  // The first file from 0 s, the second from 7 s (5 s of drawing, the 2 s hold; its last frame
  // a moment after 7 s), each first frame a frame's time after the start.
  for (const int64_t start : {0, 7'000'000}) {
    EXPECT_EQ(at(start + kob::Pacer::FrameMicros).substr(0, shown.size()), shown) << start;
    EXPECT_EQ(at(start + 1'400'000).substr(0, shown.size()), shown) << start;
    EXPECT_EQ(at(start + 1'600'000), std::string(80, ' ')) << start;
  }
}

TEST(PlayCommand, LoopsUntilStoppedAndShowsSnapshots) {
  PlayRig rig;
  rig.add("a.ans", art("first"));
  // A snapshot shows at once.
  kob::TextScreen s;
  for (int c = 1; c <= 5; ++c) s.setCell(1, c, static_cast<uint8_t>("snap!"[c - 1]), 0x1E);
  std::string snap("\xFD\x00\xB0\x00\x00\xA0\x0F", 7);
  snap.append(reinterpret_cast<const char*>(s.data()), kob::TextScreen::Bytes);
  rig.add("Screen1.sav", snap);
  rig.plat.feedAt(20'000'000, Key::byte('q'));  // in the third pass
  const kob::PlayResult r = kob::playArtFiles(rig.plat, rig.files, 2400, true);
  int passes = 0;
  for (size_t i = 0; i < rig.frames.size(); ++i)
    if (rig.frames[i].second.rfind("snap!", 0) == 0 && (i == 0 || rig.frames[i - 1].second.rfind("snap!", 0) != 0))
      ++passes;
  // first 0-5 s, held to 7, the snapshot held to 9, first 9-14, held to 16, the snapshot to 18,
  // first again from 18 until q
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(kobtest::cells(r.last, 1, 1, 5), "first");
  EXPECT_NEAR(static_cast<double>(rig.plat.nowMicros()), 20.0e6, 0.05e6);
}

}  // namespace

namespace {

// The command line is read before any file or terminal is looked at: a good line gets as far as
// the missing file (status 1), a bad one is a usage error (status 2).
TEST(PlayCommand, OptionValuesInBothForms) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"--baud", "9600", "--loop", "--ambiwidth", "single", "/nonexistent/a.ans"}, 1},
      {{"--baud=0", "--ambiwidth=double", "/nonexistent/a.ans"}, 1},
      {{"--baud", "300", "/nonexistent/a.ans"}, 2},
      {{"/nonexistent/a.ans", "--baud"}, 2},
      {{"--loop=yes", "/nonexistent/a.ans"}, 2},
      {{"--baud", "9600"}, 2},  // no FILE
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "play");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    const int status = kob::runPlayCommand(static_cast<int>(argv.size()), argv.data());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.args.front() << ": " << err;
  }
}

}  // namespace

// Art from elsewhere scrolls as an 80x25 terminal does: all 25 rows, as `cat` of the file shows
// them; the editor's own files keep the screen whose row 25 never scrolls.
TEST(PlayCommand, ACanvasScrollsAll25RowsAsATerminalDoes) {
  auto lines = [](int n, bool lastEnd) {
    std::string s;
    for (int i = 1; i <= n; ++i) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "Line%02d", i);
      s += buf;
      if (i < n || lastEnd) s += "\r\n";
    }
    return s;
  };
  const struct {
    const char* what;
    std::string bytes;
    const char *row1, *row24, *row25;
  } cases[] = {
      {"24 lines and their line ends", lines(24, true), "Line01", "Line24", "      "},
      {"25 lines, none after the last", lines(25, false), "Line01", "Line24", "Line25"},
      {"30 lines", lines(30, true), "Line07", "Line30", "      "},
  };
  for (const auto& c : cases) {
    PlayRig rig;
    rig.add("art.ans", c.bytes);
    ASSERT_EQ(rig.files.back().kind.layout, kob::ArtLayout::Canvas) << c.what;
    const kob::PlayResult r = kob::playArtFiles(rig.plat, rig.files, 0, false);
    EXPECT_EQ(kobtest::cells(r.last, 1, 1, 6), c.row1) << c.what;
    EXPECT_EQ(kobtest::cells(r.last, 24, 1, 6), c.row24) << c.what;
    EXPECT_EQ(kobtest::cells(r.last, 25, 1, 6), c.row25) << c.what;
  }
}
