// The text screen model: byte layout, colours, writeText with the column-80 wait and row 24
// scrolling, clearScreen.
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

using kob::TextScreen;

// Columns are 1-based and both ends count, so the result is to - from + 1 bytes long. It holds
// character bytes alone; colours need their own readAttr checks.
std::string rowText(const TextScreen& s, int r, int from = 1, int to = 80) {
  std::string t;
  for (int c = from; c <= to; ++c) t.push_back(static_cast<char>(s.readChar(r, c)));
  return t;
}

// Every row r starts with the letter 'a' + r - 1 so that scrolling shows.
void markRows(TextScreen& s) {
  // Rows 1 to 25 get 'a' to 'y', the status line included, so one scroll of rows 1 to 24 shows as
  // 'b' in row 1 and 'x' in row 23 while row 25 keeps its 'y'.
  for (int r = 1; r <= 25; ++r) s.setCell(r, 1, static_cast<uint8_t>('a' + r - 1), 0x07);
}

TEST(TextScreenLayout, CellsSitAtTheirPcOffsets) {
  TextScreen s;
  s.setCell(1, 1, 'A', 0x11);
  s.setCell(2, 3, 'B', 0x22);
  s.setCell(25, 80, 'C', 0x33);
  EXPECT_EQ(s.screenByte(0), 'A');
  EXPECT_EQ(s.screenByte(1), 0x11);
  // A cell is two bytes, character then attribute, and a row is 160 bytes: row 2, column 3 starts
  // at (2 - 1) * 160 + (3 - 1) * 2 = 164.
  EXPECT_EQ(s.screenByte(160 + 4), 'B');
  EXPECT_EQ(s.screenByte(160 + 5), 0x22);
  EXPECT_EQ(s.screenByte(3998), 'C');
  EXPECT_EQ(s.screenByte(3999), 0x33);
  s.setScreenByte(24 * 160 + 2 * 9, 'x');
  EXPECT_EQ(s.readChar(25, 10), 'x');
}

TEST(TextScreenLayout, ColourNumbersMakeTheAttributeByte) {
  struct Case {
    int fg, bg;
    uint8_t want;
  } cases[] = {{2, 0, 0x02}, {7, 0, 0x07}, {15, 7, 0x7F}, {8, 7, 0x78},
               {16, 0, 0x80}, {18, 1, 0x92}, {31, 7, 0xFF}, {0, 0, 0x00}};
  // The background fills bits 4 to 6, the foreground's low four bits go below it, and a foreground
  // of 16 or more sets bit 7: 18 on 1 gives 0x80 + 0x10 + 2 = 0x92.
  for (const auto& c : cases) EXPECT_EQ(TextScreen::attributeOf(c.fg, c.bg), c.want) << c.fg << "/" << c.bg;
  TextScreen s;
  s.setColours(18, 1);
  s.setCursor(3, 3);
  s.writeText("q", false);
  EXPECT_EQ(s.readAttr(3, 3), 0x92);
}

TEST(TextScreenWrite, ByteInColumn80WaitsForTheNextRow) {
  TextScreen s;
  s.setCursor(5, 80);
  s.writeText("x", false);
  EXPECT_EQ(s.readChar(5, 80), 'x');
  EXPECT_EQ(s.screenCursorRow(), 6);
  EXPECT_EQ(s.screenCursorCol(), 1);
  s.writeText("y", false);
  EXPECT_EQ(s.readChar(6, 1), 'y');
  EXPECT_EQ(s.screenCursorRow(), 6);
  EXPECT_EQ(s.screenCursorCol(), 2);
}

TEST(TextScreenWrite, NewlineAfterColumn80MovesOnce) {
  TextScreen s;
  s.setCursor(5, 79);
  // 'a' fills column 79 and 'b' column 80, which starts the wait. The newline uses up that pending
  // move instead of adding its own, so the cursor is on row 6, not 7.
  s.writeText("ab", true);
  EXPECT_EQ(s.screenCursorRow(), 6);
  EXPECT_EQ(s.screenCursorCol(), 1);
  s.writeText("c", false);
  EXPECT_EQ(s.readChar(6, 1), 'c');
}

TEST(TextScreenWrite, WaitOnRow24ScrollsOnlyWithTheNextByte) {
  TextScreen s;
  markRows(s);
  s.setCursor(24, 80);
  s.writeText("E", false);
  // Row 25 is outside the scrolling rows, so the waiting cursor is reported at row 24, column 1,
  // although that row still holds its old text.
  EXPECT_EQ(s.screenCursorRow(), 24);
  EXPECT_EQ(s.screenCursorCol(), 1);
  EXPECT_EQ(s.readChar(1, 1), 'a');  // nothing scrolled yet
  EXPECT_EQ(s.readChar(24, 80), 'E');
  // The pending scroll runs before the byte is stored: 'E' moves up to row 23 and 'F' starts the
  // fresh row 24.
  s.writeText("F", false);
  EXPECT_EQ(s.readChar(1, 1), 'b');
  EXPECT_EQ(s.readChar(23, 1), 'x');
  EXPECT_EQ(s.readChar(23, 80), 'E');
  EXPECT_EQ(rowText(s, 24), "F" + std::string(79, ' '));
  EXPECT_EQ(s.readChar(25, 1), 'y');
}

TEST(TextScreenWrite, NewlineOnRow24ScrollsRowsOneTo24) {
  TextScreen s;
  markRows(s);
  s.setColours(2, 1);
  s.setCursor(24, 10);
  s.writeText("z", true);
  EXPECT_EQ(s.screenCursorRow(), 24);
  EXPECT_EQ(s.screenCursorCol(), 1);
  // After one scroll row r holds what was row r + 1, whose letter is 'a' + r.
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(s.readChar(r, 1), 'a' + r) << r;
  EXPECT_EQ(s.readChar(23, 10), 'z');
  EXPECT_EQ(rowText(s, 24), std::string(80, ' '));
  EXPECT_EQ(s.readAttr(24, 40), 0x12);  // the new row in the current colours
  EXPECT_EQ(s.readChar(25, 1), 'y');    // the status line stays
}

TEST(TextScreenWrite, OnlyTheWrittenCellsChange) {
  TextScreen s;
  markRows(s);
  TextScreen before = s;
  s.setCursor(10, 78);
  s.writeText("abcde", false);
  int changed = 0;
  // Steps of 2 visit the character bytes and skip the attributes, so a cell that changed in colour
  // alone would not be counted.
  for (int i = 0; i < TextScreen::Bytes; i += 2)
    if (s.screenByte(i) != before.screenByte(i)) ++changed;
  EXPECT_EQ(changed, 5);
  EXPECT_EQ(rowText(s, 10, 78, 80), "abc");
  EXPECT_EQ(rowText(s, 11, 1, 2), "de");
}

TEST(TextScreenWrite, Row25NeverScrolls) {
  TextScreen s;
  markRows(s);
  TextScreen before = s;
  s.setCursor(25, 79);
  s.writeText("pqr", true);
  EXPECT_EQ(s.readChar(25, 79), 'p');
  EXPECT_EQ(s.screenCursorRow(), 25);
  EXPECT_EQ(std::memcmp(s.data(), before.data(), 24 * 160), 0);
}

TEST(TextScreenClear, RowsOneTo24BlankInTheCurrentColoursAndHome) {
  TextScreen s;
  markRows(s);
  s.setColours(2, 0);
  s.setCursor(12, 40);
  s.clearScreen();
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 1);
  for (int r = 1; r <= 24; ++r) {
    EXPECT_EQ(rowText(s, r), std::string(80, ' ')) << r;
    EXPECT_EQ(s.readAttr(r, 80), 0x02) << r;
  }
  EXPECT_EQ(s.readChar(25, 1), 'y');
  EXPECT_EQ(s.readAttr(25, 2), 0x07);
}

TEST(TextScreenCursor, SetCursorClampsAndEndsTheWait) {
  TextScreen s;
  // Each coordinate is clamped by itself: row 0 becomes 1 and column 99 becomes 80, where the next
  // byte starts a wait.
  s.setCursor(0, 99);
  EXPECT_EQ(std::make_pair(s.cursorRow(), s.cursorCol()), std::make_pair(1, 80));
  s.writeText("w", false);
  EXPECT_TRUE(s.waiting());
  s.setCursor(30, 0);
  EXPECT_FALSE(s.waiting());
  EXPECT_EQ(std::make_pair(s.screenCursorRow(), s.screenCursorCol()), std::make_pair(25, 1));
}

// Nothing lies outside the 4000 bytes: an out-of-range cell reads as a blank, a write there is
// lost, and no byte inside changes.
TEST(TextScreenLayout, AccessOutsideTheScreenTouchesNothing) {
  TextScreen s;
  markRows(s);
  const TextScreen before = s;
  const std::pair<int, int> outside[] = {{0, 1}, {1, 0}, {26, 1}, {25, 81}, {-5, -5}, {30000, 30000}};
  for (const auto& [r, c] : outside) {
    EXPECT_EQ(s.readChar(r, c), ' ') << r << "," << c;
    EXPECT_EQ(s.readAttr(r, c), 0x07) << r << "," << c;
  }
  for (const auto& [r, c] : outside) s.setCell(r, c, 'X', 0x70);
  for (int off : {-2, -1, TextScreen::Bytes, TextScreen::Bytes + 1, 1 << 20}) {
    s.setScreenByte(off, 'X');
    // Parity picks the blank's half, below zero too: -2 is even and reads as a space, -1 is odd
    // and reads as 0x07.
    EXPECT_EQ(s.screenByte(off), (off & 1) ? 0x07 : ' ') << off;
  }
  EXPECT_EQ(std::memcmp(s.data(), before.data(), TextScreen::Bytes), 0);
  EXPECT_EQ(s.readChar(25, 1), 'y');  // the edges themselves are still cells
  EXPECT_EQ(s.screenByte(TextScreen::Bytes - 1), 0x07);
}

}  // namespace
