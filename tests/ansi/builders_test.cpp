// The ANSI sequence builders: positioning, move stems, attribute codes, screen rows and columns.
#include "ansi/builders.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

const std::string E = "\x1b";

// Row comes before column and both count from 1, so pos(5, 12) is ESC[5;12H. The expected texts
// below are built with it, not with the builder under test.
std::string pos(int r, int c) { return E + "[" + std::to_string(r) + ";" + std::to_string(c) + "H"; }

TEST(CursorPositionCode, RelativeMovesColumnFirstThenRow) {
  struct Case {
    int refRow, refCol, row, col;
    std::string want;
  };
  // Each distance is target minus reference. From 5,12 to 3,20 the column grows by 8 (ESC[8C) and
  // the row falls by 2 (ESC[2A). An axis that does not change gives no code, so a target equal to
  // the reference gives an empty string.
  const Case cases[] = {
      {5, 12, 3, 20, E + "[8C" + E + "[2A"},
      {5, 12, 5, 12, ""},
      {5, 12, 5, 10, E + "[2D"},
      {5, 12, 9, 12, E + "[4B"},
      {10, 20, 12, 5, E + "[15D" + E + "[2B"},
      {1, 1, 24, 80, E + "[79C" + E + "[23B"},
      {0, 0, 1, 1, E + "[1C" + E + "[1B"},  // the reference before anything is recorded
  };
  for (const Case& k : cases) {
    kob::EditorState st;
    st.coordMode = '0';
    st.refRow = static_cast<int16_t>(k.refRow);
    st.refCol = static_cast<int16_t>(k.refCol);
    EXPECT_EQ(kob::cursorPositionCode(st, k.row, k.col), k.want)
        << "ref " << k.refRow << "," << k.refCol << " target " << k.row << "," << k.col;
  }
}

// In this mode a target equal to the reference still gets its full position, where relative mode
// would give an empty string.
TEST(CursorPositionCode, AbsoluteAlwaysPositions) {
  kob::EditorState st;
  st.coordMode = '1';
  st.refRow = 5;
  st.refCol = 12;
  EXPECT_EQ(kob::cursorPositionCode(st, 5, 12), E + "[5;12H");
  EXPECT_EQ(kob::cursorPositionCode(st, 24, 80), E + "[24;80H");
  EXPECT_EQ(kob::cursorPositionCode(st, 1, 1), E + "[1;1H");
  // The builder only reads the reference: after three calls with other targets it still stands at
  // 5,12.
  EXPECT_EQ(st.refRow, 5);
  EXPECT_EQ(st.refCol, 12);
}

// The stem has no final letter; the caller appends the direction, as the "A" here shows. A count
// of 0 still gives digits, not an empty stem.
TEST(CursorMoveCode, StemWithDigits) {
  EXPECT_EQ(kob::cursorMoveCode(0), E + "[0");
  EXPECT_EQ(kob::cursorMoveCode(3) + "A", E + "[3A");
  EXPECT_EQ(kob::cursorMoveCode(120), E + "[120");
}

TEST(AttributeCode, EveryAttributeOfTheTable) {
  struct Case {
    uint8_t a;
    const char* want;  // after ESC
  };
  // After the leading 0 the parts come in the order 5, 1, 7, 4. So 0x89 gives 5;1;4 and 0x71 gives
  // 7;4. The four black-on-black values all become 08, their blink and bright bits dropped, and
  // colours without a code of their own, such as 0x03 and 0x10, fall back to plain.
  const Case cases[] = {
      {0x07, "[0m"},   {0x0F, "[0;1m"}, {0x01, "[0;4m"},   {0x09, "[0;1;4m"}, {0x70, "[0;7m"},
      {0x78, "[0;1;7m"}, {0x87, "[0;5m"}, {0xF0, "[0;5;7m"}, {0x00, "[08m"},  {0x08, "[08m"},
      {0x80, "[08m"},  {0x88, "[08m"},  {0x89, "[0;5;1;4m"}, {0x71, "[0;7;4m"}, {0x03, "[0m"},
      {0x10, "[0m"},   {0x11, "[0;4m"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(kob::attributeCode(k.a), E + k.want) << std::hex << int{k.a};
    // The text already in out must survive, which the leading "x" proves.
    std::string out = "x";
    kob::appendAttributeCode(out, k.a);
    EXPECT_EQ(out, "x" + E + k.want) << std::hex << int{k.a};
  }
}

// An editor whose screen the line builders read; cursorRow/cursorCol set so that a change shows.
struct LineRig {
  kobtest::EditorRig rig;
  // Bound to the screen inside rig, so rig has to stay declared before it.
  kob::TextScreen& scr = rig.ed.con.screen();
  LineRig() {
    rig.ed.st.cursorRow = 7;
    rig.ed.st.cursorCol = 9;
    // Colours that no test cell uses, so a cell the builder marked can be told from one it left
    // alone.
    rig.ed.con.setColours(4, 1);
  }
  // The builders change what they read: afterwards each cell of the row holds a dot in the current
  // drawing colours. The expected text therefore has to come from one call, as a second would read
  // dots.
  void expectMarkedRow(int r) {
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(scr.readChar(r, c), '.') << r << "," << c;
      EXPECT_EQ(scr.readAttr(r, c), kob::TextScreen::attributeOf(4, 1)) << r << "," << c;
    }
  }
  void expectMarkedColumn(int c) {
    for (int r = 1; r <= 24; ++r) {
      EXPECT_EQ(scr.readChar(r, c), '.') << r << "," << c;
      EXPECT_EQ(scr.readAttr(r, c), kob::TextScreen::attributeOf(4, 1)) << r << "," << c;
    }
    // Marking stops at row 24; the cell below it in row 25 stays blank.
    EXPECT_EQ(scr.readChar(25, c), ' ');
  }
  void expectCursorKept() {
    EXPECT_EQ(rig.ed.st.cursorRow, 7);
    EXPECT_EQ(rig.ed.st.cursorCol, 9);
  }
};

TEST(ColumnAnsiText, PlainBlankColumnIsPositionAndPlainCodeOnly) {
  LineRig t;
  EXPECT_EQ(kob::columnAnsiText(t.scr, 5, false), pos(1, 5) + E + "[0m");
  t.expectMarkedColumn(5);
  t.expectCursorKept();
  // Neighbouring columns keep their cells.
  for (int r = 1; r <= 24; ++r) {
    EXPECT_EQ(t.scr.readChar(r, 4), ' ');
    EXPECT_EQ(t.scr.readChar(r, 6), ' ');
  }
}

// In a column, blanks that are not plain are written out. The first cell's position appears twice,
// once before the attribute code and once before the blank itself.
TEST(ColumnAnsiText, NonPlainBlanksArePositionedEveryCell) {
  for (uint8_t a : {uint8_t{0x70}, uint8_t{0x00}}) {
    SCOPED_TRACE(int{a});
    LineRig t;
    for (int r = 1; r <= 24; ++r) t.scr.setCell(r, 7, ' ', a);
    std::string want = pos(1, 7) + kob::attributeCode(a);
    for (int r = 1; r <= 24; ++r) want += pos(r, 7) + " ";
    EXPECT_EQ(kob::columnAnsiText(t.scr, 7, false), want);
    t.expectMarkedColumn(7);
  }
}

TEST(ColumnAnsiText, CharactersAndAttributeChanges) {
  LineRig t;
  const std::string big5 = B5("中");
  t.scr.setCell(1, 3, 'x', 0x07);
  t.scr.setCell(4, 3, 'y', 0x01);
  t.scr.setCell(5, 3, ' ', 0x01);  // blank but underlined: written
  t.scr.setCell(6, 3, ' ', 0x07);  // back to plain: code only
  // The two bytes of one character lie in different rows here. They are treated as separate cells,
  // each with its own position, and the attribute change falls between them.
  t.scr.setCell(10, 3, static_cast<uint8_t>(big5[0]), 0x07);
  t.scr.setCell(11, 3, static_cast<uint8_t>(big5[1]), 0x0F);
  t.scr.setCell(12, 3, 'z', 0x0F);
  // A change of attribute in a column costs two positions, one before the code and one before the
  // character: row 4 gives position, underline code, position, "y". Rows 2 and 3 are plain blanks
  // and leave nothing. Row 13 returns to plain with a code alone.
  const std::string want = pos(1, 3) + E + "[0m" + pos(1, 3) + "x" + pos(4, 3) + E + "[0;4m" + pos(4, 3) + "y" +
                           pos(5, 3) + " " + pos(6, 3) + E + "[0m" + pos(10, 3) + big5[0] + pos(11, 3) + E +
                           "[0;1m" + pos(11, 3) + big5[1] + pos(12, 3) + "z" + pos(13, 3) + E + "[0m";
  EXPECT_EQ(kob::columnAnsiText(t.scr, 3, false), want);
  t.expectMarkedColumn(3);
  t.expectCursorKept();
}

// Unlike a column, a row never writes its reverse blanks: 80 of them shrink to one position and
// one code.
TEST(RowAnsiText, ReverseBlanksGivePositionAndCodeOnly) {
  LineRig t;
  for (int c = 1; c <= 80; ++c) t.scr.setCell(3, c, ' ', 0x70);
  EXPECT_EQ(kob::rowAnsiText(t.scr, 3, false), pos(3, 1) + E + "[0;7m");
  t.expectMarkedRow(3);
  t.expectCursorKept();
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(t.scr.readChar(2, c), ' ');
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(t.scr.readChar(4, c), ' ');
}

TEST(RowAnsiText, RunsArePositionedOnceAndAttributeChangesMidRun) {
  LineRig t;
  const std::string big5 = B5("中");
  auto put = [&](int c, char ch, uint8_t a) { t.scr.setCell(2, c, static_cast<uint8_t>(ch), a); };
  put(3, 'a', 0x07);
  put(4, 'b', 0x0F);  // attribute change inside the run: code, no new run position
  put(5, 'c', 0x07);
  put(10, big5[0], 0x07);
  put(11, big5[1], 0x07);
  put(50, ' ', 0x70);  // a reverse blank: its code, never the blank
  put(80, 'e', 0x07);
  // Within a run the character follows its attribute code directly, as "b" does at column 4,
  // because the position before the code already puts it there. The reverse blank at 50 costs two
  // codes, one to enter reverse and one at 51 to leave it.
  const std::string want = pos(2, 1) + E + "[0m" + pos(2, 3) + "a" + pos(2, 4) + E + "[0;1mb" + pos(2, 5) + E +
                           "[0mc" + pos(2, 10) + big5 + pos(2, 50) + E + "[0;7m" + pos(2, 51) + E + "[0m" +
                           pos(2, 80) + "e";
  EXPECT_EQ(kob::rowAnsiText(t.scr, 2, false), want);
  t.expectMarkedRow(2);
  t.expectCursorKept();
}

TEST(RowAnsiText, RowStartingInAnotherAttribute) {
  LineRig t;
  t.scr.setCell(24, 1, 'q', 0x87);
  t.scr.setCell(24, 2, 'r', 0x87);
  // The run starts at column 1, so its position is written again after the opening code. "r" then
  // follows "q" without one.
  EXPECT_EQ(kob::rowAnsiText(t.scr, 24, false),
            pos(24, 1) + E + "[0;5m" + pos(24, 1) + "qr" + pos(24, 3) + E + "[0m");
  t.expectMarkedRow(24);
  // Marking column 80 of row 24 does not scroll the picture.
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(t.scr.readChar(23, c), ' ');
}

}  // namespace
