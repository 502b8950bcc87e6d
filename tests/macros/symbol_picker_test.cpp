// The symbol picker (Alt-Z): "Special.Tab" on the screen, the symbol under the picker's cursor,
// the missing file, and the symbol written, recorded and stepped over at the editing cursor.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "macros/symbol_picker.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kobtest::cells;
using kobtest::pos;
using kobtest::writeFile;

namespace {

// Both bytes are A4, the same value as the lead byte of wen(). A pick that starts on the second
// byte of zhong() and runs into wen() therefore reads A4 A4 again, and only the column tells the
// two picks apart.
const std::string& zhong() { return B5("中"); }  // A4 A4
const std::string& wen() { return B5("文"); }    // A4 E5

struct PickerRig : kobtest::StartedRig {
  void table(const std::string& bytes, const std::string& name = "Special.Tab") {
    writeFile(dir / name, bytes);
  }
  // Tracing on in mode K into an emptied Logo1.Buf, in the given coordinate mode.
  void trace(char coordMode) {
    // Set before the base trace() runs, so the coordinate mode is already in place when tracing
    // starts.
    st().coordMode = coordMode;
    StartedRig::trace();
  }
};

// Adding 100 keeps each label used here four cells wide: lines(1, 26) gives L101 to L126, so the
// last digits in column 4 tell neighbouring lines apart.
std::string lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s.append("L").append(std::to_string(100 + i)).append("\r\n");
  return s;
}

}  // namespace

// Each case gets a fresh rig, so the picker opens at (1,1) and the keys can be traced from there
// over the table's cells.
TEST(SymbolPicker, TakesTheBytesUnderTheCursor) {
  struct Case {
    const char* name;
    std::string file;
    // Moves wrap within 24 rows and 80 columns: Up from row 1 lands on row 24, and Left from
    // column 1 on column 80. In the long-line case Left, Down, Right goes (1,80), (2,80), (2,1):
    // Right wraps inside its own row.
    std::vector<Key> keys;  // ending in Enter
    // The pick goes by bytes and does not look for the start of a character: column 2 of A4 A4 A4
    // E5 yields columns 2 and 3. A lead byte in column 80 comes back alone, even though the next
    // row begins with A4.
    std::string want;
    int16_t pickRow, pickCol;
  } cases[] = {
      {"first cell", "AB\r\nCD\r\n", {keys::Enter}, "A", 1, 1},
      {"line end stripped", "AB\r\nCD\r\n", {keys::Right, keys::Right, keys::Enter}, " ", 1, 3},
      {"second line", "AB\r\nCD", {keys::Down, keys::Right, keys::Enter}, "D", 2, 2},
      {"below a short file", "AB\r\nCD\r\n", {keys::Up, keys::Enter}, " ", 24, 1},
      {"Big5 pair", zhong() + wen() + "\r\n", {keys::Enter}, zhong(), 1, 1},
      {"second byte of a pair", zhong() + wen() + "\r\n", {keys::Right, keys::Enter}, "\xA4\xA4", 1, 2},
      {"lead byte in column 80 alone", std::string(79, ' ') + "\xA4\r\n\xA4\xA4\r\n", {keys::Left, keys::Enter},
       "\xA4", 1, 80},
      {"long line cut at 80", std::string(79, 'x') + "Y" + std::string(20, 'z') + "\r\nQ\r\n",
       {keys::Left, keys::Down, keys::Right, keys::Enter}, "Q", 2, 1},
      {"LF line ends", "ab\ncd\n", {keys::Down, keys::Enter}, "c", 2, 1},
      {"other keys move nothing", "AB\r\n", {Key::byte('x'), keys::Home, keys::Enter}, "A", 1, 1},
  };
  for (const auto& c : cases) {
    PickerRig rig;
    rig.table(c.file);
    rig.feedKeys(c.keys);
    EXPECT_EQ(kob::symbolPicker(rig.ed.prompt(), rig.ed.platform, rig.st()), c.want) << c.name;
    EXPECT_EQ(rig.st().pickRow, c.pickRow) << c.name;
    EXPECT_EQ(rig.st().pickCol, c.pickCol) << c.name;
    EXPECT_EQ(rig.st().lastKey, keys::Enter) << c.name;
    // The picker must take the whole script, Enter included; a key left over would reach whatever
    // reads the keyboard next.
    EXPECT_TRUE(rig.plat.exhausted()) << c.name;
  }
}

TEST(SymbolPicker, ShowsTheTableAndThePromptAndGivesTheScreenBack) {
  PickerRig rig;
  // The second line is 100 bytes long. Its 20 z's must be dropped, not wrapped, or the Big5 pair
  // would not stand on row 3.
  rig.table("AB\r\n" + std::string(79, 'x') + "Y" + std::string(20, 'z') + "\r\n" + zhong() + "\r\n");
  rig.ed.con.writeAt(5, 5, "picture");
  const std::string before = rig.screenBytes();
  std::vector<kob::TextScreen> shots;
  // One screen is presented for each key awaited, so shots[0] is the state before the first Down
  // and shots[2] the state before Enter.
  rig.plat.onPresent = [&](const kob::TextScreen& s) { shots.push_back(s); };
  rig.feedKeys({keys::Down, keys::Down, keys::Enter});
  EXPECT_EQ(kob::symbolPicker(rig.ed.prompt(), rig.ed.platform, rig.st()), zhong());
  EXPECT_EQ(rig.screenBytes(), before);
  ASSERT_EQ(shots.size(), 3u);

  const kob::TextScreen& first = shots[0];
  EXPECT_EQ(cells(first, 1, 1, 3), "AB ");
  EXPECT_EQ(cells(first, 2, 1, 80), std::string(79, 'x') + "Y");
  EXPECT_EQ(cells(first, 3, 1, 3), zhong() + " ");
  EXPECT_EQ(cells(first, 4, 1, 80), std::string(80, ' '));
  EXPECT_EQ(cells(first, 5, 1, 80), std::string(80, ' '));  // the picture is gone meanwhile
  const std::string& prompt = B5("移動游標鍵選擇所需的符號; 按[Enter]選取; 按[Esc]放棄選取. 目前符號:[");
  // Every Big5 byte fills one cell, so the byte count is also the prompt's width and the symbol
  // stands in column n + 1. A one-byte symbol with its bracket and blank takes three cells, a pair
  // takes four.
  const int n = static_cast<int>(prompt.size());
  EXPECT_EQ(cells(first, 25, 1, n + 3), prompt + "A] ");
  EXPECT_EQ(first.cursorRow(), 1);
  EXPECT_EQ(first.cursorCol(), 1);
  EXPECT_EQ(cells(shots[1], 25, n + 1, 3), "x] ");
  EXPECT_EQ(shots[1].cursorRow(), 2);
  EXPECT_EQ(cells(shots[2], 25, n + 1, 4), zhong() + "] ");
}

// One scroll puts line k on row k - 1: row 1 shows L102 and row 23 shows L124. Three steps right
// reach column 4, the final 2 of L102.
TEST(SymbolPicker, TwentyFourLinesOrMoreScrollUpByOneRow) {
  PickerRig rig;
  rig.table(lines(1, 26));
  std::vector<kob::TextScreen> shots;
  rig.plat.onPresent = [&](const kob::TextScreen& s) { shots.push_back(s); };
  rig.feedKeys({keys::Right, keys::Right, keys::Right, keys::Enter});
  EXPECT_EQ(kob::symbolPicker(rig.ed.prompt(), rig.ed.platform, rig.st()), "2");  // row 1 holds line 2: L102
  ASSERT_FALSE(shots.empty());
  const kob::TextScreen& s = shots[0];
  EXPECT_EQ(cells(s, 1, 1, 4), "L102");
  EXPECT_EQ(cells(s, 23, 1, 4), "L124");
  EXPECT_EQ(cells(s, 24, 1, 80), std::string(80, ' '));
  // Line 25 stood on row 25 until the prompt covered it; line 26 is never read.
  EXPECT_EQ(cells(s, 25, 1, 2), B5("移"));
}

// The position lives in the editor state, so all three calls share one rig. The first leaves
// (24,80); Down wraps to row 1, and two Rights pass column 1 to reach column 2. The third call
// moves nothing and still finds B there.
TEST(SymbolPicker, CursorWrapsAtTheEdgesAndReopensWhereItWasLeft) {
  PickerRig rig;
  rig.table("AB\r\n");
  rig.feedKeys({keys::Up, keys::Left, keys::Enter});
  EXPECT_EQ(kob::symbolPicker(rig.ed.prompt(), rig.ed.platform, rig.st()), " ");
  EXPECT_EQ(rig.st().pickRow, 24);
  EXPECT_EQ(rig.st().pickCol, 80);
  rig.feedKeys({keys::Down, keys::Right, keys::Right, keys::Enter});
  EXPECT_EQ(kob::symbolPicker(rig.ed.prompt(), rig.ed.platform, rig.st()), "B");
  EXPECT_EQ(rig.st().pickRow, 1);
  EXPECT_EQ(rig.st().pickCol, 2);
  rig.feedKeys({keys::Enter});
  EXPECT_EQ(kob::symbolPicker(rig.ed.prompt(), rig.ed.platform, rig.st()), "B");
}

// Esc drops the symbol but not the movement: the Right before it stays in pickCol. The last key
// reads Enter although Esc ended the picker.
TEST(SymbolPicker, EscGivesNothingAndLeavesEnterAsTheKey) {
  PickerRig rig;
  rig.table("AB\r\n");
  rig.feedKeys({keys::Right, keys::Esc});
  EXPECT_EQ(kob::symbolPicker(rig.ed.prompt(), rig.ed.platform, rig.st()), "");
  EXPECT_EQ(rig.st().lastKey, keys::Enter);
  EXPECT_EQ(rig.st().pickCol, 2);
}

TEST(SymbolPicker, MissingOrUnreadableTableShowsTheMessageUntilEnter) {
  // Missing; a folder of that name; a file whose read fails (the kernel's own memory file gives
  // an I/O error at offset 0).
  for (int kind : {0, 1, 2}) {
    PickerRig rig;
    // The lower-case folder name also relies on the lookup ignoring case. Kind 0 creates nothing.
    if (kind == 1) std::filesystem::create_directory(rig.dir / "special.tab");
    if (kind == 2) std::filesystem::create_symlink("/proc/self/mem", rig.dir / "Special.Tab");
    rig.ed.con.writeAt(5, 5, "picture");
    const std::string before = rig.screenBytes();
    bool sawMessage = false;
    const std::string& text = B5("特殊符號表 Special.Tab 找不到, 按[Enter]繼續");
    rig.plat.onPresent = [&](const kob::TextScreen& s) {
      // Once seen, the flag stays set, so a later screen without the message cannot clear it.
      sawMessage = sawMessage || cells(s, 10, 1, 80).find(text) != std::string::npos;
    };
    // Only the final Enter leaves the message; x and Esc are turned down with a sound, and Esc is
    // no way out here.
    rig.plat.feedText("x\x1b\r");
    EXPECT_EQ(kob::symbolPicker(rig.ed.prompt(), rig.ed.platform, rig.st()), "") << kind;
    EXPECT_TRUE(sawMessage) << kind;
    EXPECT_EQ(rig.plat.tones.size(), 12u) << kind;  // cue 3 for x and for Esc
    EXPECT_EQ(rig.st().lastKey, keys::Enter) << kind;
    EXPECT_EQ(rig.screenBytes(), before) << kind;
    EXPECT_TRUE(rig.plat.exhausted()) << kind;
  }
}

TEST(SymbolPicker, TableNameMatchesWithoutRegardToCase) {
  PickerRig rig;
  rig.table("Z\r\n", "SPECIAL.TAB");
  rig.feedKeys({keys::Enter});
  EXPECT_EQ(kob::symbolPicker(rig.ed.prompt(), rig.ed.platform, rig.st()), "Z");
}

// One insertion at (row, col) with the reference point at (1,1), and the record, cursor and
// reference point expected afterwards.
struct InsertCase {
  const char* name;
  char coordMode;  // 'N' for tracing off
  int16_t row, col;
  std::vector<Key> pick;  // from (1,1) over the table "中A"
  // Relative records hold the move from the reference point, columns before rows: (1,1) to (3,5)
  // is 4 right and 2 down. A move of zero writes no bytes.
  std::string record;     // "" with tracing off
  // The cursor steps on by the symbol's length, so two bytes from (5,80) end at (6,2). At (24,80)
  // one byte takes the cursor round to (1,1), while the reference point wraps its column only and
  // stays on row 24.
  int16_t wantRow, wantCol, refRow, refCol;
};

TEST(InsertSymbol, WritesRecordsAndStepsOverTheSymbol) {
  const InsertCase cases[] = {
      {"absolute two bytes", '1', 3, 5, {keys::Enter}, pos(3, 5) + zhong(), 3, 7, 3, 7},
      {"relative one byte", '0', 3, 5, {keys::Right, keys::Right, keys::Enter}, "\x1b[4C\x1b[2BA", 3, 6, 3, 6},
      {"Esc records the bare position", '0', 3, 5, {keys::Esc}, "\x1b[4C\x1b[2B", 3, 5, 3, 5},
      {"Esc at the reference point", '0', 1, 1, {keys::Esc}, "", 1, 1, 1, 1},
      {"split at column 80", '1', 5, 80, {keys::Enter}, pos(5, 80) + zhong(), 6, 2, 6, 2},
      {"one byte at row 24 column 80", '1', 24, 80, {keys::Right, keys::Right, keys::Enter}, pos(24, 80) + "A", 1, 1,
       24, 1},
      {"tracing off", 'N', 2, 2, {keys::Enter}, "", 2, 4, 2, 4},
  };
  for (const auto& c : cases) {
    PickerRig rig;
    rig.table(zhong() + "A\r\n");
    if (c.coordMode != 'N') rig.trace(c.coordMode);
    auto& st = rig.st();
    st.refRow = 1;
    st.refCol = 1;
    st.cursorRow = c.row;
    st.cursorCol = c.col;
    rig.feedKeys(c.pick);
    kob::insertSymbol(rig.ed);
    if (c.coordMode != 'N') {
      EXPECT_EQ(rig.buf(), c.record) << c.name;
      // Even an empty record counts, as the Esc case at the reference point shows.
      EXPECT_EQ(st.recordCount, 1) << c.name;
    } else {
      EXPECT_EQ(st.recordCount, 0) << c.name;
    }
    EXPECT_EQ(st.cursorRow, c.wantRow) << c.name;
    EXPECT_EQ(st.cursorCol, c.wantCol) << c.name;
    // The reference point moves with tracing off too: the last case expects (2,4).
    EXPECT_EQ(st.refRow, c.refRow) << c.name;
    EXPECT_EQ(st.refCol, c.refCol) << c.name;
  }
}

TEST(InsertSymbol, CellsTakeTheSymbolInTheCurrentColours) {
  PickerRig rig;
  rig.table(zhong() + "A\r\n");
  rig.ed.con.setColours(7, 0);
  rig.ed.con.writeAt(5, 70, std::string(11, 'o'));
  rig.ed.con.writeAt(6, 1, "ooo");
  // Changed after the o's are written, so the attribute checks can tell the symbol's cells from
  // the old ones.
  rig.ed.con.setColours(10, 1);
  rig.st().cursorRow = 5;
  rig.st().cursorCol = 80;
  rig.feedKeys({keys::Enter});
  kob::insertSymbol(rig.ed);
  EXPECT_EQ(rig.ed.con.readChar(5, 80), 0xA4);
  EXPECT_EQ(rig.ed.con.readChar(6, 1), 0xA4);  // the second byte on the next row
  EXPECT_EQ(rig.ed.con.readChar(6, 2), 'o');
  EXPECT_EQ(rig.ed.con.readChar(5, 79), 'o');
  EXPECT_EQ(rig.ed.con.readAttr(5, 80), kob::TextScreen::attributeOf(10, 1));
  EXPECT_EQ(rig.ed.con.readAttr(6, 1), kob::TextScreen::attributeOf(10, 1));
}

// A pair at (24,80) has no cell for its second byte, so nothing is drawn, recorded or counted, and
// one cue sounds. The cursor still steps two cells, round to (1,2).
TEST(InsertSymbol, TwoBytesAtTheLastCellAreRefusedButTheCursorMovesOn) {
  PickerRig rig;
  rig.table(zhong() + "A\r\n");
  rig.trace('1');
  rig.ed.con.writeAt(24, 80, "o");
  const std::string before = rig.screenBytes();
  auto& st = rig.st();
  st.cursorRow = 24;
  st.cursorCol = 80;
  // A point away from both the old and the new cursor position, so any update of the reference
  // point would show.
  st.refRow = 9;
  st.refCol = 9;
  rig.feedKeys({keys::Enter});
  kob::insertSymbol(rig.ed);
  EXPECT_EQ(rig.cue1Count(), 1);
  EXPECT_EQ(rig.buf(), "");
  EXPECT_EQ(st.recordCount, 0);
  EXPECT_EQ(rig.screenBytes(), before);
  EXPECT_EQ(st.cursorRow, 1);
  EXPECT_EQ(st.cursorCol, 2);
  EXPECT_EQ(st.refRow, 9);
  EXPECT_EQ(st.refCol, 9);
}

TEST(InsertSymbol, MissingTableWritesNothing) {
  PickerRig rig;
  rig.trace('1');
  rig.st().cursorRow = 4;
  rig.st().cursorCol = 4;
  const std::string before = rig.screenBytes();
  // This Enter dismisses the message about the missing table; it picks nothing.
  rig.plat.feedText("\r");
  kob::insertSymbol(rig.ed);
  EXPECT_EQ(rig.screenBytes(), before);
  EXPECT_EQ(rig.buf(), pos(4, 4));  // the record still carries the position
  EXPECT_EQ(rig.st().cursorCol, 4);
}

// The picker leaves Enter as the last key, and the main loop must not act on it as an editing key.
// The b directly after the pair, in column 3 of row 1, shows that it did not.
TEST(InsertSymbol, AltZInTheEditorLeavesNoEnterBehind) {
  PickerRig rig;
  rig.table(zhong() + "A\r\n");
  rig.plat.feed(keys::AltZ);
  rig.feedKeys({keys::Enter});
  rig.plat.feedText("b");
  rig.loop();
  EXPECT_EQ(rig.rowText(1, 1, 3), zhong() + "b");
  EXPECT_EQ(rig.st().cursorRow, 1);
  EXPECT_EQ(rig.st().cursorCol, 4);
}
