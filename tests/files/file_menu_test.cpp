// The file menu: opening and closing it, the keys that only redraw, and the buffer items 1-7
// on real files, with the TraceFile closed while an item runs and open again afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/popups.h"
#include "core/status_line.h"
#include "files/file_menu.h"
#include "menu_rig.h"

using kobtest::MenuRig;
using kobtest::rowChars;
using kobtest::screenBytes;
namespace fs = std::filesystem;

namespace {

std::string b5(const char* utf8) { return kob::toBig5(utf8); }

// Tracing into buffer 1, its file open for appending.
void traceInto1(MenuRig& rig) {
  rig.st().traceMode = 'K';
  rig.st().traceFileName = "Logo1.Buf";
  ASSERT_TRUE(rig.ed.trace.file().open(rig.plat.resolveName("Logo1.Buf"), false));
}

// The names and sizes of the files in the work folder, the menu's snapshot left out.
std::vector<std::pair<std::string, uintmax_t>> folderListing(const fs::path& dir) {
  std::vector<std::pair<std::string, uintmax_t>> v;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n == "screen1.sav") continue;
    v.emplace_back(n, e.is_regular_file() ? e.file_size() : 0);
  }
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

TEST(FileMenu, EscAtOnceRestoresScreenColoursAndTraceFile) {
  MenuRig rig;
  traceInto1(rig);
  rig.st().fgBase = 6;
  rig.st().fgFlags = 8;
  rig.st().bgColour = 1;
  kob::selectDrawingColours(rig.ed.prompt());
  rig.ed.con.writeAt(3, 5, B5("圖畫") + "picture");
  kob::drawStatusLine(rig.ed);
  const std::string before = screenBytes(rig.ed.con.screen());
  ASSERT_TRUE(rig.ed.trace.file().write("old"));

  rig.menu("\x1b");

  ASSERT_EQ(rig.shown.size(), 1u);
  const std::string& menu = rig.shown[0].screen;
  EXPECT_FALSE(rig.shown[0].traceOpen);
  const char* const picture[15] = {
      "┌────────────┐┌────────────┐",
      "│     暫存區資料處理     ││     畫面資料處理       │",
      "├────────────┤├────────────┤",
      "│ 1.查看暫存區狀況 dir   ││ A.儲存畫面成文書檔     │",
      "│ 2.列示暫存區資料 PE型式││ B.儲存畫面成ANSI檔     │",
      "│ 3.顯示暫存區資料       ││ C.載入文書檔           │",
      "│ 4.儲存暫存區資料       ││ D.載入ANSI檔           │",
      "│ 5.清除暫存區資料       ││                        │",
      "│ 6.複製暫存區資料       ││                        │",
      "│ 7.載入暫存區資料       ││                        │",
      "│ 8.                     ││                        │",
      "│ 9.                     ││                        │",
      "│                        ││                        │",
      "│ ESC.結束               ││                        │",
      "└────────────┘└────────────┘",
  };
  for (int r = 1; r <= 15; ++r) {
    const std::string line = b5(picture[r - 1]);
    EXPECT_EQ(line.size(), 56u) << r;  // both boxes fit the first 56 columns, row by row
    EXPECT_EQ(rowChars(menu, r), line + std::string(80 - line.size(), ' ')) << r;
  }
  EXPECT_EQ(rowChars(menu, 16), b5("選擇=->") + std::string(73, ' '));
  EXPECT_EQ(rowChars(menu, 17), std::string(80, ' '));
  EXPECT_EQ(static_cast<uint8_t>(menu[1]), 0x02);  // the menu in green
  EXPECT_EQ(rowChars(menu, 25), rowChars(before, 25));  // the status line stays under the menu

  EXPECT_EQ(screenBytes(rig.ed.con.screen()), before);
  EXPECT_EQ(rig.ed.con.screen().currentAttr(), kob::TextScreen::attributeOf(14, 1));
  ASSERT_TRUE(rig.ed.trace.file().isOpen());
  ASSERT_TRUE(rig.ed.trace.file().write("new"));
  EXPECT_EQ(rig.buffer(1), "oldnew");
}

TEST(FileMenu, EightNineAndERedrawOnlyAndOtherKeysAreRefused) {
  MenuRig rig;
  rig.setBuffer(2, "rec\r\n");
  const auto files = folderListing(rig.dir.path());
  const std::string before = screenBytes(rig.ed.con.screen());

  rig.menu("89xEe\x1b");

  // Every wait shows a fresh menu: 8, 9, E and e left no echo standing, x was refused.
  EXPECT_EQ(rig.shown.size(), 6u);
  EXPECT_EQ(rig.menuPrompts(), 6);
  EXPECT_EQ(rig.cues(3), 1);
  EXPECT_EQ(folderListing(rig.dir.path()), files);
  EXPECT_EQ(screenBytes(rig.ed.con.screen()), before);
}

TEST(FileMenu, ItemOneListsTheBuffersThenPauses) {
  MenuRig rig;
  traceInto1(rig);
  rig.menu("1 \x1b");
  ASSERT_EQ(rig.shown.size(), 3u);
  const std::string& listing = rig.shown[1].screen;
  EXPECT_NE(rowChars(listing, 1).find("Volume"), std::string::npos);  // drawn on a cleared screen
  bool sawBuffer = false;
  for (int r = 1; r <= 24; ++r) sawBuffer |= rowChars(listing, r).starts_with("LOGO9    BUF");
  EXPECT_TRUE(sawBuffer);
  EXPECT_TRUE(rig.saw(B5("按任意鍵繼續:")));
  EXPECT_FALSE(rig.shown[2].traceOpen);  // item 1 leaves the TraceFile closed
  EXPECT_TRUE(rig.ed.trace.file().isOpen());
}

// One run of a buffer item: files before, the keys after the menu opens, the files after.
struct ItemCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // written before the menu opens
  std::vector<std::string> removed;                          // removed before the menu opens
  std::string keys;                                          // Esc at the menu prompt follows
  std::vector<std::pair<std::string, std::optional<std::string>>> want;  // nullopt: no such file
  const char* message;  // UTF-8; "" when no message is looked for
  int cue1;
};

void runItemCases(const std::vector<ItemCase>& cases) {
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.what);
    MenuRig rig;
    for (const auto& [name, bytes] : c.files) kobtest::writeFile(rig.dir / name, bytes);
    for (const auto& name : c.removed) fs::remove_all(rig.dir / name);
    traceInto1(rig);
    rig.menu(c.keys + "\x1b");
    for (const auto& [name, content] : c.want) {
      if (content) {
        EXPECT_TRUE(fs::exists(rig.dir / name)) << name;
        EXPECT_EQ(rig.file(name), *content) << name;
      } else {
        EXPECT_FALSE(fs::exists(rig.dir / name)) << name;
      }
    }
    if (*c.message) {
      EXPECT_TRUE(rig.saw(b5(c.message))) << c.message;
    }
    EXPECT_EQ(rig.cues(1), c.cue1);
    ASSERT_GE(rig.shown.size(), 3u);
    // The chosen key stands after the prompt while the item asks (the views clear the screen);
    // the TraceFile is closed then and open again at the next menu prompt.
    if (c.keys[0] >= '4') {
      EXPECT_EQ(rowChars(rig.shown[1].screen, 16).substr(0, 8), b5("選擇=->") + c.keys.substr(0, 1));
    }
    EXPECT_FALSE(rig.shown[1].traceOpen);
    EXPECT_TRUE(rig.shown.back().traceOpen);
    EXPECT_TRUE(rig.ed.trace.file().isOpen());
  }
}

TEST(FileMenu, ItemFourSavesABufferToAFile) {
  const std::string lines = "L1\r\nL2\r\n";
  runItemCases({
      {"new target", {{"Logo3.Buf", lines}}, {}, "43\rOut.Txt\r", {{"Out.Txt", lines}}, "", 0},
      {"existing target, A", {{"Logo3.Buf", lines}, {"Out.Txt", "old\r\n"}}, {}, "43\rout.txt  \ra",
       {{"Out.Txt", "old\r\n" + lines}}, "out.txt已存在 (A)儲存至尾端  (R)清除後複製  (N)放棄不存 ", 0},
      {"existing target, R", {{"Logo3.Buf", lines}, {"Out.Txt", "old\r\n"}}, {}, "43\rOut.Txt\rR",
       {{"Out.Txt", lines}}, "", 0},
      {"existing target, N", {{"Logo3.Buf", lines}, {"Out.Txt", "old\r\n"}}, {}, "43\rOut.Txt\rn",
       {{"Out.Txt", "old\r\n"}}, "", 0},
      {"empty buffer, new target", {}, {}, "43\rOut.Txt\r", {{"Out.Txt", ""}}, "", 0},
      {"empty buffer, appended", {{"Out.Txt", "old\r\n"}}, {}, "43\rOut.Txt\rA", {{"Out.Txt", "old\r\n"}}, "", 0},
      {"missing buffer", {}, {"Logo3.Buf"}, "43\r ", {{"Out.Txt", std::nullopt}}, "無暫存區資料!!", 1},
      {"blank buffer digit", {}, {}, "4\r ", {}, "無暫存區資料!!", 1},
      {"Esc at the buffer digit", {}, {}, "4\x1b", {}, "", 0},
      // An unusable target is told for a moment, without waiting for a key: the menu comes
      // back, so the Esc that follows is the menu's. The snapshot refused as target still
      // restores.
      {"blank target name", {{"Logo3.Buf", lines}}, {}, "43\r\r", {}, "儲存錯誤!!可能檔名或磁碟有誤", 0},
      {"the menu's snapshot as target", {{"Logo3.Buf", lines}}, {}, "43\rSCREEN1.SAV\r", {}, "儲存錯誤!!可能檔名或磁碟有誤", 0},
      {"a copy that fails", {{"Logo3.Buf", lines}}, {}, "43\rcon\r ", {{"con", std::nullopt}}, "儲存錯誤!", 0},
  });
}

TEST(FileMenu, ItemFiveDeletesABufferAfterAsking) {
  runItemCases({
      {"answered y", {{"Logo4.Buf", "rec"}}, {}, "54\ry", {{"Logo4.Buf", std::nullopt}}, "確定清除 Logo4.Buf(y/n)", 0},
      {"answered N", {{"Logo4.Buf", "rec"}}, {}, "54\rN", {{"Logo4.Buf", "rec"}}, "", 0},
      {"missing buffer", {}, {"Logo4.Buf"}, "54\r ", {}, "暫存區Logo4.Buf 不存在!!", 1},
      {"Esc at the digit", {}, {}, "5\x1b ", {}, "暫存區Logo.Buf 不存在!!", 1},
      {"blank digit", {}, {}, "5\r ", {}, "暫存區Logo .Buf 不存在!!", 1},
      {"the TraceFile's buffer", {{"Logo1.Buf", "rec\r\n"}}, {}, "51\rY", {{"Logo1.Buf", ""}}, "", 0},
  });
}

TEST(FileMenu, ItemFiveReportsADeletionThatFails) {
  MenuRig rig;
  fs::remove(rig.dir / "Logo4.Buf");
  fs::create_directory(rig.dir / "Logo4.Buf");
  rig.menu("54\r \x1b");
  EXPECT_TRUE(rig.saw(B5("磁碟錯誤!!")));
  EXPECT_EQ(rig.cues(1), 1);
  EXPECT_TRUE(fs::is_directory(rig.dir / "Logo4.Buf"));
}

TEST(FileMenu, ItemSixCopiesABufferCountTimes) {
  const std::string src = "S1\r\nS2\r\n";
  runItemCases({
      {"count 0 with R", {{"Logo3.Buf", src}, {"Logo5.Buf", "D\r\n"}}, {}, "63\r5\r\r\r",
       {{"Logo5.Buf", ""}, {"Copys.Buf", src}}, "", 0},
      {"A and count 2", {{"Logo3.Buf", src}, {"Logo5.Buf", "D\r\n"}}, {}, "63\r5\ra\r2\r",
       {{"Logo5.Buf", "D\r\n" + src + src}, {"Logo3.Buf", src}}, "", 0},
      {"3 onto 3, R and count 2", {{"Logo3.Buf", src}}, {}, "63\r3\r\r2\r", {{"Logo3.Buf", src + src}}, "", 0},
      {"count 12, last line without line end", {{"Logo3.Buf", "x"}}, {}, "63\r5\rR\r12\r",
       {{"Logo5.Buf", [] { std::string s; for (int i = 0; i < 12; ++i) s += "x\r\n"; return s; }()}}, "", 0},
      {"Esc at the source", {{"Logo3.Buf", src}}, {}, "6\x1b", {{"Copys.Buf", std::nullopt}}, "", 0},
      {"Esc at the destination", {{"Logo3.Buf", src}, {"Logo5.Buf", "D\r\n"}}, {}, "63\r\x1b",
       {{"Copys.Buf", src}, {"Logo5.Buf", "D\r\n"}}, "", 0},
  });
}

TEST(FileMenu, ItemSevenLoadsAFileIntoABuffer) {
  runItemCases({
      {"last line without line end", {{"Pic.Txt", "x\r\ny"}, {"Logo2.Buf", "old\r\n"}}, {}, "7pic.txt\r2\r\r",
       {{"Logo2.Buf", "x\r\ny\r\n"}}, "", 0},
      {"appended with a", {{"Pic.Txt", "x\r\n"}, {"Logo2.Buf", "old\r\n"}}, {}, "7Pic.Txt\r2\ra\r",
       {{"Logo2.Buf", "old\r\nx\r\n"}}, "", 0},
      {"missing source", {{"Logo2.Buf", "old\r\n"}}, {}, "7Nope.Txt\r ", {{"Logo2.Buf", "old\r\n"}},
       "檔名或磁碟有誤!!", 1},
      {"blank digit", {{"Pic.Txt", "x\r\n"}, {"Logo2.Buf", "old\r\n"}}, {}, "7Pic.Txt\r\r", {{"Logo2.Buf", "old\r\n"}},
       "", 0},
  });
}

TEST(FileMenu, ItemsTwoAndThreeViewABufferAndComeBack) {
  const std::string rec = "\x1b[3;3Hplayed";
  runItemCases({
      {"text view", {{"Logo2.Buf", rec}}, {}, "22 ", {{"Logo2.Buf", rec}}, "\x1b[3;3Hplayed", 0},
      {"playback view", {{"Logo2.Buf", rec}}, {}, "32x", {{"Logo2.Buf", rec}}, "  played", 0},
  });
}

// Where each question and message of the buffer items lands: the first on row 17, right below
// the prompt with its echoed key, every further one on its own row below, with the fields of
// their widths and initial texts. Shown is the last wait before the menu comes back.
TEST(FileMenu, ItemDialogueRows) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string keys;
    std::vector<const char*> rows;  // UTF-8, from row 16 on
  };
  const std::string rec = "L\r\n";
  const std::vector<Case> cases = {
      {"4, existing target", {{"Logo3.Buf", rec}, {"Out.Txt", rec}}, "43\rOut.Txt\rn",
       {"選擇=->4", "儲存暫存區號: [3]", "儲存至:[Out.Txt     ]",
        "Out.Txt已存在 (A)儲存至尾端  (R)清除後複製  (N)放棄不存", ""}},
      {"4, missing buffer", {}, "4\r ", {"選擇=->4", "儲存暫存區號: [ ]", "無暫存區資料!!", "按任意鍵繼續:", ""}},
      // The failed copy is told at the cursor, which the name field left behind the name.
      {"4, copy fails", {{"Logo3.Buf", rec}}, "43\rcon\r ",
       {"選擇=->4", "儲存暫存區號: [3]", "儲存至:[con儲存錯誤!]", "按任意鍵繼續:", ""}},
      {"5, asked", {{"Logo4.Buf", rec}}, "54\rn", {"選擇=->5", "清除暫存區號: [4]", "確定清除 Logo4.Buf(y/n)", ""}},
      {"5, missing buffer", {}, "5\x1b ",
       {"選擇=->5", "清除暫存區號: [ ]", "暫存區Logo.Buf 不存在!!", "", "按任意鍵繼續:", ""}},
      {"6", {{"Logo3.Buf", rec}}, "63\r5\r\r\r",
       {"選擇=->6", "來源暫存區號 [3]", "目的暫存區號:[5]", "A-資料存於尾端 R-清除後複製..[R]", "複製次數:[0  ]", ""}},
      {"7", {{"In.Txt", rec}}, "7In.Txt\r2\r\r",
       {"選擇=->7", "輸入來源檔案名稱:[In.Txt      ]", "載入到暫存區[2]", "A-資料存於尾端 R-清除後複製..[R]", ""}},
      {"7, missing source", {}, "7\r ",
       {"選擇=->7", "輸入來源檔案名稱:[            ]", "檔名或磁碟有誤!!", "", "按任意鍵繼續:", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuRig rig;
    for (const auto& [name, bytes] : c.files) kobtest::writeFile(rig.dir / name, bytes);
    fs::remove(rig.dir / "Logo .Buf");
    rig.menu(c.keys + "\x1b");
    std::vector<std::string> want;
    for (const char* r : c.rows) want.push_back(b5(r));
    EXPECT_EQ(rig.lastDialogue(15 + static_cast<int>(want.size())), want);
  }
}
