// Screen export as text and ANSI files and import of text and ANSI files, through the file menu
// on real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/screen_io.h"
#include "menu_rig.h"

using kobtest::MenuRig;
using kobtest::rowChars;
using kobtest::screenBytes;
namespace fs = std::filesystem;

namespace {

const std::string ESC = "\x1b";
const std::string CRLF = "\r\n";

// Rows 1..24 blank in attribute 0x07.
void blankPicture(MenuRig& rig) {
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) rig.ed.con.screen().setCell(r, c, ' ', 0x07);
}

void put(MenuRig& rig, int r, int c, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i)
    rig.ed.con.screen().setCell(r, c + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
}

// The lines of a file split at CR LF (the text after the last CR LF as a last line).
std::vector<std::string> splitLines(const std::string& s) {
  std::vector<std::string> out;
  size_t p = 0;
  for (size_t q; (q = s.find(CRLF, p)) != std::string::npos; p = q + 2) out.push_back(s.substr(p, q - p));
  if (p < s.size()) out.push_back(s.substr(p));
  return out;
}

// The row (row orders) or column (column orders) that each line of an ANSI screen file places
// first: every line opens with ESC[row;colH.
std::vector<int> visits(const std::string& file, bool columns) {
  std::vector<int> v;
  const std::vector<std::string> lines = splitLines(file.substr(4));
  for (const std::string& l : lines) {
    const size_t semi = l.find(';');
    v.push_back(std::stoi(columns ? l.substr(semi + 1) : l.substr(2, semi - 2)));
  }
  return v;
}

// The plain 24-line file of a screen whose only text is given by row.
std::string textFile(const std::vector<std::pair<int, std::string>>& rows) {
  std::string s;
  for (int r = 1; r <= 24; ++r) {
    for (const auto& [row, text] : rows)
      if (row == r) s += text;
    s += CRLF;
  }
  return s;
}

}  // namespace

TEST(ExportText, WritesTheKeptScreenRowByRow) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> rows;  // text from column 1 of these rows
  };
  const std::string full = "Z" + std::string(78, '-') + "!";
  const Case cases[] = {
      {"AB on row 5", {{5, "AB"}}},
      {"column 80, leading and inner blanks", {{1, full}, {3, "   lead  in"}}},
      {"Big5 pairs and control bytes as they are", {{24, B5("圖畫") + "\x01" + "\x1b[x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuRig rig;
    blankPicture(rig);
    for (const auto& [r, text] : c.rows) put(rig, r, 1, text, 0x0F);
    rig.menu("AOut.Txt\r\x1b");
    EXPECT_EQ(rig.file("Out.Txt"), textFile(c.rows));
    EXPECT_EQ(rowChars(rig.shown[1].screen, 17).substr(0, 13), B5("存至何檔名? ") + "[");
  }
  MenuRig rig;
  blankPicture(rig);
  put(rig, 5, 1, "AB", 0x07);
  rig.menu("aOut.Txt\r\x1b");
  EXPECT_EQ(rig.file("Out.Txt").size(), 50u);
}

TEST(ExportText, ExistingTargetAppendedOrReplaced) {
  for (const char* mode : {"A", "a", "R", "\r"}) {
    SCOPED_TRACE(mode);
    MenuRig rig;
    blankPicture(rig);
    put(rig, 2, 4, "x", 0x07);
    kobtest::writeFile(rig.dir / "Out.Txt", "old" + CRLF);
    rig.menu(std::string("Aout.txt\r") + mode + (*mode == '\r' ? "" : "\r") + "\x1b");
    EXPECT_TRUE(rig.saw(B5("A-資料存於檔尾 R-清除後複製..") + "[R]"));
    const std::string lines = textFile({{2, "   x"}});
    EXPECT_EQ(rig.file("Out.Txt"), (*mode == 'A' || *mode == 'a' ? "old" + CRLF : "") + lines);
  }
}

TEST(ExportText, UnusableTargetsAreToldWithThePause) {
  struct Case {
    const char* what;
    std::string keys;
  };
  std::vector<Case> cases = {
      {"blank name", "A\r \x1b"},
      {"the menu's own snapshot", "AScreen1.Sav\r \x1b"},
      {"the console device", "ACON\r \x1b"},
      {"missing folder", "ANoDir/x.txt\r \x1b"},
      {"ANSI export, blank name", "B\r \x1b"},
  };
  if (fs::exists("/dev/full")) {
    cases.push_back({"a full disk", "A/dev/full\r\r \x1b"});
    cases.push_back({"ANSI export on a full disk", "B/dev/full\r\r1\r \x1b"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuRig rig;
    put(rig, 4, 4, "picture", 0x07);
    const std::string before = screenBytes(rig.ed.con.screen());
    rig.menu(c.keys);
    EXPECT_TRUE(rig.saw(B5("檔名錯誤或磁碟錯誤")));
    EXPECT_TRUE(rig.saw(B5("按任意鍵繼續:")));
    EXPECT_EQ(screenBytes(rig.ed.con.screen()), before);  // the kept screen came through
    EXPECT_FALSE(fs::exists(rig.dir / "CON"));
  }
}

TEST(ExportAnsi, OrderOneAndTwoByteForByte) {
  std::vector<std::string> lines = {ESC + "[1;1H" + ESC + "[0m" + ESC + "[1;1HAB"};
  for (int r = 2; r <= 24; ++r) lines.push_back(ESC + "[" + std::to_string(r) + ";1H" + ESC + "[0m");
  for (const char* order : {"1", "2"}) {
    SCOPED_TRACE(order);
    MenuRig rig;
    blankPicture(rig);
    put(rig, 1, 1, "AB", 0x07);
    const std::string before = screenBytes(rig.ed.con.screen());
    rig.menu(std::string("BOut.Ans\r") + order + "\r\x1b");
    std::string want = ESC + "[2J";
    for (int i = 0; i < 24; ++i) want += lines[static_cast<size_t>(*order == '1' ? i : 23 - i)] + CRLF;
    EXPECT_EQ(rig.file("Out.Ans"), want);
    // The order picture on rows 18..21 and the question below it.
    // One wait per key: the order question is the wait after "B" and the eight keys of the name.
    const std::string& ask = rig.shown[9].screen;
    EXPECT_EQ(rowChars(ask, 18), B5("┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐"));
    EXPECT_EQ(rowChars(ask, 20), B5("│  ↓  ││  ↑  ││  ↑  ││  ↓  ││ →→ ││ ←← ││ →← ││ ←→ │"));
    EXPECT_TRUE(rowChars(ask, 22).starts_with(B5("請選擇畫面儲存型式: ") + "[ ]"));
    // The progress marks are gone with the menu: the editing screen is as it was.
    EXPECT_EQ(screenBytes(rig.ed.con.screen()), before);
  }
}

TEST(ExportAnsi, EveryOrderVisitsItsSequence) {
  auto pairs = [](int from, int step, int sum) {
    std::vector<int> v;
    for (int k = from; k >= 1 && k <= sum / 2; k += step) v.insert(v.end(), {k, sum - k});
    return v;
  };
  auto run = [](int from, int to) {
    std::vector<int> v;
    for (int k = from;; k += from < to ? 1 : -1) {
      v.push_back(k);
      if (k == to) break;
    }
    return v;
  };
  const std::vector<std::vector<int>> want = {
      run(1, 24), run(24, 1), pairs(1, 1, 25), pairs(12, -1, 25),
      run(1, 80), run(80, 1), pairs(1, 1, 81), pairs(40, -1, 81),
  };
  ASSERT_EQ(want[2].front(), 1);
  ASSERT_EQ(want[7][0], 40);
  ASSERT_EQ(want[7][1], 41);
  for (int order = 1; order <= 8; ++order) {
    SCOPED_TRACE(order);
    MenuRig rig;
    rig.menu("BOut.Ans\r" + std::to_string(order) + "\r\x1b");
    const std::string file = rig.file("Out.Ans");
    ASSERT_TRUE(file.starts_with(ESC + "[2J" + ESC + "["));
    EXPECT_TRUE(file.ends_with(CRLF));
    EXPECT_EQ(visits(file, order >= 5), want[static_cast<size_t>(order - 1)]);
  }
}

TEST(ExportAnsi, BlankOrderEscAndAppend) {
  {
    MenuRig rig;  // a blank answer on a replaced target: the clear code alone
    kobtest::writeFile(rig.dir / "Out.Ans", "old stuff");
    rig.menu("BOut.Ans\r\r\r\x1b");
    EXPECT_EQ(rig.file("Out.Ans"), "\x1b\x5b\x32\x4a");
  }
  {
    MenuRig rig;  // Esc at the order question touches nothing
    rig.menu("BOut.Ans\r\x1b\x1b");
    EXPECT_FALSE(fs::exists(rig.dir / "Out.Ans"));
  }
  {
    MenuRig rig;  // appended: a whole new image after the old content
    blankPicture(rig);
    kobtest::writeFile(rig.dir / "Out.Ans", "old");
    rig.menu("bOut.Ans\rA\r2\r\x1b");
    const std::string file = rig.file("Out.Ans");
    ASSERT_TRUE(file.starts_with("old" + ESC + "[2J" + ESC + "[24;1H"));
    EXPECT_EQ(splitLines(file).size(), 24u);
  }
}

TEST(ScreenIo, AnsiExportThenTextImportThenTextExport) {
  MenuRig rig;
  blankPicture(rig);
  put(rig, 10, 1, "kept", 0x07);
  kobtest::writeFile(rig.dir / "In.Txt", "one\r\n two\r\nthree\r\n");
  rig.menu("BOut.Ans\r1\rCIn.Txt\rAOut.Txt\r\x1b");
  EXPECT_EQ(rig.file("Out.Txt"), textFile({{1, "one"}, {2, " two"}, {3, "three"}, {10, "kept"}}));
  EXPECT_NE(rig.file("Out.Ans").find("kept"), std::string::npos);
}

TEST(ImportText, WritesLinesFromRowOneInGreen) {
  MenuRig rig;
  blankPicture(rig);
  put(rig, 2, 1, "0123456789", 0x70);
  put(rig, 5, 1, "five", 0x07);
  kobtest::writeFile(rig.dir / "In.Txt", "abc\r\nxy\nlast");  // LF alone and no line end at all
  rig.menu("cin.txt\r\x1b");
  EXPECT_EQ(rig.rowText(1, 1, 4), "abc ");
  EXPECT_EQ(rig.rowText(2, 1, 10), "xy23456789");  // past its end a line keeps the picture
  EXPECT_EQ(rig.rowText(3, 1, 5), "last ");
  EXPECT_EQ(rig.rowText(5, 1, 4), "five");
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(rig.ed.con.readAttr(1, c), 0x02);
  EXPECT_EQ(rig.ed.con.readAttr(2, 3), 0x70);
  EXPECT_EQ(rig.ed.con.readAttr(5, 1), 0x07);
}

TEST(ImportText, LongLinesAreCutAndThirtyLinesScroll) {
  {
    MenuRig rig;
    blankPicture(rig);
    put(rig, 2, 1, "row two", 0x07);
    kobtest::writeFile(rig.dir / "In.Txt", std::string(80, 'a') + std::string(20, 'b') + "\r\n");
    rig.menu("CIn.Txt\r\x1b");
    EXPECT_EQ(rig.rowText(1), std::string(80, 'a'));
    EXPECT_EQ(rig.rowText(2, 1, 7), "row two");
  }
  {
    MenuRig rig;
    blankPicture(rig);
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "line" + std::to_string(i) + CRLF;
    kobtest::writeFile(rig.dir / "In.Txt", text);
    rig.menu("CIn.Txt\r\x1b");
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(rig.rowText(r, 1, 7), ("line" + std::to_string(r + 1) + "  ").substr(0, 7));
    EXPECT_EQ(rig.rowText(24), std::string(80, ' '));
    EXPECT_EQ(rig.rowText(25, 1, 6), "line25");
  }
}

TEST(ImportText, MissingFileShowsNothingAndChangesNothing) {
  MenuRig rig;
  put(rig, 3, 3, "picture", 0x07);
  const std::string before = screenBytes(rig.ed.con.screen());
  rig.menu("CNope.Txt\r\x1b");
  EXPECT_EQ(rig.menuPrompts(), 2);  // the menu, and again after the item
  EXPECT_EQ(rig.cues(1), 0);
  EXPECT_EQ(screenBytes(rig.ed.con.screen()), before);
}

TEST(ImportAnsi, AFileWrittenByTheAnsiExportRedrawsEveryCell) {
  // Attributes that the attribute codes express exactly.
  auto paint = [](MenuRig& rig) {
    blankPicture(rig);
    put(rig, 1, 1, "AB", 0x07);
    put(rig, 2, 10, "bold", 0x0F);
    put(rig, 5, 30, B5("圖"), 0x70);
    put(rig, 7, 5, "   ", 0x70);  // reverse blanks: only the column orders write them
    put(rig, 12, 78, "uLz", 0x01);
    put(rig, 13, 1, "x", 0x09);
    put(rig, 20, 40, "blink", 0x87);
    put(rig, 24, 1, "end", 0xF0);
    put(rig, 24, 78, "hid", 0x00);
  };
  for (int order = 1; order <= 8; ++order) {
    SCOPED_TRACE(order);
    MenuRig rig;
    paint(rig);
    const std::string picture = screenBytes(rig.ed.con.screen());
    rig.menu("BOut.Ans\r" + std::to_string(order) + "\r\x1b");
    for (int r = 1; r <= 24; ++r) put(rig, r, 1, std::string(80, 'q'), 0x02);
    rig.shown.clear();
    rig.menu("dout.ans\r\x1b");
    EXPECT_EQ(rig.st().playFileName, "OUT.ANS     ");
    EXPECT_EQ(rig.menuPrompts(), 2);
    for (int r = 1; r <= 24; ++r) {
      for (int c = 1; c <= 80; ++c) {
        const auto off = static_cast<size_t>(kob::TextScreen::offsetOf(r, c));
        const bool rowOrderBlank = order <= 4 && r == 7 && c >= 5 && c <= 7;
        EXPECT_EQ(rig.ed.con.readChar(r, c), static_cast<uint8_t>(picture[off])) << r << "," << c;
        EXPECT_EQ(rig.ed.con.readAttr(r, c), rowOrderBlank ? 0x07 : static_cast<uint8_t>(picture[off + 1]))
            << r << "," << c;
      }
    }
  }
}

// Colour mode: the codes give back every attribute byte, so any picture exports exactly.
TEST(ExportAnsiInColour, RowOrderByteForByte) {
  MenuRig rig(kobtest::ColourMode{});
  blankPicture(rig);
  put(rig, 1, 1, "AB", 0x07);
  put(rig, 1, 3, "C", 0x1C);
  put(rig, 2, 5, " ", 0x40);
  rig.menu("BOut.Ans\r1\r\x1b");
  std::string want = ESC + "[2J" + ESC + "[1;1H" + ESC + "[0m" + ESC + "[1;1HAB" + ESC + "[1;3H" + ESC +
                     "[0;1;31;44mC" + ESC + "[1;4H" + ESC + "[0m" + CRLF;
  want += ESC + "[2;1H" + ESC + "[0m" + ESC + "[2;5H" + ESC + "[0;30;41m" + ESC + "[2;6H" + ESC + "[0m" + CRLF;
  for (int r = 3; r <= 24; ++r) want += ESC + "[" + std::to_string(r) + ";1H" + ESC + "[0m" + CRLF;
  EXPECT_EQ(rig.file("Out.Ans"), want);
}

TEST(ExportAnsiInColour, EveryOrderRedrawsEveryAttribute) {
  for (int order = 1; order <= 8; ++order) {
    SCOPED_TRACE(order);
    MenuRig rig(kobtest::ColourMode{});
    blankPicture(rig);
    // One cell of every attribute byte, on rows 1 to 4; a two-colour character on row 10.
    for (int a = 0; a < 256; ++a) put(rig, 1 + a / 64, 1 + a % 64, std::string(1, static_cast<char>('!' + a % 90)), static_cast<uint8_t>(a));
    const std::string zhong = B5("中");
    put(rig, 10, 7, zhong.substr(0, 1), 0x1E);
    put(rig, 10, 8, zhong.substr(1), 0x4F);
    const std::string picture = screenBytes(rig.ed.con.screen());
    rig.menu("BOut.Ans\r" + std::to_string(order) + "\r\x1b");
    for (int r = 1; r <= 24; ++r) put(rig, r, 1, std::string(80, 'q'), 0x02);
    rig.menu("dout.ans\r\x1b");
    EXPECT_EQ(screenBytes(rig.ed.con.screen()).substr(0, 24 * 160), picture.substr(0, 24 * 160));
  }
}

TEST(ImportAnsi, MissingNameIsToldWithTheCueAndStaysUpForAMoment) {
  MenuRig rig;
  rig.ed.con.saveScreen(kob::kMenuSnapshot);
  const std::string kept = rig.file("screen1.sav");
  rig.ed.con.setColours(2, 0);
  rig.ed.con.setCursor(16, 8);
  rig.plat.feedText("Nope.Ans\r");
  kob::importScreenAnsi(rig.ed);
  EXPECT_TRUE(rig.plat.exhausted());
  EXPECT_EQ(rig.rowText(18, 1, 22), B5("檔名錯誤或檔案不存在!!"));
  EXPECT_EQ(rig.ed.con.screenCursorRow(), 19);
  EXPECT_EQ(rig.cues(1), 1);
  EXPECT_EQ(rig.file("screen1.sav"), kept);

  EXPECT_EQ(rig.plat.pauses.size(), 1u);

  // Through the menu: the message reaches the user before the menu is drawn over it, and the
  // Esc that follows closes the menu.
  MenuRig viaMenu;
  viaMenu.menu("DNope.Ans\r\x1b");
  EXPECT_EQ(viaMenu.menuPrompts(), 2);
  EXPECT_EQ(viaMenu.cues(1), 1);
  EXPECT_TRUE(viaMenu.saw(B5("檔名錯誤或檔案不存在!!")));
}

TEST(ImportAnsi, WhileTracingTheFileIsDrawnAndRecorded) {
  MenuRig rig;
  blankPicture(rig);
  rig.st().traceMode = 'K';
  rig.st().coordMode = '1';
  rig.st().traceFileName = "Logo1.Buf";
  rig.st().cursorRow = 3;
  rig.st().cursorCol = 7;
  rig.setBuffer(1, "old");
  ASSERT_TRUE(rig.ed.trace.file().open(rig.plat.resolveName("Logo1.Buf"), false));
  kobtest::writeFile(rig.dir / "Pic.Ans", ESC + "[5;5Hhi" + CRLF + "there");
  rig.menu("DPic.Ans\r\x1b");
  EXPECT_EQ(rig.cues(1), 0);
  EXPECT_EQ(rig.rowText(5, 5, 11), "hithere");
  // What "old" left playback holding is not known: the file's text begins in the editor's own
  // attribute, whose code goes first.
  EXPECT_EQ(rig.buffer(1), "old" + CRLF + ESC + "[3;7H" + ESC + "[0m" + ESC + "[5;5Hhi" + CRLF + "there" + CRLF);
  EXPECT_TRUE(rig.ed.trace.file().isOpen());
  EXPECT_EQ(rig.st().cursorRow, 3);
  EXPECT_EQ(rig.st().cursorCol, 7);
}

// Where the questions and messages of A to C land, from the echoed key on row 16 down; shown
// is the last wait before the menu comes back.
TEST(ScreenIo, DialogueRows) {
  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::string> rows;  // Big5, from row 16 on
  };
  const std::vector<Case> cases = {
      {"A, existing target", "AOut.Txt\rA\r",
       {B5("選擇=->A"), B5("存至何檔名? [Out.Txt     ]"), B5("A-資料存於檔尾 R-清除後複製..[A]"), ""}},
      // The message follows the name at the cursor, then the pause's own line break.
      {"A, unusable target", "ANoDir/x\r ",
       {B5("選擇=->A"), B5("存至何檔名? [NoDir/x檔名錯誤或磁碟錯誤"), "", B5("按任意鍵繼續:"), ""}},
      {"B, existing target", "BOut.Txt\r\r3\r",
       {B5("選擇=->B"), B5("存至何檔名? [Out.Txt     ]"), B5("A-資料存於檔尾 R-清除後複製..[R]"),
        B5("┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐"),
        B5("│1 ↓  ││2 ↑  ││3 ↓  ││4 ↑  ││5     ││6     ││7     ││8     │"),
        B5("│  ↓  ││  ↑  ││  ↑  ││  ↓  ││ →→ ││ ←← ││ →← ││ ←→ │"),
        B5("└───┘└───┘└───┘└───┘└───┘└───┘└───┘└───┘"), B5("請選擇畫面儲存型式: [3]"), ""}},
      {"C", "CIn.Txt\r", {B5("選擇=->C"), B5("輸入檔名:[In.Txt      ]"), ""}},
  };
  for (int i = 3; i <= 6; ++i) EXPECT_EQ(cases[2].rows[static_cast<size_t>(i)].size(), 80u);  // full rows
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuRig rig;
    kobtest::writeFile(rig.dir / "Out.Txt", "old" + CRLF);
    kobtest::writeFile(rig.dir / "In.Txt", "new" + CRLF);
    rig.menu(c.keys + "\x1b");
    EXPECT_EQ(rig.lastDialogue(15 + static_cast<int>(c.rows.size())), c.rows);
  }
}

// A SAUCE record (and the Ctrl-Z before it) describes the picture and is not drawn; without a
// record the Ctrl-Z and what follows it are drawn as they are.
TEST(ImportAnsi, StopsAtTheCtrlZBeforeASauceRecord) {
  std::string rec = "SAUCE00Title";
  rec += std::string(128 - rec.size(), ' ');
  rec[104] = 1;  // one comment line before the record
  const std::string comment = "COMNT" + std::string(64, 'c');
  struct Case {
    const char* what;
    std::string tail;
    std::string row5;  // from column 5
  };
  const Case cases[] = {
      {"a record with its comment", "\x1a" + comment + rec, "hi  "},
      {"no record", "\x1a" "Z", "hi\x1aZ"},
  };
  for (const Case& c : cases) {
    MenuRig rig;
    blankPicture(rig);
    kobtest::writeFile(rig.dir / "Pic.Ans", ESC + "[5;5Hhi" + c.tail);
    rig.menu("dPic.Ans\r\x1b");
    EXPECT_EQ(rig.rowText(5, 5, 8), c.row5) << c.what;
    for (int r = 1; r <= 24; ++r) {
      if (r == 5) continue;
      EXPECT_EQ(rig.rowText(r), std::string(80, ' ')) << c.what << " row " << r;
    }
  }
}
