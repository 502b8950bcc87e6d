// Block to macro file (Alt-D): choosing the rectangle, the macro file bytes, the name and the
// overwrite question, and a block stamped back through the console interpreter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ansi/builders.h"
#include "macros/block_macro.h"
#include "macros/playback.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kobtest::readFile;
using kobtest::writeFile;

namespace {

// Expected codes come from the editor's own attributeCode, so the tests using this helper check
// where a code appears. The exact bytes of a code are spelled out only in the colour mode test.
std::string code(uint8_t a) { return kob::attributeCode(a); }
// What ends a block row in the macro: left by the block's width, then down one line. For width 3
// that is ESC[3D ESC[1B, which puts the cursor under the row's first cell.
std::string back(int w) { return "\x1b[" + std::to_string(w) + "D\x1b[1B"; }
// Closes the macro. The last row also ends with a line down, so a block of h rows has gone down h
// lines and needs h up, not h - 1, to return to its first row.
std::string up(int h) { return "\x1b[" + std::to_string(h) + "A"; }

struct BlockRig : kobtest::StartedRig {
  // A plain picture area: blanks in attribute 0x07 on rows 1 to 24.
  BlockRig() { blank(); }
  explicit BlockRig(kobtest::ColourMode c) : StartedRig(c) { blank(); }
  // Runs after the StartedRig constructor, so it replaces whatever start-up left on rows 1 to 24.
  // Row 25 is left alone because the prompts appear there. The uniform 0x07 matters: the expected
  // macros count on cells a test did not set having that attribute.
  void blank() {
    for (int r = 1; r <= 24; ++r)
      for (int c = 1; c <= 80; ++c) cell(r, c, ' ', 0x07);
  }

  // Writes the cell straight into the screen, past the console interpreter, so a byte such as ESC
  // or CR is stored as a character instead of being acted on.
  void cell(int r, int c, uint8_t ch, uint8_t attr) { ed.con.screen().setCell(r, c, ch, attr); }
  // Cells from a text, one attribute for all.
  void cells(int r, int c, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) cell(r, c + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
  }
  // Sets the cursor in the editor state, which is where the rectangle starts. Playback starts from
  // the console's cursor instead, so the stamping tests call con.setCursor.
  void at(int r, int c) {
    st().cursorRow = static_cast<int16_t>(r);
    st().cursorCol = static_cast<int16_t>(c);
  }
  // Alt-D from (r, c): the moving keys, Enter, the name and Enter.
  void save(int r, int c, const std::vector<Key>& moves, const std::string& name = "b.mac") {
    // The whole dialogue is queued before the call, since blockToMacro reads it to the end in one
    // go. No answer to the overwrite question is queued, so this helper suits new names and names
    // that are refused, not an existing file that should be replaced.
    at(r, c);
    feedKeys(moves);
    plat.feed(keys::Enter);
    plat.feedText(name);
    plat.feed(keys::Enter);
    kob::blockToMacro(ed);
  }
  std::string macro(const std::string& name = "b.mac") { return readFile(dir / name); }
  bool exists(const std::string& name) { return std::filesystem::exists(dir / name); }
};

// A count of 0 gives an empty list, which is a block one column wide or one row high. The count
// must not be negative, as the cast would turn it into a huge size.
std::vector<Key> times(int n, Key k) { return std::vector<Key>(static_cast<size_t>(n), k); }

}  // namespace

TEST(BlockToMacro, EnterAtOnceSavesOneCellAndLeavesEverythingAsItWas) {
  BlockRig rig;
  rig.cell(3, 4, 'Q', 0x07);
  const std::string before = rig.screenBytes();
  rig.save(3, 4, {});
  // The moves are written out here instead of using back(1) and up(1), which ties the format of
  // those helpers to literal bytes.
  EXPECT_EQ(rig.macro(), code(0x07) + "Q" + "\x1b[1D\x1b[1B" + "\x1b[1A");
  EXPECT_EQ(rig.screenBytes(), before);  // shade, prompts and progress marks all gone
  EXPECT_EQ(rig.st().lastKey, keys::Enter);
  EXPECT_EQ(rig.st().cursorRow, 3);
  EXPECT_EQ(rig.st().cursorCol, 4);
  EXPECT_EQ(rig.cue1Count(), 0);
}

TEST(BlockToMacro, AttributeCodesOnlyWhereTheAttributeChangesAcrossRowsToo) {
  {
    BlockRig rig;
    rig.cells(5, 10, "abc", 0x02);
    rig.cells(6, 10, "def", 0x02);
    rig.save(5, 10, {keys::Right, keys::Right, keys::Down});
    EXPECT_EQ(rig.macro(), code(0x02) + "abc" + back(3) + "def" + back(3) + up(2));
  }
  {
    BlockRig rig;
    rig.cell(5, 10, 'a', 0x07);
    rig.cell(5, 11, 'b', 0x70);
    rig.cell(6, 10, 'c', 0x70);  // same as the last cell coded: no code
    rig.cell(6, 11, 'd', 0x07);
    rig.save(5, 10, {keys::Down, keys::Right});
    // Cells are taken row by row and compared only with the one before. So d gets a code again
    // although 0x07 was already used for a, while c follows b with 0x70 and gets none.
    EXPECT_EQ(rig.macro(), code(0x07) + "a" + code(0x70) + "b" + back(2) + "c" + code(0x07) + "d" +
                               back(2) + up(2));
  }
}

TEST(BlockToMacro, CharacterBytesGoInUnchanged) {
  BlockRig rig;
  // A Big5 character cut by the left edge keeps its right half; control bytes stay as they are.
  const std::string zhong = B5("中");
  rig.cell(2, 5, static_cast<uint8_t>(zhong[0]), 0x07);
  rig.cell(2, 6, static_cast<uint8_t>(zhong[1]), 0x07);
  // The explicit length 6 is needed because of the zero byte in the middle: without it the string
  // would stop after the line feed.
  const std::string raw = std::string("\x1b\r\n\0\xff\x08", 6) + zhong;
  rig.cells(2, 7, raw, 0x07);
  // raw is 6 + 2 = 8 bytes in columns 7 to 14. Eight Rights from column 6 make the block 9 wide,
  // the extra cell being the right half at the start.
  rig.save(2, 6, times(static_cast<int>(raw.size()), keys::Right));
  EXPECT_EQ(rig.macro(), code(0x07) + zhong.substr(1) + raw + back(static_cast<int>(raw.size()) + 1) + up(1));
}

TEST(BlockToMacro, TheCornerStaysWithinItsLimitsWithACuePerPush) {
  struct Case {
    const char* what;
    int row, col;
    std::vector<Key> moves;
    int width, height, cues;
  };
  // A push that would leave the allowed area changes nothing and sounds one cue. In the third case
  // Up and Left are refused, Right widens to 2, Left narrows back to 1, and the last Left is
  // refused: 3 cues.
  const std::vector<Case> cases = {
      {"row 24 grows only to the right", 24, 5, {keys::Down, keys::Right, keys::Down}, 2, 1, 2},
      {"column 80 grows only downwards", 5, 80, {keys::Right, keys::Down, keys::Right}, 1, 2, 2},
      {"never above or left of the start", 3, 3, {keys::Up, keys::Left, keys::Right, keys::Left, keys::Left}, 1, 1, 3},
      {"down to row 24 at most", 20, 1, times(6, keys::Down), 1, 5, 2},
      {"the whole screen", 1, 1, [] {
         // From row 1, 23 of the 30 Downs reach row 24 and 7 are refused; from column 1, 79 of the
         // 85 Rights reach column 80 and 6 are refused.
         auto v = times(30, keys::Down);
         auto r = times(85, keys::Right);
         v.insert(v.end(), r.begin(), r.end());
         return v;
       }(), 80, 24, 7 + 6},
  };
  for (const auto& c : cases) {
    BlockRig rig;
    const std::string before = rig.screenBytes();
    rig.save(c.row, c.col, c.moves);
    const std::string m = rig.macro();
    EXPECT_EQ(rig.cue1Count(), c.cues) << c.what;
    EXPECT_NE(m.find(back(c.width)), std::string::npos) << c.what;
    EXPECT_EQ(m.substr(m.size() - up(c.height).size()), up(c.height)) << c.what;
    // The area is all 0x07, so a single code at the front is expected and one more would change
    // the size. For the whole screen the rest is 24 * (80 + 9) + 5 = 2141 bytes, 9 being the
    // length of back(80) and 5 that of up(24).
    EXPECT_EQ(m.size(), code(0x07).size() + static_cast<size_t>(c.height) * (c.width + back(c.width).size()) +
                            up(c.height).size())
        << c.what;
    EXPECT_EQ(rig.screenBytes(), before) << c.what;
  }
}

TEST(BlockToMacro, TheChosenRectangleIsShadedAndOnlyIt) {
  BlockRig rig;
  rig.cells(2, 2, "abcd", 0x07);
  rig.cells(3, 2, "efgh", 0x07);
  rig.watch();
  rig.plat.feed(keys::Right);
  rig.plat.feed(keys::Right);
  rig.plat.feed(keys::Down);
  rig.plat.feed(keys::Left);
  rig.plat.feed(keys::Esc);
  rig.at(2, 2);
  kob::blockToMacro(rig.ed);
  // One screen for each key awaited: seen[0] is the state before the first Right, and seen[4] the
  // state after Left, just before Esc.
  ASSERT_EQ(rig.seen.size(), 5u);
  const kob::TextScreen& s0 = rig.seen[0];
  EXPECT_EQ(s0.readAttr(2, 2), 0x78);
  EXPECT_EQ(s0.readAttr(2, 3), 0x07);
  const std::string& text = B5("移動游標鍵選擇所需的範圍; 按[Enter]存檔; 按[Esc]放棄.");
  std::string prompt;
  // One column per byte, so a Big5 character fills two cells and the text's byte count is also its
  // width on screen.
  for (size_t c = 1; c <= text.size(); ++c) prompt.push_back(static_cast<char>(s0.readChar(25, static_cast<int>(c))));
  EXPECT_EQ(prompt, text);
  EXPECT_EQ(s0.cursorRow(), 2);
  EXPECT_EQ(s0.cursorCol(), 2);
  // After Right, Right, Down, Left: rows 2..3, columns 2..3; the old shade in column 4 is gone.
  const kob::TextScreen& s4 = rig.seen[4];
  for (int r = 2; r <= 3; ++r) {
    for (int c = 2; c <= 3; ++c) EXPECT_EQ(s4.readAttr(r, c), 0x78) << r << "," << c;
    EXPECT_EQ(s4.readAttr(r, 4), 0x07) << r;
    EXPECT_EQ(s4.readAttr(r, 1), 0x07) << r;
  }
  EXPECT_EQ(s4.readChar(2, 2), 'a');
  EXPECT_EQ(s4.cursorRow(), 3);
  EXPECT_EQ(s4.cursorCol(), 3);
}

TEST(BlockToMacro, EscAndUnusableNamesWriteNothing) {
  {
    BlockRig rig;
    const std::string before = rig.screenBytes();
    rig.plat.feedText("x");  // not one of the six keys: ignored
    rig.plat.feed(keys::Esc);
    rig.at(4, 4);
    kob::blockToMacro(rig.ed);
    EXPECT_EQ(rig.st().lastKey, keys::Esc);
    EXPECT_EQ(rig.screenBytes(), before);
    EXPECT_EQ(rig.cue1Count(), 0);
  }
  struct NameCase {
    const char* what;
    std::vector<Key> field;
  };
  std::vector<NameCase> names = {
      {"Esc at the name field", {keys::Esc}},
      {"Enter on the empty field", {keys::Enter}},
      {"the console device", {Key::byte('c'), Key::byte('o'), Key::byte('n'), keys::Enter}},
      {"a folder that does not exist", {Key::byte('n'), Key::byte('o'), Key::byte('/'), Key::byte('x'), keys::Enter}},
  };
  auto typed = [](const std::string& text) {
    std::vector<Key> ks;
    for (char ch : text) ks.push_back(Key::byte(static_cast<uint8_t>(ch)));
    ks.push_back(keys::Enter);
    return ks;
  };
  // The snapshot files, in any case: the dialog's own picture lives in one of them.
  for (const char* snap : {"screen2.sav", "SCREEN2.SAV", "Screen1.sav", "screen.sav"})
    names.push_back({snap, typed(snap)});
  for (const auto& n : names) {
    BlockRig rig;
    const std::string before = rig.screenBytes();
    // Counted after start-up, so files made by the rig itself do not matter. A count also catches
    // a file created under a name other than the one typed.
    const auto filesBefore = std::distance(std::filesystem::directory_iterator(rig.dir.path()), {});
    rig.at(4, 4);
    // Accepts the one-cell rectangle, so the keys that follow go to the name field.
    rig.plat.feed(keys::Enter);
    for (Key k : n.field) rig.plat.feed(k);
    kob::blockToMacro(rig.ed);
    EXPECT_EQ(rig.cue1Count(), 1) << n.what;
    EXPECT_EQ(rig.screenBytes(), before) << n.what;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.dir.path()), {}), filesBefore) << n.what;
  }
}

TEST(BlockToMacro, AnExistingFileIsOverwrittenOnlyAfterYes) {
  struct Case {
    Key answer;
    bool overwritten;
  };
  // Only n and N keep the old file. Esc and a bare Enter count as consent, just as y does.
  const Case cases[] = {{Key::byte('n'), false}, {Key::byte('N'), false}, {Key::byte('y'), true},
                        {Key::byte('Y'), true},  {keys::Esc, true},       {keys::Enter, true}};
  for (const auto& c : cases) {
    BlockRig rig;
    writeFile(rig.dir / "Old.Mac", "old bytes");
    rig.cell(1, 1, 'K', 0x07);
    rig.watch();
    rig.at(1, 1);
    rig.plat.feed(keys::Enter);
    rig.plat.feedText("old.mac");
    rig.plat.feed(keys::Enter);
    rig.plat.feed(c.answer);
    // A letter has to be confirmed with Enter, whereas Esc and Enter end the question by
    // themselves.
    if (!(c.answer == keys::Esc) && !(c.answer == keys::Enter)) rig.plat.feed(keys::Enter);
    kob::blockToMacro(rig.ed);
    EXPECT_EQ(readFile(rig.dir / "Old.Mac"), c.overwritten ? code(0x07) + "K" + back(1) + up(1) : "old bytes")
        << int(c.answer.b0);
    EXPECT_FALSE(rig.exists("old.mac")) << "one file whatever the spelling";
    // The question names the file with its trailing blanks.
    const kob::TextScreen& q = rig.seen.back();
    std::string row;
    for (int col = 1; col <= 80; ++col) row.push_back(static_cast<char>(q.readChar(25, col)));
    // The name is padded to 12 columns: 7 characters of old.mac and 5 blanks.
    const std::string text = B5("巨集檔 ") + "old.mac     " + B5("已存在! 是否存檔(y/n) ");
    EXPECT_EQ(row.substr(0, text.size()), text);
  }
}

TEST(BlockToMacro, AFileThatCannotBeWrittenSoundsTheCueAndTheEditorGoesOn) {
  // Two different failures: /dev/full can be opened but refuses the data with a disk-full error,
  // while the second link points into a folder that does not exist, so the file cannot even be
  // created.
  for (const char* target : {"/dev/full", "/nonexistent-kob/folder/x.mac"}) {
    BlockRig rig;
    std::filesystem::create_symlink(target, rig.dir / "bad.mac");
    const std::string before = rig.screenBytes();
    rig.at(2, 2);
    rig.plat.feed(keys::Enter);
    rig.plat.feedText("bad.mac");
    rig.plat.feed(keys::Enter);
    rig.plat.feedText("y");  // asked only when the target exists
    rig.plat.feed(keys::Enter);
    EXPECT_NO_THROW(kob::blockToMacro(rig.ed)) << target;
    EXPECT_EQ(rig.cue1Count(), 1) << target;
    EXPECT_EQ(rig.screenBytes(), before) << target;
  }
}

TEST(BlockToMacro, AStampedBlockRedrawsItsCellsAndLeavesTheCursorAtItsStart) {
  struct Case {
    int top, left, rows, cols;  // the block
    int atRow, atCol;           // where it is played
  };
  // The second block touches the right edge both where it is saved and where it is played; the
  // third comes from the last picture row. No target overlaps its source, which the comparison
  // below needs, as it reads the source cells after playing.
  const Case cases[] = {{2, 2, 2, 3, 10, 20}, {2, 78, 2, 3, 12, 78}, {24, 1, 1, 5, 1, 1}};
  // Neighbouring entries differ, so every cell of these blocks needs its own attribute code,
  // including the first cell of a second row.
  const uint8_t attrs[] = {0x07, 0x70, 0x0F, 0x01, 0x87, 0x07};
  for (const auto& c : cases) {
    BlockRig rig;
    int k = 0;
    for (int r = 0; r < c.rows; ++r)
      for (int col = 0; col < c.cols; ++col, ++k)
        rig.cell(c.top + r, c.left + col, static_cast<uint8_t>('A' + k), attrs[k % 6]);
    std::vector<Key> moves = times(c.cols - 1, keys::Right);
    for (int i = 1; i < c.rows; ++i) moves.push_back(keys::Down);
    rig.save(c.top, c.left, moves, "stamp.mac");

    // Saved as stamp.mac and played in capitals: the file must be found whatever the case of the
    // name.
    rig.st().playFileName = "STAMP.MAC";
    rig.ed.con.setCursor(c.atRow, c.atCol);
    kob::playFile(rig.ed.player());
    for (int r = 0; r < c.rows; ++r) {
      for (int col = 0; col < c.cols; ++col) {
        EXPECT_EQ(rig.ed.con.readChar(c.atRow + r, c.atCol + col), rig.ed.con.readChar(c.top + r, c.left + col))
            << c.atRow + r << "," << c.atCol + col;
        EXPECT_EQ(rig.ed.con.readAttr(c.atRow + r, c.atCol + col), rig.ed.con.readAttr(c.top + r, c.left + col))
            << c.atRow + r << "," << c.atCol + col;
      }
    }
    EXPECT_EQ(rig.ed.con.screen().cursorRow(), c.atRow);
    EXPECT_EQ(rig.ed.con.screen().cursorCol(), c.atCol);
    EXPECT_FALSE(rig.ed.con.screen().waiting());
  }
}

TEST(BlockToMacro, TheOpenTraceFileIsNotOverwritten) {
  BlockRig rig;
  writeFile(rig.dir / "Logo2.Buf", "records");
  rig.st().traceMode = 'K';
  rig.st().traceFileName = "Logo2.Buf";
  rig.ed.trace.file().open(rig.ed.platform.resolveName("Logo2.Buf"), false);
  // The same file in another spelling, so comparing the names exactly would miss that it is the
  // open trace file.
  rig.save(1, 1, {}, "LOGO2.BUF");
  EXPECT_EQ(readFile(rig.dir / "Logo2.Buf"), "records");
  EXPECT_EQ(rig.cue1Count(), 1);
  EXPECT_TRUE(rig.ed.trace.file().isOpen());
}

// Colour mode: the codes give back the exact attribute bytes, so the stamp keeps its colours.
TEST(BlockToMacro, InColourModeTheCodesAreExact) {
  BlockRig rig(kobtest::ColourMode{});
  rig.cell(5, 10, 'a', 0x1C);
  rig.cell(5, 11, 'b', 0x07);
  rig.cell(6, 10, 'c', 0x4E);
  rig.cell(6, 11, 'd', 0xF0);
  rig.save(5, 10, {keys::Down, keys::Right});
  // The colour digits swap red and blue against the attribute bits. 0x1C is bright red on blue,
  // giving 1;31;44; 0x4E is bright yellow on red, 1;33;41; 0xF0 is blinking black on white,
  // 5;30;47. Each code starts with 0, so bold or blink from the cell before does not carry over,
  // and 0x07 needs nothing more than that 0.
  EXPECT_EQ(rig.macro(), "\x1b[0;1;31;44ma\x1b[0mb" + back(2) + "\x1b[0;1;33;41mc\x1b[0;5;30;47md" + back(2) + up(2));
  rig.st().playFileName = "b.mac";
  rig.ed.con.setCursor(12, 40);
  kob::playFile(rig.ed.player());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(rig.ed.con.readAttr(12 + r, 40 + c), rig.ed.con.readAttr(5 + r, 10 + c));
}
