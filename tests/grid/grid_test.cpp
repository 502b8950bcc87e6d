// The grid pen: joints from the neighbours, the travel bit, reversal, the edges, recording,
// and the line-style dialog.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "core/main_loop.h"
#include "grid/grid.h"
#include "grid/grid_dialog.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kobtest::EditorRig;

namespace {

// Style-1 characters.
const std::string kH = "\xA2\x77";    // ─
const std::string kV = "\xA2\x78";    // │
const std::string kTL = "\xA2\x7A";   // ┌
const std::string kTR = "\xA2\x7B";   // ┐
const std::string kBL = "\xA2\x7C";   // └
const std::string kBR = "\xA2\x7D";   // ┘
const std::string kX = "\xA2\x71";    // ┼
const std::string kUpT = "\xA2\x72";  // ┴
const std::string kBlank2 = "  ";

std::string pairAt(EditorRig& rig, int r, int c) { return rig.rowText(r, c, c + 1); }

void put(EditorRig& rig, int r, int c, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    rig.ed.con.screen().setCell(r, c + static_cast<int>(i), static_cast<uint8_t>(bytes[i]), 0x07);
}

// Start up with grid mode on and the pen at (row, col), let setup adjust the editor, then run
// the main loop over the keys (the dispatcher sets gridReverse and prevGridKey).
void drawKeys(EditorRig& rig, int row, int col, std::initializer_list<Key> ks,
              const std::function<void(EditorRig&)>& setup = {}) {
  kob::startUp(rig.ed);
  rig.st().gridMode = 'G';
  rig.st().prevGridKey = Key{};
  rig.st().cursorRow = static_cast<int16_t>(row);
  rig.st().cursorCol = static_cast<int16_t>(col);
  if (setup) setup(rig);
  rig.feedKeys(ks);
  rig.loop();
}

}  // namespace

TEST(GridStep, ThreeRightsThenDownsTurnTheCorner) {
  EditorRig rig;
  drawKeys(rig, 10, 20, {keys::Right, keys::Right, keys::Right, keys::Down, keys::Down});
  EXPECT_EQ(pairAt(rig, 10, 20), kH);
  EXPECT_EQ(pairAt(rig, 10, 22), kH);
  EXPECT_EQ(pairAt(rig, 10, 24), kH);
  EXPECT_EQ(pairAt(rig, 10, 26), kTR);  // left reaches right, travel down: mask 6
  EXPECT_EQ(pairAt(rig, 11, 26), kV);
  EXPECT_EQ(pairAt(rig, 12, 26), kBlank2);  // the cell the pen arrived at is untouched
  EXPECT_EQ(rig.st().cursorRow, 12);
  EXPECT_EQ(rig.st().cursorCol, 26);
  EXPECT_EQ(rig.st().gridChar, kV);
  // Drawn in the drawing colours (green on black at start).
  EXPECT_EQ(rig.ed.con.readAttr(10, 20), 0x02);
  EXPECT_EQ(rig.ed.con.readAttr(11, 27), 0x02);
}

TEST(GridStep, ArrowsDrawAClosedBox) {
  EditorRig rig;
  drawKeys(rig, 5, 10,
           {keys::Right, keys::Right, keys::Right, keys::Down, keys::Down, keys::Left, keys::Left,
            keys::Left, keys::Up, keys::Up, keys::Right});
  EXPECT_EQ(rig.rowText(5, 10, 17), kTL + kH + kH + kTR);
  EXPECT_EQ(rig.rowText(6, 10, 17), kV + "    " + kV);
  EXPECT_EQ(rig.rowText(7, 10, 17), kBL + kH + kH + kBR);
  EXPECT_EQ(rig.st().cursorRow, 5);
  EXPECT_EQ(rig.st().cursorCol, 12);
}

TEST(GridStep, DrawingDownThroughALineCrossesIt) {
  EditorRig rig;
  drawKeys(rig, 9, 20, {keys::Down, keys::Down, keys::Down}, [](EditorRig& r) {
    for (int c = 10; c <= 30; c += 2) put(r, 10, c, kH);
  });
  EXPECT_EQ(pairAt(rig, 9, 20), kV);
  EXPECT_EQ(pairAt(rig, 10, 20), kX);
  EXPECT_EQ(pairAt(rig, 11, 20), kV);
  EXPECT_EQ(pairAt(rig, 10, 18), kH);  // the crossed line is otherwise unchanged
  EXPECT_EQ(pairAt(rig, 10, 22), kH);
}

TEST(GridStep, ANeighbourOfAnotherStyleJoinsInTheCurrentStyle) {
  EditorRig rig;
  drawKeys(rig, 10, 20, {keys::Right}, [](EditorRig& r) {
    put(r, 10, 18, "\xF9\xF9");  // ═ of style 3 on the left, reaching right
    put(r, 9, 20, "\xF9\xF8");   // ║ of style 3 above, reaching down
  });
  EXPECT_EQ(pairAt(rig, 10, 20), kUpT);  // 1 + 4 + 8 from style 1
}

TEST(GridStep, ReversingMovesBackWithoutDrawing) {
  EditorRig rig;
  drawKeys(rig, 10, 20, {keys::Right, keys::Left});
  EXPECT_EQ(pairAt(rig, 10, 20), kH);
  EXPECT_EQ(pairAt(rig, 10, 22), kBlank2);
  EXPECT_EQ(rig.st().cursorCol, 20);
  EXPECT_EQ(rig.st().gridReverse, 1);

  EditorRig again;
  drawKeys(again, 10, 20, {keys::Right, keys::Left, keys::Left});
  EXPECT_EQ(pairAt(again, 10, 22), kBlank2);
  EXPECT_EQ(pairAt(again, 10, 20), kH);  // the second Left draws again, over the old line
  EXPECT_EQ(again.st().cursorCol, 18);
  EXPECT_EQ(again.st().gridReverse, 0);
}

TEST(GridStep, AltArrowsMoveWithoutDrawing) {
  EditorRig rig;
  drawKeys(rig, 10, 20, {keys::AltRight, keys::AltDown});
  EXPECT_EQ(rig.rowText(10, 1, 80), std::string(80, ' '));
  EXPECT_EQ(rig.rowText(11, 1, 80), std::string(80, ' '));
  EXPECT_EQ(rig.st().cursorRow, 11);
  EXPECT_EQ(rig.st().cursorCol, 21);
}

struct EdgeCase {
  int row, col;
  Key key;
  int drawRow, drawCol;  // where the character lands
  int wantRow, wantCol;  // where the pen ends
};

TEST(GridStep, EdgesDrawButDoNotMove) {
  const EdgeCase cases[] = {
      {10, 77, keys::Right, 10, 77, 10, 79}, {10, 78, keys::Right, 10, 78, 10, 78},
      {10, 79, keys::Right, 10, 79, 10, 79}, {10, 80, keys::Right, 10, 79, 10, 79},
      {10, 80, keys::Down, 10, 79, 11, 79},  {10, 3, keys::Left, 10, 3, 10, 1},
      {10, 2, keys::Left, 10, 2, 10, 2},     {10, 1, keys::Left, 10, 1, 10, 1},
      {1, 10, keys::Up, 1, 10, 1, 10},       {24, 10, keys::Down, 24, 10, 24, 10},
      {2, 10, keys::Up, 2, 10, 1, 10},       {23, 10, keys::Down, 23, 10, 24, 10},
  };
  for (const auto& c : cases) {
    EditorRig rig;
    drawKeys(rig, c.row, c.col, {c.key});
    const bool horizontal = c.key == keys::Left || c.key == keys::Right;
    EXPECT_EQ(pairAt(rig, c.drawRow, c.drawCol), horizontal ? kH : kV)
        << c.row << "," << c.col << " scan " << int(c.key.scan());
    EXPECT_EQ(rig.st().cursorRow, c.wantRow) << c.row << "," << c.col << " scan " << int(c.key.scan());
    EXPECT_EQ(rig.st().cursorCol, c.wantCol) << c.row << "," << c.col << " scan " << int(c.key.scan());
  }
}

TEST(GridStep, ColumnEightyIgnoresWhatLiesBeyondTheRightEdge) {
  // A line on the next row's first cells must not count as a right neighbour of column 79.
  EditorRig rig;
  drawKeys(rig, 10, 80, {keys::Up}, [](EditorRig& r) { put(r, 11, 1, kH + kH); });
  EXPECT_EQ(pairAt(rig, 10, 79), kV);
  EXPECT_EQ(rig.ed.con.readChar(11, 1), 0xA2);
}

struct MaskCase {
  const char* what;
  int dr, dc;        // neighbour offset from the pen at (10, 20)
  std::string text;  // the two bytes placed there
  int want;
};

TEST(NeighbourMask, ItemsFromAnyStyleAndFromStraddlingMatches) {
  const MaskCase cases[] = {
      {"vertical above reaches down", -1, 0, kV, 1},
      {"horizontal above does not", -1, 0, kH, 0},
      {"vertical below reaches up", 1, 0, kV, 2},
      {"horizontal left reaches right", 0, -2, kH, 4},
      {"horizontal right reaches left", 0, 2, kH, 8},
      {"corner above-right of style 2 reaches down", -1, 0, "\xA2\xA1", 1},
      {"style 4 corner reaches up from below", 1, 0, "\xF9\xFC", 2},
      {"style 6 cross reaches left", 0, 2, "\xF9\xF3", 8},
      {"blank is no line", 0, 2, "  ", 0},
      {"a letter pair is no line", 0, 2, "ab", 0},
      // Matches across two items: the position gives (h - 1) / 2 + 1, halves to even.
      {"x then FF at h 6 gives item 4", 0, 2, "\x78\xFF", 8},
      {"} then A2 at h 10 gives item 6", -1, 0, "\x7D\xA2", 1},
      {"t then FF at h 14 gives item 8", 0, -2, "\x74\xFF", 4},
      {"FF A2 at h 4 gives item 2", 1, 0, "\xFF\xA2", 0},
      {"FF FF at h 1 gives item 1", 1, 0, "\xFF\xFF", 2},
  };
  for (const auto& c : cases) {
    EditorRig rig;
    kob::startUp(rig.ed);
    put(rig, 10 + c.dr, 20 + c.dc, c.text);
    EXPECT_EQ(kob::neighbourMask(rig.ed.gridPen(), 10, 20), c.want) << c.what;
  }
}

TEST(GridTable, TheBuiltInBytesOfAllSixStyles) {
  // Items of masks 1..15; "----" stands for the FF FF of the single-end masks.
  const char* const want[] = {
      "---- ---- A278 ---- A27D A27B A274 ---- A27C A27A A275 A277 A272 A273 A271",
      "---- ---- A278 ---- A2A3 A2A1 A274 ---- A2A2 A27E A275 A277 A272 A273 A271",
      "---- ---- F9F8 ---- F9E5 F9DF F9E2 ---- F9E3 F9DD F9E0 F9F9 F9E4 F9DE F9E1",
      "---- ---- F9F8 ---- F9FD F9FB F9E2 ---- F9FC F9FA F9E0 F9F9 F9E4 F9DE F9E1",
      "---- ---- A278 ---- F9EE F9E8 F9EB ---- F9EC F9E6 F9E9 F9F9 F9ED F9E7 F9EA",
      "---- ---- F9F8 ---- F9F7 F9F1 F9F4 ---- F9F5 F9EF F9F2 A277 F9F6 F9F0 F9F3",
  };
  const kob::GridTable table = kob::buildGridTable();
  for (int s = 1; s <= 6; ++s) {
    std::string hex;
    for (unsigned char b : table.style[static_cast<size_t>(s)]) {
      static const char digits[] = "0123456789ABCDEF";
      if (hex.size() % 5 == 4) hex += ' ';
      hex += b == 0xFF ? '-' : digits[b >> 4];
      hex += b == 0xFF ? '-' : digits[b & 15];
    }
    EXPECT_EQ(hex, want[s - 1]) << "style " << s;
  }
}

TEST(NeighbourMask, MissingNeighboursAtTheEdges) {
  EditorRig rig;
  kob::startUp(rig.ed);
  // Lines on row 2 and column 3 reach the corner cell; nothing beyond the edges is read.
  put(rig, 2, 1, kV);
  put(rig, 1, 3, kH);
  EXPECT_EQ(kob::neighbourMask(rig.ed.gridPen(), 1, 1), 2 + 8);
  put(rig, 25, 10, kV);  // the status line is not a neighbour of row 24
  EXPECT_EQ(kob::neighbourMask(rig.ed.gridPen(), 24, 10), 0);
  put(rig, 5, 1, kH);  // column 3 is the first with a left neighbour, 77 the last with a right
  put(rig, 5, 79, kH);
  EXPECT_EQ(kob::neighbourMask(rig.ed.gridPen(), 5, 3), 4);
  EXPECT_EQ(kob::neighbourMask(rig.ed.gridPen(), 5, 77), 8);
  // Column 80 has no pair above or below: the byte after (9, 80) is (10, 1), not a neighbour.
  put(rig, 9, 80, "\xA2");
  put(rig, 10, 1, "\x78");
  EXPECT_EQ(kob::neighbourMask(rig.ed.gridPen(), 10, 80), 0);
  put(rig, 24, 10, kV);  // on the status line only the pair above counts; nothing lies below it
  EXPECT_EQ(kob::neighbourMask(rig.ed.gridPen(), 25, 10), 1);
}

TEST(GridStep, RecordsOnlyInTraceModeG) {
  for (char mode : {'G', 'N', 'M'}) {
    EditorRig rig;
    drawKeys(rig, 10, 20, {keys::Right, keys::Right, keys::Left}, [&](EditorRig& r) {
      auto& st = r.st();
      st.traceMode = mode;
      st.traceFileName = "Logo1.Buf";
      ASSERT_TRUE(r.ed.trace.file().open(r.dir / "Logo1.Buf", true));
    });
    rig.ed.trace.file().close();
    const std::string got = kobtest::readFile(rig.dir / "Logo1.Buf");
    if (mode == 'G') {
      EXPECT_EQ(got, "\x1b[10;20H" + kH + "\x1b[10;22H" + kH);  // the reversal records nothing
      EXPECT_EQ(rig.st().refRow, 10);
      EXPECT_EQ(rig.st().refCol, 24);
    } else {
      EXPECT_EQ(got, "") << mode;
      EXPECT_EQ(rig.st().refRow, 0) << mode;
      EXPECT_EQ(pairAt(rig, 10, 22), kH) << mode;  // drawn all the same
    }
  }
}

TEST(GridStep, RelativeRecordsFollowThePen) {
  EditorRig rig;
  drawKeys(rig, 10, 78, {keys::Right, keys::Right}, [](EditorRig& r) {
    auto& st = r.st();
    st.traceMode = 'G';
    st.coordMode = '0';
    st.refRow = 10;
    st.refCol = 78;
    st.traceFileName = "Logo1.Buf";
    ASSERT_TRUE(r.ed.trace.file().open(r.dir / "Logo1.Buf", true));
  });
  rig.ed.trace.file().close();
  // Already at the reference: no positioning code. The pen stays at 78, and after writing in
  // columns 78-79 the reference is column 80, so the second record needs a move back.
  EXPECT_EQ(kobtest::readFile(rig.dir / "Logo1.Buf"), kH + "\x1b[2D" + kH);
  EXPECT_EQ(rig.st().refCol, 80);
}

TEST(GridStyleDialog, ChoosesAStyleAndRestoresTheScreen) {
  struct Case {
    std::initializer_list<Key> keys;
    std::string wantCorner;  // gridItems(10) afterwards
  };
  const Case cases[] = {
      {{Key::byte('4'), keys::Enter}, "\xF9\xFA"},  // style 4's own curved corner
      {{Key::byte('2'), keys::Enter}, "\xA2\x7E"},
      {{Key::byte('6'), keys::Enter}, "\xF9\xEF"},
      {{keys::Esc}, kTL},
      {{keys::Enter}, kTL},                          // empty field: nothing changes
      {{Key::byte('9'), keys::Enter}, kTL},          // refused key, then the empty field
  };
  for (const auto& c : cases) {
    EditorRig rig;
    kob::startUp(rig.ed);
    rig.ed.con.writeAt(3, 5, "picture");
    rig.st().fgBase = 6;
    const std::string before = rig.screenBytes();
    std::string during;
    rig.plat.onPresent = [&](const kob::TextScreen& s) {
      if (during.empty()) during = std::string(reinterpret_cast<const char*>(s.data()), 160 * 11);
    };
    for (Key k : c.keys) rig.plat.feed(k);
    kob::gridStyleDialog(rig.ed.prompt(), rig.ed.gridStyles());
    EXPECT_EQ(rig.st().gridItems[10], c.wantCorner);
    EXPECT_EQ(rig.st().gridItemsText.size(), 30u);
    EXPECT_EQ(rig.st().gridItemsText.substr(18, 2), c.wantCorner);
    EXPECT_TRUE(rig.screenBytes() == before);
    EXPECT_EQ(rig.ed.con.screen().foreground(), 6);
    // While open: the table from row 1, the prompt on row 10, green on black.
    ASSERT_FALSE(during.empty());
    const std::string prompt = B5("請選擇格線型式 (ESC 結束): ") + "[ ]";
    const std::string rows[] = {
        B5("┌──────┬───────┬────────┐"), B5("│(1) ┌─┬┐│ (2) ╭─┬╮ │(3)  ╔═╦╗   │"),
        B5("│    ├─┼┤│     ├─┼┤ │     ╠═╬╣   │"), B5("│    └─┴┘│     ╰─┴╯ │     ╚═╩╝   │"),
        B5("├──────┼───────┼────────┤"), B5("│(4) ╭═╦╮│ (5) ╒═╤╕ │(6)  ╓─╥╖   │"),
        B5("│    ╠═╬╣│     ╞═╪╡ │     ╟─╫╢   │"), B5("│    ╰═╩╯│     ╘═╧╛ │     ╙─╨╜   │"),
        B5("└──────┴───────┴────────┘"), prompt + std::string(50 - prompt.size(), ' '),
        std::string(50, ' ')};
    for (int r = 0; r < 11; ++r) {
      std::string chars, attrs;
      for (int c2 = 0; c2 < 50; ++c2) {
        chars.push_back(during[static_cast<size_t>(r * 160 + c2 * 2)]);
        attrs.push_back(during[static_cast<size_t>(r * 160 + c2 * 2 + 1)]);
      }
      EXPECT_EQ(chars, rows[r]) << "row " << r + 1;
      EXPECT_EQ(attrs, std::string(50, '\x02')) << "row " << r + 1;  // green on black
      EXPECT_EQ(during[static_cast<size_t>(r * 160 + 100)], ' ') << "column 51 untouched, row " << r + 1;
    }
  }
}

TEST(GridStyleDialog, TableTextsAreWholeBig5) {
  for (const char* line : {"┌──────┬───────┬────────┐", "│(4) ╭═╦╮│ (5) ╒═╤╕ │(6)  ╓─╥╖   │",
                           "│    ╰═╩╯│     ╘═╧╛ │     ╙─╨╜   │"}) {
    bool ok = false;
    kob::toBig5(line, &ok);
    EXPECT_TRUE(ok) << line;
  }
}
