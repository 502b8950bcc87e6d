// The mouse and pastes in the editor: clicks place the cursor, drags are the arrow steps they
// stand for (the same picture and the same records), a drag or a paste is one undo step, the
// eyedropper takes a cell's colours. In the dialogs a click on a choice is that choice's key,
// where a dialog shows its choices; on the help page and at "press any key" a click is any key;
// the wheel does nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/builders.h"
#include "test_support.h"

using kob::Key;
using kob::MouseAction;
namespace keys = kob::keys;
using kobtest::StartedRig;

namespace {

Key press(int r, int c, int button = 0) { return Key::mouse(MouseAction::Press, static_cast<uint8_t>(button), r, c); }
Key drag(int r, int c) { return Key::mouse(MouseAction::Drag, 0, r, c); }
Key release(int r, int c) { return Key::mouse(MouseAction::Release, 0, r, c); }
Key wheel(int r, int c) { return Key::mouse(MouseAction::Wheel, 1, r, c); }

struct Cell {
  int r, c;
};

// A press at the first cell, a drag report for every cell of the path after it, a release.
std::vector<Key> dragged(const std::vector<Cell>& path) {
  std::vector<Key> ks = {press(path.front().r, path.front().c)};
  for (size_t i = 1; i < path.size(); ++i) ks.push_back(drag(path[i].r, path[i].c));
  ks.push_back(release(path.back().r, path.back().c));
  return ks;
}

// The cells a pointer passes on the way from a to b, one at a time along one axis.
void line(std::vector<Cell>& path, Cell b) {
  Cell a = path.back();
  while (a.r != b.r || a.c != b.c) {
    if (a.c != b.c) {
      a.c += a.c < b.c ? 1 : -1;
    } else {
      a.r += a.r < b.r ? 1 : -1;
    }
    path.push_back(a);
  }
}

std::vector<Cell> box(Cell topLeft, Cell bottomRight) {
  std::vector<Cell> p = {topLeft};
  line(p, {topLeft.r, bottomRight.c});
  line(p, bottomRight);
  line(p, {bottomRight.r, topLeft.c});
  line(p, topLeft);
  return p;
}

// How the editor is set up before the keys: grid or not, trace mode, coordinates, line style and
// a picture to draw over.
struct Scene {
  bool grid = true;
  char trace = 'G';
  bool relative = false;
  int style = 1;
  const char* text = "";  // typed at row 3, column 20, before tracing starts
};

struct Result {
  std::string picture, buffer;
  int row, col;
};

Result runWith(const Scene& s, Cell start, const std::vector<Key>& ks) {
  StartedRig rig;
  kob::loadGridStyle(rig.ed.gridStyles(), s.style);
  rig.st().cursorRow = 3;
  rig.st().cursorCol = 20;
  rig.plat.feedText(s.text);
  rig.loop();
  if (s.grid) rig.st().gridMode = kob::GridMode::On;
  if (s.trace != 'N') rig.trace(s.trace);
  rig.st().cursorRow = static_cast<int16_t>(start.r);
  rig.st().cursorCol = static_cast<int16_t>(start.c);
  if (s.relative) {
    rig.st().coordMode = kob::CoordMode::Relative;
    rig.st().refRow = 1;
    rig.st().refCol = 1;
  }
  rig.feedKeys(ks);
  rig.loop();
  return {rig.pictureBytes(), s.trace != 'N' ? rig.buf() : "", rig.st().cursorRow, rig.st().cursorCol};
}

std::vector<Key> repeat(Key k, int n) { return std::vector<Key>(static_cast<size_t>(n), k); }
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// A drag gives the picture, the trace and the cursor that the same strokes of the arrow keys
// give: box lines in both coordinate modes and two styles, over a Chinese character, and the
// moves of trace mode M without grid mode.
TEST(Mouse, ADragIsTheArrowStepsItStandsFor) {
  using keys::Down, keys::Left, keys::Right, keys::Up;
  const std::string chinese = kob::toBig5("中文");
  struct Case {
    const char* name;
    Scene setup;
    std::vector<Cell> path;
    std::vector<Key> arrows;  // from the path's first cell
  };
  const std::vector<Case> cases = {
      {"box, absolute, style 1", {}, box({5, 10}, {10, 30}),
       repeat(Right, 10) + repeat(Down, 5) + repeat(Left, 10) + repeat(Up, 5)},
      {"box, relative, style 2", {true, 'G', true, 2, ""}, box({5, 10}, {10, 30}),
       repeat(Right, 10) + repeat(Down, 5) + repeat(Left, 10) + repeat(Up, 5)},
      {"box, relative, style 5", {true, 'G', true, 5, ""}, box({2, 41}, {20, 49}),
       repeat(Right, 4) + repeat(Down, 18) + repeat(Left, 4) + repeat(Up, 18)},
      {"across a Chinese character", {true, 'G', false, 1, chinese.c_str()}, {{3, 16}, {3, 30}}, repeat(Right, 7)},
      {"a diagonal jump: the longer axis first", {}, {{4, 4}, {6, 14}}, repeat(Right, 5) + repeat(Down, 2)},
      {"a tall jump: down first", {}, {{4, 4}, {12, 8}}, repeat(Down, 8) + repeat(Right, 2)},
      {"to the right edge and back", {}, {{8, 70}, {8, 80}, {8, 75}}, repeat(Right, 5) + repeat(Left, 1)},
      {"trace M, no grid: moves", {false, 'M', false, 1, ""}, {{7, 7}, {7, 9}, {9, 9}, {8, 6}},
       repeat(Right, 2) + repeat(Down, 2) + repeat(Left, 3) + repeat(Up, 1)},
      {"trace M, relative, no grid", {false, 'M', true, 1, ""}, box({3, 3}, {5, 8}),
       repeat(Right, 5) + repeat(Down, 2) + repeat(Left, 5) + repeat(Up, 2)},
  };
  for (const Case& c : cases) {
    const Result byMouse = runWith(c.setup, {1, 1}, dragged(c.path));
    const Result byKeys = runWith(c.setup, c.path.front(), c.arrows);
    EXPECT_EQ(byMouse.picture, byKeys.picture) << c.name;
    EXPECT_EQ(byMouse.buffer, byKeys.buffer) << c.name;
    EXPECT_FALSE(byKeys.buffer.empty()) << c.name;
    EXPECT_EQ(byMouse.row, byKeys.row) << c.name;
    EXPECT_EQ(byMouse.col, byKeys.col) << c.name;
  }
}

// Clicks move the cursor and nothing else; what no key stands for does nothing.
TEST(Mouse, ClicksPlaceTheCursorAndRecordNothing) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int row, col;
    bool grid;
    int cues;
  };
  const Case cases[] = {
      {"a click", {press(18, 61), release(18, 61)}, 18, 61, false, 0},
      {"a click in grid mode draws nothing", {press(24, 80), release(24, 80)}, 24, 80, true, 0},
      {"the status line takes no click", {press(25, 10), release(25, 10)}, 3, 4, false, 0},
      {"a drag without grid moves as clicks do", {press(2, 2), drag(2, 3), drag(9, 50), release(9, 50)}, 9, 50, false, 0},
      {"a drag past the bottom follows row 24", {press(20, 5), drag(25, 7), release(25, 7)}, 24, 7, false, 0},
      {"a drag whose press was not seen", {drag(9, 9), release(9, 9)}, 3, 4, true, 0},
      {"the wheel and the middle button", {wheel(9, 9), press(9, 9, 1), release(9, 9)},
       3, 4, true, 0},
      {"a right click without colour mode", {press(9, 9, 2)}, 3, 4, false, 1},
  };
  for (const Case& c : cases) {
    StartedRig rig;
    rig.trace('K');
    if (c.grid) rig.st().gridMode = kob::GridMode::On;
    rig.st().cursorRow = 3;
    rig.st().cursorCol = 4;
    const std::string before = rig.pictureBytes();
    rig.feedKeys(c.keys);
    rig.loop();
    EXPECT_EQ(rig.st().cursorRow, c.row) << c.name;
    EXPECT_EQ(rig.st().cursorCol, c.col) << c.name;
    EXPECT_EQ(rig.pictureBytes(), before) << c.name;
    EXPECT_EQ(rig.buf(), "") << c.name;
    EXPECT_EQ(rig.cue1Count(), c.cues) << c.name;
  }
}

// A grid-mode drag that ends where it started undoes as one step, records and all, and a stroke
// drawn after it undoes alone; a key pressed while the button is held ends the drag's step.
TEST(Mouse, AWholeDragIsOneUndoStep) {
  StartedRig rig;
  rig.st().gridMode = kob::GridMode::On;
  rig.trace('G');
  const std::string empty = rig.pictureBytes();
  rig.feedKeys(dragged(box({5, 10}, {9, 20})));
  rig.loop();
  const std::string boxed = rig.pictureBytes();
  const std::string boxRecords = rig.buf();
  ASSERT_NE(boxed, empty);
  rig.feedKeys({keys::Right, keys::AltU});
  rig.loop();
  EXPECT_EQ(rig.pictureBytes(), boxed);
  EXPECT_EQ(rig.buf(), boxRecords);
  rig.feedKeys({keys::AltU});
  rig.loop();
  EXPECT_EQ(rig.pictureBytes(), empty);
  EXPECT_EQ(rig.buf(), "");
  rig.feedKeys({keys::AltN});
  rig.loop();
  EXPECT_EQ(rig.pictureBytes(), boxed);
  EXPECT_EQ(rig.buf(), boxRecords);

  // The arrow pressed mid-drag is a step of its own; the drag's moves after it are nothing.
  rig.feedKeys({press(15, 10), drag(15, 14), keys::Down, drag(16, 20), keys::AltU});
  rig.loop();
  const std::string afterDrag = rig.pictureBytes();
  EXPECT_NE(afterDrag, boxed);
  rig.feedKeys({keys::AltU});
  rig.loop();
  EXPECT_EQ(rig.pictureBytes(), boxed);
}

// A paste is typed as its keys and undoes as one step; markers alone type nothing.
TEST(Paste, APasteIsTypedAndIsOneUndoStep) {
  StartedRig rig;
  rig.trace('K');
  rig.st().cursorRow = 2;
  rig.st().cursorCol = 1;
  rig.plat.feedText("x");
  rig.loop();
  const std::string before = rig.pictureBytes();
  const std::string recordsBefore = rig.buf();
  rig.plat.feed(keys::PasteBegin);
  rig.plat.feedText("ab" + kob::toBig5("中") + "\rcd");
  rig.plat.feed(keys::PasteEnd);
  rig.plat.feed(keys::PasteEnd);  // unasked, or a second one: nothing
  rig.loop();
  EXPECT_EQ(rig.rowText(2, 1, 5), "xab" + kob::toBig5("中"));
  EXPECT_EQ(rig.rowText(3, 1, 2), "cd");
  rig.feedKeys({keys::AltU});
  rig.loop();
  EXPECT_EQ(rig.pictureBytes(), before);
  EXPECT_EQ(rig.buf(), recordsBefore);
  rig.feedKeys({keys::AltU});
  rig.loop();
  EXPECT_EQ(rig.rowText(2, 1, 1), " ");
}

// The eyedropper, by Alt-A and by a right click: the drawing colours from a cell, its half of a
// Chinese character, blink and bright; the next typed record sets them. A right click leaves the
// cursor where it was.
TEST(Eyedropper, TakesTheColoursOfTheCell) {
  struct Case {
    const char* name;
    int col;       // of the cell on row 6
    bool right;    // a right click instead of Alt-A at the cell
    uint8_t attr;  // the colours taken
  };
  const Case cases[] = {
      {"a plain cell", 2, false, 0x1E},
      {"blink and bright", 3, true, 0xCB},
      {"the first half of a Chinese character", 4, false, 0x35},
      {"its second half", 5, true, 0x62},
  };
  for (const Case& c : cases) {
    StartedRig rig{kobtest::ColourMode{}};
    const std::string zhong = kob::toBig5("中");
    auto& scr = rig.ed.con.screen();
    scr.setCell(6, 2, 'a', 0x1E);
    scr.setCell(6, 3, 'b', 0xCB);
    scr.setCell(6, 4, static_cast<uint8_t>(zhong[0]), 0x35);
    scr.setCell(6, 5, static_cast<uint8_t>(zhong[1]), 0x62);
    rig.trace('K');
    rig.st().cursorRow = 10;
    rig.st().cursorCol = 1;
    if (c.right) {
      rig.feedKeys({press(6, c.col, 2), Key::mouse(MouseAction::Release, 2, 6, c.col)});
    } else {
      rig.st().cursorRow = 6;
      rig.st().cursorCol = static_cast<int16_t>(c.col);
      rig.feedKeys({keys::AltA});
    }
    rig.loop();
    EXPECT_EQ(rig.st().drawingAttribute(), c.attr) << c.name;
    EXPECT_EQ(rig.buf(), "") << c.name;  // nothing recorded by the eyedropper itself
    const int row = rig.st().cursorRow, col = rig.st().cursorCol;
    if (c.right) {
      EXPECT_EQ(row * 100 + col, 1001) << c.name;
    }
    rig.st().cursorRow = 12;
    rig.st().cursorCol = 1;
    rig.plat.feedText("z");
    rig.loop();
    EXPECT_EQ(rig.ed.con.readAttr(12, 1), c.attr) << c.name;
    EXPECT_EQ(rig.buf(), kob::colourAttributeCode(c.attr) + kobtest::pos(12, 1) + "z") << c.name;
  }
  StartedRig plain;
  plain.feedKeys({keys::AltA});
  plain.loop();
  EXPECT_EQ(plain.cue1Count(), 1);
}

// Alt-T: a mode's line; what lies beside the lines, the wheel and the right button choose nothing.
TEST(DialogClicks, TraceModes) {
  struct Case {
    int row, col;
    char mode;
  };
  const Case cases[] = {{4, 3, 'P'}, {5, 59, 'G'}, {6, 30, 'M'}, {7, 10, 'K'}};
  for (const Case& c : cases) {
    StartedRig rig;
    rig.feedKeys({keys::AltT, press(2, 10), press(6, 60), wheel(4, 5), press(5, 5, 2), press(c.row, c.col),
                  release(c.row, c.col)});
    rig.plat.feedText("1\r\r");
    rig.loop();
    EXPECT_EQ(rig.st().traceMode, c.mode) << c.row;
    EXPECT_EQ(rig.st().traceFileName, "Logo1.Buf") << c.row;
  }
  StartedRig off;
  off.trace('K');
  off.feedKeys({keys::AltT, press(8, 2)});
  off.loop();
  EXPECT_EQ(off.st().traceMode, kob::TraceMode::Off);
}

// Alt-E: an item's line clears as its letter does; the ESC line leaves.
TEST(DialogClicks, ClearMenu) {
  struct Case {
    int row;
    std::string row5;  // columns 1 to 12 of row 5 after it, the cursor at 5,10
    std::string row1;
  };
  const std::string full(12, 'x');
  const Case cases[] = {
      {3, "xxxxxxxxx   ", full},                  // R: right of the cursor
      {4, "          xx", full},                  // L: left of it
      {8, std::string(12, ' '), std::string(12, ' ')},  // S: the whole screen
      {9, full, full},                          // ESC: nothing
  };
  for (const Case& c : cases) {
    StartedRig rig;
    for (int r = 1; r <= 24; ++r) rig.ed.con.writeAt(r, 1, std::string(80, 'x'));
    rig.st().cursorRow = 5;
    rig.st().cursorCol = 10;
    rig.feedKeys({keys::AltE, press(12, 5), press(c.row, 15)});
    rig.loop();
    EXPECT_EQ(rig.rowText(5, 1, 12), c.row5) << c.row;
    EXPECT_EQ(rig.rowText(1, 1, 12), c.row1) << c.row;
  }
}

// Alt-S: any cell of a style's part of the table.
TEST(DialogClicks, LineStyles) {
  struct Case {
    int row, col, style;
  };
  const Case cases[] = {{2, 3, 1}, {4, 14, 1}, {3, 20, 2}, {2, 48, 3}, {6, 5, 4}, {7, 17, 5}, {8, 40, 6}};
  for (const Case& c : cases) {
    StartedRig rig, want;
    kob::loadGridStyle(rig.ed.gridStyles(), c.style == 1 ? 2 : 1);
    kob::loadGridStyle(want.ed.gridStyles(), c.style);
    rig.feedKeys({keys::AltS, press(5, 10), press(2, 15), press(c.row, c.col)});
    rig.loop();
    EXPECT_EQ(rig.st().gridItemsText, want.st().gridItemsText) << c.row << "," << c.col;
  }
}

// Alt-F: item 1 lists the buffers and its "press any key" takes a click; the ESC line leaves.
TEST(DialogClicks, FileMenuAndPressAnyKey) {
  StartedRig rig;
  rig.watch();
  rig.feedKeys({keys::AltF, press(16, 40), press(4, 10), release(4, 10), wheel(3, 3), press(20, 20), press(14, 8)});
  rig.plat.feedText("z");
  rig.loop();
  bool paused = false;  // the listing waited at "press any key"
  for (const auto& s : rig.seen)
    for (int r = 1; r <= 25; ++r) paused = paused || kobtest::cells(s, r).find(kob::toBig5("按任意鍵繼續")) != std::string::npos;
  EXPECT_TRUE(paused);
  EXPECT_EQ(rig.rowText(1, 1, 2), "z ");  // back in the editor, the picture as it was
  EXPECT_EQ(rig.st().cursorCol, 2);
}

// Alt-L: a click chooses a swatch, a second click on it sets it; Esc after a click leaves the
// colours as they were.
TEST(DialogClicks, ColourSwatches) {
  // The swatch of foreground f on background b stands at row 5 + b, columns 6 + 3f to 8 + 3f.
  StartedRig rig{kobtest::ColourMode{}};
  const uint8_t was = rig.st().drawingAttribute();
  rig.feedKeys({keys::AltL, press(7, 18), keys::Esc});
  rig.loop();
  EXPECT_EQ(rig.st().drawingAttribute(), was);
  rig.feedKeys({keys::AltL, press(7, 18), press(3, 3), press(7, 20)});  // 4 on 2, then set
  rig.loop();
  EXPECT_EQ(rig.st().drawingAttribute(), 0x24);
  rig.feedKeys({keys::AltL, press(12, 51), keys::Enter});  // 15 on 7, set by Enter
  rig.loop();
  EXPECT_EQ(rig.st().drawingAttribute(), 0x7F);
}

// Alt-Z: a click on a symbol, on either half of a Chinese one, puts it at the cursor.
TEST(DialogClicks, Symbols) {
  const std::string zhong = kob::toBig5("中");
  struct Case {
    int col;
    std::string want;
  };
  const Case cases[] = {{1, "A"}, {3, zhong}, {4, zhong}, {5, "C"}};
  for (const Case& c : cases) {
    StartedRig rig;
    kobtest::writeFile(rig.dir / "Special.Tab", "\r\nAB" + zhong + "C\r\n");
    rig.st().cursorRow = 10;
    rig.st().cursorCol = 1;
    rig.feedKeys({keys::AltZ, press(25, 3), wheel(2, 1), press(2, c.col)});
    rig.loop();
    EXPECT_EQ(rig.rowText(10, 1, static_cast<int>(c.want.size())), c.want) << c.col;
  }
}

// Alt-H: a click goes back to the picture; the wheel and the release that follows do nothing.
TEST(DialogClicks, HelpPage) {
  StartedRig rig;
  rig.st().cursorRow = 4;
  rig.st().cursorCol = 4;
  rig.feedKeys({keys::AltH, wheel(5, 5), press(12, 40), release(12, 40)});
  rig.plat.feedText("q");
  rig.loop();
  EXPECT_EQ(rig.rowText(4, 4, 4), "q");
  EXPECT_EQ(rig.rowText(12, 1, 80), std::string(80, ' '));
}
