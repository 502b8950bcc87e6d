// The status line, byte for byte.
#include <gtest/gtest.h>

#include <utility>

#include "core/main_loop.h"
#include "core/status_line.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kobtest::EditorRig;

namespace {
std::string expectedAfterStartUp(const std::string& cell) {
  std::string s = B5("ALT-H 操作說明 ");
  s += "Free: 512000";
  s += B5("屬性 ");
  s += B5("絕對 ");
  s += " 0/ 0( 1)";
  s += cell;
  s += std::string(3 - cell.size(), ' ');
  s += B5("記錄: ");
  s += "N 0 ";
  s += "<  1  1 > ";
  s += B5("覆蓋 ");
  s += "    ";
  return s;
}
}  // namespace

TEST(StatusLine, BytesRightAfterStartUp) {
  EditorRig rig;
  rig.run();
  const std::string want = expectedAfterStartUp(" ");
  ASSERT_EQ(want.size(), 78u);
  EXPECT_EQ(rig.rowText(25, 1, 78), want);
  // Columns 79 and 80 are never written; everything is green except the colour sample.
  EXPECT_EQ(rig.rowText(25, 79, 80), "  ");
  EXPECT_EQ(rig.ed.con.readAttr(25, 80), 0x07);
  for (int c = 1; c <= 78; ++c) EXPECT_EQ(rig.ed.con.readAttr(25, c), 0x02) << c;
  EXPECT_EQ(rig.st().cellText, " ");
}

// Colour mode shows in the label of the colour sample; every field stays where it is.
TEST(StatusLine, ColourModeLabel) {
  kobtest::StartedRig rig(kobtest::ColourMode{});
  std::string want = expectedAfterStartUp(" ");
  want.replace(27, 5, B5("彩色 "));
  EXPECT_EQ(rig.rowText(25, 1, 80), want + "  ");
  for (int c = 1; c <= 78; ++c) EXPECT_EQ(rig.ed.con.readAttr(25, c), (c >= 28 && c <= 32) ? 0x07 : 0x02) << c;
  // A Big5 character of one colour has no mark.
  rig.ed.con.writeAt(1, 1, B5("中"));
  kob::drawStatusLine(rig.ed);
  EXPECT_EQ(rig.rowText(25, 47, 49), B5("中") + " ");
}

TEST(StatusLine, ColourSampleShowsTheDrawingColoursOnly) {
  EditorRig rig;
  kob::startUp(rig.ed);
  rig.st().fgBase = 0;
  rig.st().bgColour = 7;
  rig.st().fgFlags = 8;
  kob::drawStatusLine(rig.ed);
  for (int c = 1; c <= 78; ++c) {
    uint8_t want = (c >= 28 && c <= 32) ? kob::TextScreen::attributeOf(8, 7) : 0x02;
    EXPECT_EQ(rig.ed.con.readAttr(25, c), want) << c;
  }
  // The drawing colours are selected again afterwards.
  EXPECT_EQ(rig.ed.con.screen().currentAttr(), kob::TextScreen::attributeOf(8, 7));
}

TEST(StatusLine, CharacterUnderTheCursor) {
  struct Case {
    int col;
    std::string cells;  // written from column 79 - (size - 1) ... placed at col
    std::string want;
  };
  const std::string big5 = "\xA4\x40";  // a Big5 character
  const Case cases[] = {
      {79, big5, big5},            // the whole pair at column 79
      {80, "\xA4", "\xA4"},        // the lead byte alone at column 80
      {10, "\x80\x41", "\x80"},    // 128 is shown alone
      {10, "\x81\x41", "\x81\x41"}, // 129 starts a pair
      {10, "A", "A"},
  };
  for (const auto& c : cases) {
    EditorRig rig;
    kob::startUp(rig.ed);
    rig.ed.con.writeAt(3, c.col, c.cells);
    rig.st().cursorRow = 3;
    rig.st().cursorCol = static_cast<int16_t>(c.col);
    kob::drawStatusLine(rig.ed);
    EXPECT_EQ(rig.st().cellText, c.want) << c.col;
    EXPECT_EQ(rig.st().cellFirstByte, static_cast<uint8_t>(c.want[0]));
    std::string shown = c.want + std::string(3 - c.want.size(), ' ');
    EXPECT_EQ(rig.rowText(25, 47, 49), shown) << c.col;
    char pos[16];
    std::snprintf(pos, sizeof pos, "<  3 %2d > ", c.col);
    EXPECT_EQ(rig.rowText(25, 60, 69), pos);
  }
}

TEST(StatusLine, FieldsFollowTheState) {
  EditorRig rig;
  kob::startUp(rig.ed);
  auto& st = rig.st();
  st.refRow = 12;
  st.refCol = 80;
  st.macroSet = 10;
  st.traceMode = 'K';
  st.traceBufferNo = 9;
  st.cursorRow = 24;
  st.cursorCol = 80;
  st.insertMode = 1;
  st.gridMode = 'G';
  st.coordMode = '0';
  rig.plat.memoryFigure = 12345678;  // more than six positions: the figure is capped
  kob::drawStatusLine(rig.ed);
  EXPECT_EQ(rig.rowText(25, 16, 27), "Free: 999999");
  EXPECT_EQ(rig.rowText(25, 33, 46), B5("相對 ") + "12/80(10)");
  EXPECT_EQ(rig.rowText(25, 50, 59), B5("記錄: ") + "K 9 ");
  EXPECT_EQ(rig.rowText(25, 60, 78), "< 24 80 > " + B5("插入 ") + B5("格線"));
  EXPECT_EQ(rig.ed.con.screen().cursorFirstLine(), 7);
  EXPECT_EQ(rig.ed.con.screen().cursorLastLine(), 15);
}

// A cursor left outside the drawing area is never read past the screen: the cell counts as a
// blank.
TEST(StatusLine, CursorOutsideTheScreenReadsABlank) {
  const std::pair<int, int> outside[] = {{0, 0}, {25, 80}, {-1, 40}, {10, 81}, {30000, -30000}};
  for (const auto& [r, c] : outside) {
    EditorRig rig;
    kob::startUp(rig.ed);
    rig.st().cursorRow = static_cast<int16_t>(r);
    rig.st().cursorCol = static_cast<int16_t>(c);
    rig.ed.con.setScreenByte(24 * 160 + 79 * 2, 0xA4);  // a lead byte at row 25, column 80
    kob::drawStatusLine(rig.ed);
    EXPECT_EQ(rig.st().cellText, r == 25 ? "\xA4" : " ") << r << "," << c;
  }
}
