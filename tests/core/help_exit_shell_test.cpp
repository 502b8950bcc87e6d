// The help page, the exit question and the shell escape.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/help_exit_shell.h"
#include "core/main_loop.h"
#include "core/status_line.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kobtest::EditorRig;
namespace fs = std::filesystem;

namespace {

std::string bytesOf(const kob::TextScreen& s) {
  return std::string(reinterpret_cast<const char*>(s.data()), kob::TextScreen::Bytes);
}

std::string rowOf(const std::string& screen, int r, bool attrs = false) {
  std::string t;
  for (int c = 1; c <= 80; ++c) t.push_back(screen[static_cast<size_t>(kob::TextScreen::offsetOf(r, c) + (attrs ? 1 : 0))]);
  return t;
}

// A started editor with a coloured picture and the screens it shows at each wait recorded.
struct PictureRig : EditorRig {
  std::vector<std::string> shown;
  PictureRig() {
    kob::startUp(ed);
    st().fgBase = 6;
    st().fgFlags = 8;
    st().bgColour = 1;
    kob::selectDrawingColours(ed.prompt());
    ed.con.writeAt(3, 5, B5("圖畫") + "picture");
    ed.con.setColours(4, 7);
    ed.con.writeAt(20, 70, "edge of it!!");  // wraps onto row 21
    kob::selectDrawingColours(ed.prompt());
    kob::drawStatusLine(ed);
    plat.onPresent = [this](const kob::TextScreen& s) { shown.push_back(bytesOf(s)); };
  }
};

}  // namespace

TEST(HelpLines, TheTwentyThreeLinesByteForByte) {
  const auto& lines = kob::helpLines();
  const size_t want[] = {70, 49, 61, 61, 57, 39, 46, 70, 59, 67, 57, 63, 63, 44, 57, 53, 45, 68, 70, 70, 61, 36, 69};
  ASSERT_EQ(lines.size(), 23u);
  for (size_t i = 0; i < 23; ++i) {
    EXPECT_EQ(lines[i].size(), want[i]) << "line " << i + 1;
    if (i >= 1 && i <= 21 && i != 7) {  // the rule line 8 is all dashes
      EXPECT_EQ(lines[i][0], ' ') << "line " << i + 1;
    }
  }
  EXPECT_EQ(lines[3].substr(lines[3].size() - 4), "    ");
  EXPECT_EQ(lines[1].substr(0, 3), " \xA4\x57");  // " 上"
  EXPECT_EQ(lines[7], std::string(70, '-'));
  EXPECT_NE(lines[14].find("ALT-O : Shell to DOS"), std::string::npos);
  // Undo and redo fill the places ALT-U and ALT-N kept; the key beside them stays in column 38.
  EXPECT_EQ(kob::fromBig5(lines[18]), " ALT-U : 復原上一步驟(含追縱記錄)    ALT-V : 觀看暫存檔內容 (PE2 型式)");
  EXPECT_EQ(kob::fromBig5(lines[14]), " ALT-N : 重做復原掉的步驟            ALT-O : Shell to DOS");
  EXPECT_EQ(kob::fromBig5(lines[22]), "-------------------------------------< 按任意鍵繼續 >----------------");
}

// Both forms of the page against golden copies of their bytes (Big5, one line each): the page
// is built from the key table, and no binding may shift a byte of it.
TEST(HelpLines, BothPagesMatchTheirGoldenCopies) {
  for (bool colour : {false, true}) {
    const std::string golden = kobtest::readFile(std::filesystem::path(KOB_SOURCE_DIR) / "tests/core" /
                                                 (colour ? "help_page_colour.big5" : "help_page.big5"));
    std::string page;
    for (const std::string& line : kob::helpLines(colour)) page += line + "\n";
    EXPECT_EQ(page, golden) << (colour ? "colour mode" : "plain");
  }
}

// Colour mode fills the places of ALT-L and ALT-M on line 14; every other line stays.
TEST(HelpLines, ColourModeTextsForAltLAndAltM) {
  const auto& mono = kob::helpLines();
  const auto& colour = kob::helpLines(true);
  EXPECT_EQ(&kob::helpLines(false), &mono);
  ASSERT_EQ(colour.size(), 23u);
  for (size_t i = 0; i < 23; ++i) {
    if (i != 13) {
      EXPECT_EQ(colour[i], mono[i]) << "line " << i + 1;
    }
  }
  const std::string& line = colour[13];
  EXPECT_EQ(kob::fromBig5(line), " ALT-L : 顏色選擇 (前景16色/背景8色) ALT-M : 游標所在半格塗上目前顏色 (雙色字)");
  // ALT-M keeps its column; the line stays within the 80 columns.
  EXPECT_EQ(line.find("ALT-M :"), mono[13].find("ALT-M :"));
  EXPECT_EQ(line.substr(0, 8), mono[13].substr(0, 8));
  EXPECT_LT(line.size(), 80u);

  kobtest::StartedRig rig(kobtest::ColourMode{});
  rig.watch();
  rig.feedKeys({keys::AltH, Key::byte('q')});
  rig.loop();
  ASSERT_GE(rig.seen.size(), 2u);
  EXPECT_EQ(kobtest::cells(rig.seen[1], 14, 1, static_cast<int>(line.size())), line);
}

TEST(HelpPage, ShowsTheLinesAndRestoresThePictureExactly) {
  PictureRig rig;
  rig.plat.feed(keys::AltH);
  rig.plat.feed(Key::byte('q'));
  rig.loop();
  ASSERT_EQ(rig.shown.size(), 3u);  // the picture, the help page, the picture again
  const std::string& help = rig.shown[1];
  for (int r = 1; r <= 23; ++r) {
    const std::string& line = kob::helpLines()[static_cast<size_t>(r - 1)];
    EXPECT_EQ(rowOf(help, r).substr(0, line.size()), line) << "row " << r;
    EXPECT_EQ(rowOf(help, r, true), std::string(80, '\x02')) << "row " << r;
  }
  EXPECT_EQ(rowOf(help, 24), std::string(80, ' '));
  EXPECT_TRUE(rig.shown[2] == rig.shown[0]);
  EXPECT_EQ(rig.ed.con.screen().currentAttr(), kob::TextScreen::attributeOf(14, 1));
}

TEST(HelpPage, TheKeyGoesToLastKeyOnly) {
  PictureRig rig;
  const std::string before = bytesOf(rig.ed.con.screen());
  rig.plat.feed(Key::byte('z'));
  kob::helpPage(rig.ed);
  EXPECT_EQ(rig.st().lastKey, Key::byte('z'));
  EXPECT_TRUE(bytesOf(rig.ed.con.screen()) == before);
  EXPECT_FALSE(fs::exists(rig.dir / "Screen1.sav"));  // the picture waited in memory
}

TEST(ExitPrompt, AnyKeyButYCancelsAndTheStatusLineReturns) {
  for (Key answer : {Key::byte('n'), Key::byte('N'), Key::byte(' '), keys::Enter, keys::Up}) {
    PictureRig rig;
    rig.plat.feed(keys::AltX);
    rig.plat.feed(answer);
    rig.plat.feed(Key::byte('k'));  // typed after the question: the editor still runs
    rig.plat.tones.clear();
    rig.loop();
    ASSERT_EQ(rig.shown.size(), 4u);
    const std::string question = B5("離開KOBALTINE確定嗎? (YN) ");
    EXPECT_EQ(rowOf(rig.shown[1], 25).substr(0, question.size()), question);
    EXPECT_EQ(rowOf(rig.shown[1], 25).substr(question.size(), 79 - question.size()),
              std::string(79 - question.size(), ' '))
        << "the old status line is blanked first";
    EXPECT_EQ(rowOf(rig.shown[1], 25, true).substr(0, 79), std::string(79, '\x02'));
    EXPECT_EQ(rowOf(rig.shown[2], 25), rowOf(rig.shown[0], 25));  // redrawn by the main loop
    EXPECT_EQ(rig.plat.tones.size(), 4u + 6u);  // cue 1, then cue 3
    EXPECT_EQ(rig.plat.tones.front().first, 1900);
    EXPECT_EQ(rig.plat.tones.back().first, 1100);
    EXPECT_TRUE(rig.plat.exhausted());
  }
}

TEST(ExitPrompt, YEndsTheProgramLeavingTheQuestion) {
  for (uint8_t y : {uint8_t('y'), uint8_t('Y')}) {
    EditorRig rig;
    rig.plat.feed(keys::AltX);
    rig.plat.feed(Key::byte(y));
    rig.plat.feed(Key::byte('k'));
    kob::RunResult r = rig.run();
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_FALSE(rig.plat.exhausted()) << "keys after Y are never read";
    EXPECT_EQ(kob::fromBig5(rig.rowText(25, 1, 26)), "離開KOBALTINE確定嗎? (YN) ");
  }
}

TEST(ExitPrompt, NoTonesWithTheSoundOff) {
  PictureRig rig;
  rig.st().soundOn = 0;
  rig.plat.tones.clear();
  rig.plat.feed(Key::byte('n'));
  kob::exitPrompt(rig.ed);
  EXPECT_TRUE(rig.plat.tones.empty());
  EXPECT_EQ(rig.rowText(25, 1, 79), std::string(79, ' '));
  EXPECT_EQ(rig.ed.con.screen().currentAttr(), kob::TextScreen::attributeOf(14, 1));
}

TEST(ShellEscape, RestoresThePictureAndRecreatesRemovedBuffers) {
  for (bool shellStarts : {true, false}) {
    PictureRig rig;
    kobtest::writeFile(rig.dir / "Logo1.Buf", "one");
    const std::string before = bytesOf(rig.ed.con.screen());
    rig.plat.shellHook = [&] {
      fs::remove(rig.dir / "Logo5.Buf");
      kobtest::writeFile(rig.dir / "Logo1.Buf", "changed in the shell");
      rig.ed.con.clearScreen();  // what the shell's output did to the screen
      rig.ed.con.writeAt(1, 1, "C:\\>");
      return shellStarts;
    };
    std::string shownDuringPause;
    rig.plat.onPresent = [&](const kob::TextScreen& s) {
      if (fs::exists(rig.dir / "Logo5.Buf")) return;  // only the frame shown before the check
      shownDuringPause.clear();
      for (int c = 1; c <= 80; ++c) shownDuringPause.push_back(static_cast<char>(s.readChar(10, c)));
    };
    kob::shellEscape(rig.ed);
    EXPECT_EQ(rig.plat.shellRuns, 1);
    // The notice flashes: it is on the screen during a short pause, then gone.
    EXPECT_NE(shownDuringPause.find(B5("系統檔案查核")), std::string::npos) << shellStarts;
    ASSERT_FALSE(rig.plat.pauses.empty());
    EXPECT_TRUE(bytesOf(rig.ed.con.screen()) == before) << shellStarts;
    EXPECT_TRUE(fs::is_regular_file(rig.dir / "Logo5.Buf")) << shellStarts;
    EXPECT_EQ(fs::file_size(rig.dir / "Logo5.Buf"), 0u);
    EXPECT_EQ(kobtest::readFile(rig.dir / "Logo1.Buf"), "changed in the shell");
  }
}

TEST(ShellEscape, TheTraceFileIsOpenAgainAfterwards) {
  PictureRig rig;
  kobtest::writeFile(rig.dir / "Logo2.Buf", "old");
  rig.st().traceFileName = "Logo2.Buf";
  ASSERT_TRUE(rig.ed.trace.file().open(rig.ed.platform.resolveName("Logo2.Buf"), false));
  rig.plat.shellHook = [&] {
    fs::remove(rig.dir / "Logo2.Buf");  // removed while being the trace buffer
    return true;
  };
  kob::shellEscape(rig.ed);
  ASSERT_TRUE(rig.ed.trace.file().isOpen());
  rig.ed.trace.file().write("new");
  rig.ed.trace.file().close();
  EXPECT_EQ(kobtest::readFile(rig.dir / "Logo2.Buf"), "new");
}
