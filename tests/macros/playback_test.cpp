// Playing files through the console channel (also while tracing, also into the trace buffer
// itself), the line copier, the buffer choice, and both views of a buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ansi/trace.h"
#include "console/pacer.h"
#include "console/scripted_platform.h"
#include "console/timeline.h"
#include "console/file_access.h"
#include "macros/playback.h"
#include "macros/play_files.h"
#include "macros/playback_views.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kobtest::cells;
using kobtest::pos;
using kobtest::readFile;
using kobtest::writeFile;

namespace {

struct PlayRig : kobtest::StartedRig {
  std::filesystem::path file(const std::string& name) { return ed.platform.resolveName(name); }
  void put(const std::string& name, const std::string& bytes) { writeFile(dir / name, bytes); }
  std::string get(const std::string& name) { return readFile(file(name)); }
  // Tracing on in mode K into the given buffer holding content, appended to.
  void trace(const std::string& name, const std::string& content = "") {
    put(name, content);
    st().traceMode = 'K';
    st().traceFileName = name;
    ed.trace.file().open(file(name), false);
  }
};

}  // namespace

// ---- copyLines ----

struct CopyCase {
  const char* what;
  const char* source;  // nullptr: no source file
  const char* dest;    // nullptr: no destination file
  const char* mode;
  int result;
  const char* after;
};

TEST(CopyLines, AppendsOrReplacesLineByLineWithCrLf) {
  const CopyCase cases[] = {
      {"append, last line without end", "a\r\nb", "x\r\n", "A", 0, "x\r\na\r\nb\r\n"},
      {"lower-case a appends", "a\r\n", "x\r\n", "a", 0, "x\r\na\r\n"},
      {"any other mode replaces", "a\r\nb", "old\r\n", "R", 0, "a\r\nb\r\n"},
      {"empty mode replaces", "a", "old", "", 0, "a\r\n"},
      {"lone LF ends a line", "a\nb\n\nc", "", "R", 0, "a\r\nb\r\n\r\nc\r\n"},
      {"lone CR stays in its line", "a\rb\r\n", "", "R", 0, "a\rb\r\n"},
      {"escape bytes unchanged", "\x1b[1;1HA\x1b[0m", nullptr, "R", 0, "\x1b[1;1HA\x1b[0m\r\n"},
      {"empty source", "", "old", "R", 0, ""},
      {"missing destination is created", "a", nullptr, "A", 0, "a\r\n"},
      {"replacing from a missing source empties", nullptr, "old\r\n", "R", 1, ""},
      {"appending from a missing source keeps", nullptr, "old\r\n", "A", 1, "old\r\n"},
  };
  for (const auto& c : cases) {
    PlayRig rig;
    if (c.source) rig.put("src.txt", c.source);
    if (c.dest) rig.put("dst.txt", c.dest);
    std::string source = "src.txt";
    EXPECT_EQ(kob::copyLines(rig.ed.recorder(), source, "dst.txt", c.mode), c.result) << c.what;
    EXPECT_EQ(rig.get("dst.txt"), c.after) << c.what;
    EXPECT_EQ(source, "src.txt") << c.what;
  }
}

TEST(CopyLines, LongLinesAndNamesInAnyCase) {
  PlayRig rig;
  const std::string longLine(200000, 'q');
  rig.put("Long.Txt", longLine + "\r\n" + longLine);
  std::string source = "LONG.TXT  ";
  EXPECT_EQ(kob::copyLines(rig.ed.recorder(), source, "out.txt ", "R"), 0);
  EXPECT_EQ(rig.get("out.txt"), longLine + "\r\n" + longLine + "\r\n");
}

TEST(CopyLines, AFileOntoItselfGoesThroughTheTemporaryCopy) {
  for (const char* destination : {"Logo1.Buf", "LOGO1.BUF", "logo1.buf  "}) {
    PlayRig rig;
    rig.put("Logo1.Buf", "one\r\ntwo");
    std::string source = "Logo1.Buf";
    EXPECT_EQ(kob::copyLines(rig.ed.recorder(), source, destination, "A"), 0) << destination;
    EXPECT_EQ(source, "@temp@.@@@") << destination;
    EXPECT_EQ(rig.get("@temp@.@@@"), "one\r\ntwo\r\n") << destination;
    EXPECT_EQ(rig.get("Logo1.Buf"), "one\r\ntwoone\r\ntwo\r\n") << destination;
  }
  {
    // Replacing a file by itself keeps its lines.
    PlayRig rig;
    rig.put("Logo1.Buf", "one\ntwo");
    std::string source = "Logo1.Buf";
    EXPECT_EQ(kob::copyLines(rig.ed.recorder(), source, "Logo1.Buf", "R"), 0);
    EXPECT_EQ(rig.get("Logo1.Buf"), "one\r\ntwo\r\n");
  }
  {
    // Even the temporary copy copied onto itself survives.
    PlayRig rig;
    rig.put("@temp@.@@@", "t");
    std::string source = "@temp@.@@@";
    EXPECT_EQ(kob::copyLines(rig.ed.recorder(), source, "@TEMP@.@@@", "R"), 0);
    EXPECT_EQ(rig.get("@temp@.@@@"), "t\r\n");
  }
}

TEST(CopyLines, ClosesTheTraceFileAndRefusesTheConsoleAndFolders) {
  PlayRig rig;
  rig.trace("Logo2.Buf");
  rig.put("a.txt", "a");
  std::string source = "a.txt";
  EXPECT_EQ(kob::copyLines(rig.ed.recorder(), source, "b.txt", "R"), 0);
  EXPECT_FALSE(rig.ed.trace.file().isOpen());

  std::filesystem::create_directory(rig.dir / "sub");
  for (const auto& [src, dst] : std::vector<std::pair<std::string, std::string>>{
           {"con", "b.txt"}, {"a.txt", "CON"}, {"a.txt", "CON:"}, {"sub", "b.txt"}, {"a.txt", "sub"}}) {
    std::string s = src;
    EXPECT_EQ(kob::copyLines(rig.ed.recorder(), s, dst, "A"), 1) << src << " -> " << dst;
  }
  EXPECT_FALSE(std::filesystem::exists(rig.dir / "con"));
  EXPECT_FALSE(std::filesystem::exists(rig.dir / "CON"));
}

// ---- playFile ----

TEST(PlayFile, DrawsTheFileThroughTheConsoleAtTheScreenCursor) {
  PlayRig rig;
  // Line ends carry no meaning: the three lines run on; the last has no line end.
  rig.put("pic.ans", "AB\r\n\x1b[1BC\nD");
  rig.st().playFileName = "PIC.ANS";
  rig.ed.con.setCursor(5, 10);
  kob::playFile(rig.ed.player());
  EXPECT_EQ(rig.rowText(5, 10, 12), "AB ");
  EXPECT_EQ(rig.rowText(6, 12, 13), "CD");
  EXPECT_EQ(rig.cue1Count(), 0);
  // The editor's cursor does not follow the console's.
  EXPECT_EQ(rig.st().cursorRow, 1);
  EXPECT_EQ(rig.st().cursorCol, 1);
}

TEST(PlayFile, DrawsAtOnceWithOneFrameAtItsEnd) {
  PlayRig rig;
  rig.ed.lineSpeed = 1200;  // the line speed is for the views only
  rig.put("big.ans", std::string(20000, 'z') + "\r\nEND");
  rig.st().playFileName = "big.ans";
  rig.ed.con.setCursor(1, 1);
  kob::playFile(rig.ed.player());
  EXPECT_EQ(rig.plat.frameTimes, std::vector<int64_t>{0});
  EXPECT_TRUE(rig.plat.sleeps.empty());
  EXPECT_EQ(rig.plat.nowMicros(), 0);
  EXPECT_NE(rig.rowText(24).find("END"), std::string::npos);
}

TEST(PlayFile, NothingToPlayOrAMissingFile) {
  {
    PlayRig rig;
    rig.trace("Logo1.Buf", "old");
    const std::string before = rig.screenBytes();
    rig.st().playFileName = "";
    kob::playFile(rig.ed.player());
    EXPECT_EQ(rig.get("Logo1.Buf"), "old");
    EXPECT_TRUE(rig.ed.trace.file().isOpen());
    EXPECT_EQ(rig.screenBytes(), before);
    EXPECT_EQ(rig.cue1Count(), 0);
  }
  for (const char* name : {"missing.ans", "con", "sub"}) {
    PlayRig rig;
    std::filesystem::create_directory(rig.dir / "sub");
    const std::string before = rig.screenBytes();
    rig.st().playFileName = name;
    kob::playFile(rig.ed.player());
    EXPECT_EQ(rig.cue1Count(), 1) << name;
    EXPECT_EQ(rig.screenBytes(), before) << name;
  }
}

TEST(PlayFile, WhileTracingTheFileIsAppendedAfterALineEndAndTheCursorPosition) {
  PlayRig rig;
  rig.trace("Logo1.Buf", "rec");
  rig.put("m.mac", "\x1b[0mXY\r\nZ");
  rig.st().cursorRow = 7;
  rig.st().cursorCol = 3;
  rig.st().coordMode = '0';  // the position is recorded absolute all the same
  rig.st().playFileName = "m.mac";
  rig.ed.con.setCursor(7, 3);
  kob::playFile(rig.ed.player());

  EXPECT_EQ(rig.get("Logo1.Buf"), "rec\r\n" + pos(7, 3) + "\x1b[0mXY\r\nZ\r\n");
  EXPECT_EQ(rig.st().recordCount, 6);
  EXPECT_EQ(rig.rowText(7, 3, 5), "XYZ");
  EXPECT_EQ(rig.st().playFileName, "m.mac");
  // Open for appending again: the next record lands at the end.
  ASSERT_TRUE(rig.ed.trace.file().isOpen());
  rig.ed.trace.code("next");
  EXPECT_EQ(rig.get("Logo1.Buf"), "rec\r\n" + pos(7, 3) + "\x1b[0mXY\r\nZ\r\nnext");
}

TEST(PlayFile, PlayingTheTraceBufferItselfPlaysItsCopy) {
  for (const char* name : {"Logo1.Buf", "LOGO1.BUF", "logo1.buf   "}) {
    PlayRig rig;
    rig.trace("Logo1.Buf", "\x1b[2;2HQ");
    rig.st().cursorRow = 9;
    rig.st().cursorCol = 9;
    rig.st().playFileName = name;
    kob::playFile(rig.ed.player());
    EXPECT_EQ(rig.st().playFileName, "@temp@.@@@") << name;
    // The copy is the buffer before the append: its line end and position record included, and
    // the attribute code in front of the played text (what "Q" left playback holding is not known).
    const std::string copy = "\x1b[2;2HQ\r\n" + pos(9, 9) + "\x1b[0m\r\n";
    EXPECT_EQ(rig.get("@temp@.@@@"), copy) << name;
    EXPECT_EQ(rig.get("Logo1.Buf"), "\x1b[2;2HQ\r\n" + pos(9, 9) + "\x1b[0m" + copy) << name;
    EXPECT_EQ(rig.ed.con.readChar(2, 2), 'Q') << name;
    EXPECT_TRUE(rig.ed.trace.file().isOpen()) << name;
    EXPECT_EQ(rig.cue1Count(), 0) << name;
  }
}

TEST(PlayFile, FailuresWhileTracing) {
  {
    // A missing file: the line end and position stay in the buffer; one cue for the failed
    // append, one for the failed play; the TraceFile is open again.
    PlayRig rig;
    rig.trace("Logo1.Buf");
    rig.st().playFileName = "nothere.mac";
    kob::playFile(rig.ed.player());
    EXPECT_EQ(rig.get("Logo1.Buf"), "\r\n" + pos(1, 1));
    EXPECT_EQ(rig.cue1Count(), 2);
    EXPECT_TRUE(rig.ed.trace.file().isOpen());
  }
  {
    // Tracing with the TraceFile closed: nothing recorded or drawn, the file opened again.
    PlayRig rig;
    rig.trace("Logo1.Buf", "old");
    rig.ed.trace.file().close();
    rig.put("m.mac", "\x1b[3;3HW");
    rig.st().playFileName = "m.mac";
    kob::playFile(rig.ed.player());
    EXPECT_EQ(rig.get("Logo1.Buf"), "old");
    EXPECT_EQ(rig.ed.con.readChar(3, 3), ' ');
    EXPECT_EQ(rig.cue1Count(), 1);
    EXPECT_TRUE(rig.ed.trace.file().isOpen());
  }
}

// ---- choosePlaybackBuffer ----

TEST(ChoosePlaybackBuffer, EchoesAnyKeyAndOpensOrCreatesTheBuffer) {
  struct Case {
    Key key;
    char echoed;
    bool chosen;
  };
  const Case cases[] = {{Key::byte('3'), '3', true},  {Key::byte('x'), 'x', false},
                        {Key::byte('0'), '0', false}, {keys::AltA, '\0', false},
                        {keys::Esc, '\x1b', false}};
  for (const auto& c : cases) {
    PlayRig rig;
    rig.put("Logo3.Buf", "abc");
    rig.ed.con.setCursor(25, 1);
    rig.plat.feed(c.key);
    kob::InFile f;
    EXPECT_EQ(kob::choosePlaybackBuffer(rig.ed.prompt(), rig.ed.fileNames(), f), c.chosen) << int(c.echoed);
    EXPECT_EQ(rig.rowText(25, 1, 19), B5("動畫資料暫存區(1-9)"));
    EXPECT_EQ(rig.ed.con.readChar(25, 20), static_cast<uint8_t>(c.echoed));
    EXPECT_EQ(rig.ed.con.readAttr(25, 20), 0x02);
    if (c.chosen) {
      std::string s;
      std::getline(f.stream(), s);
      EXPECT_EQ(s, "abc");
    }
  }
  {
    PlayRig rig;
    std::filesystem::remove(rig.dir / "Logo4.Buf");
    rig.plat.feedText("4");
    kob::InFile f;
    EXPECT_TRUE(kob::choosePlaybackBuffer(rig.ed.prompt(), rig.ed.fileNames(), f));
    EXPECT_EQ(rig.cue1Count(), 1);
    EXPECT_TRUE(std::filesystem::exists(rig.dir / "Logo4.Buf"));
    EXPECT_EQ(std::filesystem::file_size(rig.dir / "Logo4.Buf"), 0u);
  }
}

// ---- playbackView ----

TEST(PlaybackView, AFirstKeyThatIsNoDigitRestoresTheScreenAtOnce) {
  PlayRig rig;
  rig.trace("Logo1.Buf", "r");
  rig.ed.con.writeAt(4, 4, "picture");
  const std::string before = rig.screenBytes();
  rig.watch();
  rig.plat.feedText("q");
  kob::playbackView(rig.ed);
  EXPECT_EQ(rig.screenBytes(), before);
  ASSERT_EQ(rig.seen.size(), 1u);
  EXPECT_EQ(cells(rig.seen[0], 4), std::string(80, ' '));  // the view's cleared screen
  EXPECT_NE(cells(rig.seen[0], 25).find(B5("暫存區ANSI顯示效果, 動畫資料暫存區(1-9)")), std::string::npos);
  EXPECT_TRUE(rig.ed.trace.file().isOpen());
}

TEST(PlaybackView, PlaysBuffersOneAfterAnotherOnAClearedScreen) {
  PlayRig rig;
  rig.put("Logo2.Buf", "\x1b[5;5HHello\r\n\x1b[6;5HWorld");
  rig.put("Logo3.Buf", "\x1b[2;1HOther");
  rig.ed.con.writeAt(5, 1, "editing");
  const std::string before = rig.screenBytes();
  rig.watch();
  rig.plat.feedText("23x");
  kob::playbackView(rig.ed);
  ASSERT_EQ(rig.seen.size(), 3u);
  EXPECT_EQ(cells(rig.seen[1], 5).substr(0, 10), "    Hello ");
  EXPECT_EQ(cells(rig.seen[1], 6).substr(4, 5), "World");
  // The second buffer plays on a cleared screen.
  EXPECT_EQ(cells(rig.seen[2], 2).substr(0, 5), "Other");
  EXPECT_EQ(cells(rig.seen[2], 5), std::string(80, ' '));
  EXPECT_EQ(rig.screenBytes(), before);
  EXPECT_EQ(rig.ed.con.screen().foreground(), rig.st().drawingForeground());
}

// ---- paced playbackView ----

namespace {

constexpr int64_t Frame = kob::Pacer::FrameMicros;

// Cells of rows 1 to 24 that are not blank.
int drawn(const kob::TextScreen& s) {
  int n = 0;
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) n += s.readChar(r, c) != ' ' ? 1 : 0;
  return n;
}

// Every frame presented during a view, as shown (overlay included).
struct PacedRig : PlayRig {
  struct Shown {
    int64_t at;
    kob::TextScreen screen;
  };
  std::vector<Shown> frames;
  PacedRig() {
    plat.onFrame = [this](const kob::TextScreen& s, int64_t at) { frames.push_back({at, s}); };
  }
  // The first frame presented at or after t.
  const Shown& frameAt(int64_t t) const {
    for (const Shown& f : frames)
      if (f.at >= t) return f;
    return frames.back();
  }
};

int64_t micros(int64_t bytes, int bps) { return bytes * 10 * 1000000 / bps; }

}  // namespace

TEST(PacedPlayback, FramesFollowTheLineSpeedWithoutTheLineEnds) {
  // 30 lines of 60 letters: 1800 bytes drawn, the 60 bytes of line ends not counted.
  std::string buffer;
  for (int i = 0; i < 30; ++i) buffer += std::string(60, static_cast<char>('A' + i % 26)) + "\r\n";
  for (int bps : {kob::DefaultLineSpeed, 9600, 115200}) {
    PacedRig rig;
    rig.ed.lineSpeed = bps;
    rig.put("Logo1.Buf", buffer);
    rig.watch();
    rig.plat.feedText("1x");
    kob::playbackView(rig.ed);
    SCOPED_TRACE(bps);
    ASSERT_GE(rig.frames.size(), 2u);
    const int64_t total = micros(1800, bps);
    EXPECT_GE(rig.frames.back().at, total);
    EXPECT_LE(rig.frames.back().at, total + Frame);
    EXPECT_NEAR(static_cast<double>(rig.frames.size()), static_cast<double>(total) / Frame, 2.0);
    // Each frame a little more of the picture, as much as the line has carried by then.
    for (const auto& f : rig.frames) EXPECT_EQ(drawn(f.screen), std::min<int64_t>(1800, f.at * bps / 10000000));
    // The final picture is the one the prompt then shows.
    ASSERT_EQ(rig.seen.size(), 2u);
    EXPECT_EQ(drawn(rig.seen[1]), 1800);
    EXPECT_EQ(cells(rig.seen[1], 23, 1, 40), std::string(40, 'D'));
  }
}

TEST(PacedPlayback, TheSpeedShowsOverRow25AtTheStartAndAfterPlusAndMinus) {
  PacedRig rig;
  rig.ed.lineSpeed = 4800;
  rig.put("Logo1.Buf", std::string(1900, 'x'));
  rig.watch();
  rig.plat.feedText("1");
  rig.plat.feedAt(500000, Key::byte('+'));   // 240 bytes drawn: 9600 from here
  rig.plat.feedAt(1000000, Key::byte('-'));  // 240 + 480 drawn: back to 4800
  rig.plat.feedText("x");
  kob::playbackView(rig.ed);

  for (int64_t t : {600000, 900000}) EXPECT_EQ(drawn(rig.frameAt(t).screen), 240 + (rig.frameAt(t).at - 500000) * 9600 / 10000000);
  for (int64_t t : {1200000, 3000000}) EXPECT_EQ(drawn(rig.frameAt(t).screen), 720 + (rig.frameAt(t).at - 1000000) * 4800 / 10000000);
  const int64_t end = 1000000 + micros(1900 - 720, 4800);
  EXPECT_GE(rig.frames.back().at, end);
  EXPECT_LE(rig.frames.back().at, end + Frame);

  const std::string prompt = B5("暫存區ANSI顯示效果, 動畫資料暫存區(1-9)") + "1";
  const std::string shown9600 = B5("播放速度: 9600 bps");
  const std::string shown4800 = B5("播放速度: 4800 bps");
  const std::string keysHint = B5("(+ 加快, - 減慢)");
  auto row25 = [&](int64_t t) { return cells(rig.frameAt(t).screen, 25); };
  // The speed shows from the start, with the keys that change it.
  EXPECT_EQ(row25(0).substr(0, shown4800.size()), shown4800);
  EXPECT_NE(row25(0).find(keysHint), std::string::npos);
  EXPECT_EQ(row25(400000).substr(0, shown4800.size()), shown4800);
  EXPECT_NE(row25(500000).find(keysHint), std::string::npos);
  EXPECT_EQ(row25(500000).substr(0, shown9600.size()), shown9600);
  EXPECT_EQ(row25(900000).substr(0, shown9600.size()), shown9600);
  EXPECT_EQ(row25(1000000).substr(0, shown4800.size()), shown4800);
  EXPECT_EQ(row25(2400000).substr(0, shown4800.size()), shown4800);
  EXPECT_EQ(row25(2600000).substr(0, prompt.size()), prompt);  // the moment is over
  // Never written into the screen: the prompt after the buffer shows row 25 as it was.
  EXPECT_EQ(cells(rig.seen.back(), 25).substr(0, prompt.size()), prompt);
  // The speed chosen stays for the rest of the run.
  EXPECT_EQ(rig.ed.lineSpeed, 4800);
}

TEST(PacedPlayback, AnyOtherKeyDrawsTheRestAtOnceAndIsThrownAway) {
  for (Key finishing : {Key::byte('q'), Key::byte('2'), keys::F(1), keys::Untypable,
                        Key::mouse(kob::MouseAction::Press, 2, 5, 5)}) {
    PacedRig rig;
    rig.ed.lineSpeed = 4800;
    rig.put("Logo1.Buf", std::string(1900, 'x'));
    rig.put("Logo3.Buf", "\x1b[3;3HThree");
    rig.watch();
    rig.plat.feedText("1");
    rig.plat.feedAt(1000000, finishing);
    rig.plat.feedText("3x");  // the prompt gets 3, not the finishing key
    kob::playbackView(rig.ed);
    SCOPED_TRACE(finishing.bytes());
    // Buffer 1: paced until the key, then all of it in one last frame at that moment.
    const auto& last = rig.frameAt(1000000);
    EXPECT_EQ(last.at, 1000000);
    EXPECT_EQ(drawn(last.screen), 1900);
    const auto& before = rig.frameAt(900000);
    EXPECT_EQ(drawn(before.screen), before.at * 4800 / 10000000);
    ASSERT_EQ(rig.seen.size(), 3u);
    EXPECT_EQ(cells(rig.seen[2], 3, 3, 5), "Three");
    EXPECT_EQ(rig.ed.lineSpeed, 4800);
  }
}

// The wheel, a release and paste markers are no keys here: the buffer plays at its pace.
TEST(PacedPlayback, TheWheelAndReleasesDoNotFinish) {
  PacedRig rig;
  rig.ed.lineSpeed = 4800;
  rig.put("Logo1.Buf", std::string(1900, 'x'));
  rig.plat.feedText("1");
  rig.plat.feedAt(500000, Key::mouse(kob::MouseAction::Wheel, 0, 5, 5));
  rig.plat.feedAt(600000, Key::mouse(kob::MouseAction::Release, 0, 5, 5));
  rig.plat.feedAt(700000, keys::PasteEnd);
  rig.plat.feedText("x");
  kob::playbackView(rig.ed);
  const auto& f = rig.frameAt(1000000);
  EXPECT_EQ(drawn(f.screen), f.at * 4800 / 10000000);
}

TEST(PacedPlayback, EveryPassStartsAtAttribute07AndStampsKeepTheCarriedOne) {
  PacedRig rig;
  rig.put("Logo1.Buf", "A\x1b[1m");  // ends in bold, with no reset of its own
  rig.watch();
  rig.plat.feedText("11x");
  kob::playbackView(rig.ed);
  ASSERT_EQ(rig.seen.size(), 3u);
  for (int pass : {1, 2}) {
    EXPECT_EQ(rig.seen[static_cast<size_t>(pass)].readChar(1, 1), 'A') << pass;
    EXPECT_EQ(rig.seen[static_cast<size_t>(pass)].readAttr(1, 1), 0x07) << pass;
  }
  // A macro stamp lands in the middle of a picture and keeps the attribute it finds.
  rig.put("stamp.mac", "B");
  rig.st().playFileName = "stamp.mac";
  rig.ed.con.setCursor(10, 10);
  kob::playFile(rig.ed.player());
  EXPECT_EQ(rig.ed.con.readAttr(10, 10), 0x0F);
}

// ---- textView ----

TEST(TextView, ShowsTheCodesAsTextAndThenRestores) {
  PlayRig rig;
  rig.trace("Logo1.Buf", "r");
  rig.put("Logo5.Buf", "\x1b[1;1HAB\r\nCD");
  const std::string before = rig.screenBytes();
  rig.watch();
  rig.plat.feedText("5 ");
  kob::textView(rig.ed);
  ASSERT_EQ(rig.seen.size(), 2u);
  EXPECT_EQ(cells(rig.seen[0], 25).substr(0, 45), B5("以本文模式顯示暫存區資料, 動畫資料暫存區(1-9)"));
  EXPECT_EQ(cells(rig.seen[0], 1), std::string(80, ' '));
  EXPECT_EQ(cells(rig.seen[1], 1).substr(0, 10), "\x1b[1;1HABCD");
  EXPECT_EQ(cells(rig.seen[1], 3).substr(0, 13), B5("按任意鍵繼續:"));
  EXPECT_EQ(rig.seen[1].readAttr(1, 1), kob::TextScreen::attributeOf(rig.st().drawingForeground(), 0));
  EXPECT_EQ(rig.screenBytes(), before);
  EXPECT_TRUE(rig.ed.trace.file().isOpen());
}

TEST(TextView, TextPastRow24ScrollsAndOnlyItsEndRemains) {
  PlayRig rig;
  std::string text;
  for (int i = 1; i <= 30; ++i) {
    const std::string line = std::string("L").append(std::to_string(100 + i));
    text.append(line).append(80 - line.size(), '.').append("\r\n");
  }
  rig.put("Logo6.Buf", text);
  rig.watch();
  rig.plat.feedText("6 ");
  kob::textView(rig.ed);
  ASSERT_EQ(rig.seen.size(), 2u);
  // 30 full rows, the closing newline and the pause's own new row: lines 9..30 on rows 1..22.
  EXPECT_EQ(cells(rig.seen[1], 1).substr(0, 4), "L109");
  EXPECT_EQ(cells(rig.seen[1], 22).substr(0, 4), "L130");
  EXPECT_EQ(cells(rig.seen[1], 23), std::string(80, ' '));
  EXPECT_EQ(cells(rig.seen[1], 24).substr(0, 13), B5("按任意鍵繼續:"));
}

TEST(TextView, AnEmptyBufferShowsAnEmptyPageAndThePause) {
  PlayRig rig;
  std::filesystem::remove(rig.dir / "Logo7.Buf");
  rig.watch();
  rig.plat.feedText("7 ");
  kob::textView(rig.ed);
  ASSERT_EQ(rig.seen.size(), 2u);
  EXPECT_EQ(cells(rig.seen[1], 1), std::string(80, ' '));
  EXPECT_EQ(cells(rig.seen[1], 2).substr(0, 13), B5("按任意鍵繼續:"));
  EXPECT_EQ(rig.cue1Count(), 1);
}

TEST(TextView, NoBufferChosenEndsTheViewWithoutAPause) {
  PlayRig rig;
  const std::string before = rig.screenBytes();
  rig.watch();
  rig.plat.feedText("x");
  kob::textView(rig.ed);
  EXPECT_EQ(rig.seen.size(), 1u);
  EXPECT_EQ(rig.screenBytes(), before);
}

// ---- one timeline ----

// A trace buffer of records (a position, a colour, a Big5 pair or a letter, a line end after
// every tenth): Alt-P and `kobaltine play` each show, in every frame they present, the timeline's
// frame at its time (rows 1 to 24, cell for cell).
TEST(OneTimeline, AltPAndPlayShowTheTimelinesFrameAtEveryFrame) {
  std::string buffer, played;
  for (int i = 1; i <= 120; ++i) {
    std::string rec = "\x1b[" + std::to_string(1 + i % 24) + ";" + std::to_string(1 + (i * 13) % 78) + "H\x1b[0;3" +
                      std::to_string(i % 8) + "m" + (i % 3 ? "\xa4\xa4" : "x");
    buffer += rec + (i % 10 == 0 ? "\r\n" : "");
    played += rec;
  }
  const int bps = 9600;
  // Alt-P clears its screen in the dialog colours; play starts from blanks at 07.
  kob::TextScreen cleared;
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) cleared.setCell(r, c, ' ', 0x02);
  auto sameRows = [&](const kob::TextScreen& shown, int64_t at, const char* who) {
    const kob::TextScreen want = kob::Timeline::frameAt(played, bps, at, who[0] == 'A' ? cleared : kob::TextScreen());
    EXPECT_EQ(std::memcmp(shown.data(), want.data(), 24 * 160), 0) << who << " at " << at;
  };
  {
    PacedRig rig;
    rig.ed.lineSpeed = bps;
    rig.put("Logo1.Buf", buffer);
    rig.watch();
    rig.plat.feedText("1x");
    kob::playbackView(rig.ed);
    ASSERT_GT(rig.frames.size(), 20u);
    for (const auto& f : rig.frames) sameRows(f.screen, f.at, "Alt-P");
  }
  {
    kobtest::TempFolder dir;
    writeFile(dir / "Logo1.Buf", buffer);
    kob::ScriptedPlatform plat{dir.path()};
    std::vector<std::pair<int64_t, kob::TextScreen>> shown;
    plat.onFrame = [&](const kob::TextScreen& s, int64_t t) { shown.emplace_back(t, s); };
    std::vector<kob::ArtFile> files(1);
    std::string err;
    ASSERT_TRUE(kob::openArtFile(dir / "Logo1.Buf", files[0], err));
    kob::playArtFiles(plat, files, bps, false);
    ASSERT_GT(shown.size(), 20u);
    for (const auto& [t, s] : shown) sameRows(s, t, "play");
  }
}
