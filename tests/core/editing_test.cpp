// In-place editing: typing in both modes, Backspace, Del, rows, Tab and the clear menu with
// its records.
#include <gtest/gtest.h>

#include "console/ansi_console.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ansi/trace.h"
#include "core/editing.h"
#include "core/main_loop.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kob::TextScreen;
using kobtest::pos;

namespace {

// Gives the tests direct access to the screen of a started editor. Cells set through scr() bypass
// typing and the trace, so a test can prepare a picture, feed keys, run loop() until they are used
// up, and then compare screen, trace buffer and state.
struct EditRig : kobtest::StartedRig {
  TextScreen& scr() { return ed.con.screen(); }
  // Every cell of rows 1..24 gets a character and attribute that tell it apart.
  void fillPattern() {
    // Characters run from '!' to 'z' and attributes from 0x10 to 0x16, so no pattern cell can pass
    // for a blank or for a cell cleared in the colours used below. Cell (1, 1) gets '!' + 8 = ')'
    // with attribute 0x11.
    for (int r = 1; r <= 24; ++r)
      for (int c = 1; c <= 80; ++c)
        scr().setCell(r, c, static_cast<uint8_t>('!' + (r * 7 + c) % 90), static_cast<uint8_t>(0x10 + (c % 7)));
  }
  std::pair<uint8_t, uint8_t> cell(int r, int c) const { return {ed.con.readChar(r, c), ed.con.readAttr(r, c)}; }
};

}  // namespace

TEST(TypeKey, InsertModeShiftsCellsWithTheirColoursAndLosesColumnEighty) {
  EditRig rig;
  const std::string letters = "ABCDEFG";
  // The attribute is the cell's original column number, so it shows where a shifted cell came
  // from: 'E' starts in column 5 with attribute 5 and must arrive in column 6 still carrying 5.
  for (int c = 1; c <= 7; ++c) rig.scr().setCell(3, c, static_cast<uint8_t>(letters[static_cast<size_t>(c - 1)]), static_cast<uint8_t>(c));
  rig.scr().setCell(3, 79, 'Y', 0x21);
  rig.scr().setCell(3, 80, 'Z', 0x22);
  auto& st = rig.st();
  st.fgBase = 5;
  kob::selectDrawingColours(rig.ed.prompt());  // as the status line leaves them after every key
  st.cursorRow = 3;
  st.cursorCol = 5;
  st.insertMode = 1;
  rig.plat.feedText("x");
  rig.loop();
  EXPECT_EQ(rig.rowText(3, 1, 8), "ABCDxEFG");
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(rig.ed.con.readAttr(3, c), c);
  EXPECT_EQ(rig.ed.con.readAttr(3, 5), TextScreen::attributeOf(5, 0));
  for (int c = 6; c <= 8; ++c) EXPECT_EQ(rig.ed.con.readAttr(3, c), c - 1);
  // 'Y' comes from column 79 with its colour; the 'Z' that stood here has been pushed off the row
  // and does not wrap to the next one.
  EXPECT_EQ(rig.cell(3, 80), (std::pair<uint8_t, uint8_t>{'Y', 0x21}));
  EXPECT_EQ(st.cursorCol, 6);
}

TEST(TypeKey, OverwriteAndColumnEightyTouchOnlyTheCursorCell) {
  // The last case has insert mode on, but column 80 has no cell to its right to shift, so the
  // result must equal overwriting.
  const std::pair<int16_t, int16_t> cases[] = {{0, 5}, {0, 80}, {1, 80}};  // insert mode, column
  for (auto [insert, col] : cases) {
    EditRig rig;
    rig.fillPattern();
    auto& st = rig.st();
    st.cursorRow = 7;
    st.cursorCol = col;
    st.insertMode = insert;
    std::string want = rig.screenBytes(1, 24);
    // The snapshot starts at row 1, so a screen offset indexes it directly: row 7, column 5 is 6 *
    // 160 + 8 = 968, with its attribute at 969.
    const size_t off = static_cast<size_t>(TextScreen::offsetOf(7, col));
    want[off] = 'x';
    want[off + 1] = static_cast<char>(TextScreen::attributeOf(st.drawingForeground(), st.bgColour));
    rig.plat.feedText("x");
    rig.loop();
    EXPECT_EQ(rig.screenBytes(1, 24), want) << "insert " << insert << " col " << col;
  }
}

TEST(TypeKey, CursorWrapsAtTheRowEndAndFromTheLastCellToTheFirst) {
  const std::pair<int16_t, int16_t> from[] = {{5, 80}, {24, 80}, {24, 79}};
  const std::pair<int16_t, int16_t> want[] = {{6, 1}, {1, 1}, {24, 80}};
  for (size_t i = 0; i < 3; ++i) {
    EditRig rig;
    rig.st().cursorRow = from[i].first;
    rig.st().cursorCol = from[i].second;
    rig.plat.feedText("q");
    rig.loop();
    // Reading the start cell after the wrap also shows that typing at (24, 80) did not scroll,
    // which would have carried the 'q' up to row 23.
    EXPECT_EQ(rig.ed.con.readChar(from[i].first, from[i].second), 'q');
    EXPECT_EQ(rig.st().cursorRow, want[i].first) << i;
    EXPECT_EQ(rig.st().cursorCol, want[i].second) << i;
  }
}

TEST(TypeKey, InsertModeWhileTracingRecordsOnlyTheTypedBytes) {
  EditRig rig;
  rig.fillPattern();
  rig.trace();
  auto& st = rig.st();
  st.coordMode = '0';
  st.cursorRow = 3;
  st.cursorCol = 79;
  // The reference starts on the cursor, so the first relative record needs no movement codes and
  // the buffer can be compared with the bare typed bytes.
  st.refRow = 3;
  st.refCol = 79;
  st.insertMode = 1;
  const auto rowBelow = rig.cell(4, 1);
  rig.plat.feedText("xyz");  // x at 79 pushes 79 into 80; y overwrites 80; z on the next row
  rig.loop();
  EXPECT_EQ(rig.rowText(3, 79, 80), "xy");
  EXPECT_EQ(rig.cell(4, 2), rowBelow);  // z, typed in insert mode, pushed row 4 on
  EXPECT_EQ(rig.ed.con.readChar(4, 1), 'z');
  // Already at the reference each time: the shifted cells are never part of the trace.
  EXPECT_EQ(rig.buf(), "xyz");
  // The reference has followed the typing across the row end and stands on the cursor again, so a
  // further byte would also be recorded without a movement.
  EXPECT_EQ(st.refRow, 4);
  EXPECT_EQ(st.refCol, 2);
  EXPECT_EQ(st.cursorRow, 4);
  EXPECT_EQ(st.cursorCol, 2);
}

TEST(TypeKey, NothingIsRecordedWhileTracingIsOff) {
  EditRig rig;
  rig.plat.feedText("ab");
  // No rig.trace() call comes before this, so the typed bytes must leave both the record counter
  // and the buffer untouched.
  rig.loop();
  EXPECT_EQ(rig.st().recordCount, 0);
  EXPECT_EQ(rig.buf(), "");
}

// One Backspace or Del case. Backspace at column 40 closes the gap from column 39, Del at column 5
// from column 5 itself, and Backspace at column 1 has nothing to pull back.
struct ShiftCase {
  const char* name;
  Key key;
  int16_t col;
  int16_t wantCol;
  int firstMoved;  // columns firstMoved..79 take the cell to their right; 0 when nothing moves
};

// Refused with cue 1, nothing drawn or recorded: a byte the console acts on while tracing (a
// first byte typed before it still waits for its partner), and a Big5 character begun in the
// last cell, whose partner goes with it, tracing or not. A byte that follows types as usual.
TEST(TypeKey, BytesThatCouldNotReplayWhereTheyAreDrawnAreRefused) {
  const std::string zhong = B5("中");
  struct Case {
    const char* what;
    bool tracing;
    int row, col;
    std::string typed;
    std::string row1;     // columns 1 to 3 of the cursor row's start afterwards
    std::string buffer;   // the trace buffer afterwards
    int cues;
  };
  // With Esc between the halves, the first byte waits, Esc is refused with one cue, and the second
  // byte still completes the pair, recorded once at (1, 1); 'x' follows at (1, 3). In the last
  // cell both halves are dropped for a single cue, so 'x' lands on (24, 80). The literals are
  // split after \x1b because a hex escape would otherwise take the following 5 as another digit.
  const Case cases[] = {
      {"Esc while tracing", true, 1, 1, "\x1b" "5", "5  ", pos(1, 1) + "5", 1},
      {"Esc after a first byte while tracing", true, 1, 1, std::string(1, zhong[0]) + "\x1b" + zhong[1] + "x",
       zhong + "x", pos(1, 1) + zhong + pos(1, 3) + "x", 1},
      {"Esc without tracing", false, 1, 1, "\x1b" "5", "\x1b" "5 ", "", 0},
      {"Big5 in the last cell while tracing", true, 24, 80, zhong + "x", "TOP", pos(24, 80) + "x", 1},
      {"Big5 in the last cell", false, 24, 80, zhong + "x", "TOP", "", 1},
  };
  for (const Case& c : cases) {
    EditRig rig;
    // Row 1 is what the check below reads in each case. For the row 24 cases "TOP" is a marker
    // that a scroll would carry away; the row 1 cases need blanks there instead.
    rig.ed.con.writeAt(1, 1, "TOP");
    if (c.row == 1) rig.ed.con.writeAt(1, 1, "   ");
    if (c.tracing) rig.trace('K');
    rig.st().cursorRow = static_cast<int16_t>(c.row);
    rig.st().cursorCol = static_cast<int16_t>(c.col);
    rig.plat.feedText(c.typed);
    rig.loop();
    EXPECT_EQ(rig.rowText(1, 1, 3), c.row1) << c.what;
    if (c.row == 24) {
      EXPECT_EQ(rig.ed.con.readChar(24, 80), 'x') << c.what;
    }
    EXPECT_EQ(rig.buf(), c.buffer) << c.what;
    EXPECT_EQ(rig.cue1Count(), c.cues) << c.what;
  }
}

TEST(BackspaceAndDel, ShiftTheRowLeftAndBlankColumnEighty) {
  const ShiftCase cases[] = {
      {"backspace at 2", keys::Backspace, 2, 1, 1},
      {"backspace at 40", keys::Backspace, 40, 39, 39},
      {"backspace at 80", keys::Backspace, 80, 79, 79},
      {"backspace at 1", keys::Backspace, 1, 1, 0},
      {"del at 1", keys::Del, 1, 1, 1},
      {"del at 5", keys::Del, 5, 5, 5},
      {"del at 80", keys::Del, 80, 80, 80},
  };
  for (const auto& c : cases) {
    EditRig rig;
    rig.fillPattern();
    auto& st = rig.st();
    st.fgBase = 14;
    st.bgColour = 4;  // a blank is light grey on black whatever the drawing colours
    st.cursorRow = 9;
    st.cursorCol = c.col;
    std::string want = rig.screenBytes(1, 24);
    // The guard is needed for Backspace at column 1: without it the expected row would still get a
    // blank in column 80.
    if (c.firstMoved != 0) {
      const size_t row = static_cast<size_t>(TextScreen::offsetOf(9, 1));
      // Each byte takes the one two places on, which moves character and attribute together. Going
      // upwards is safe for the copy, since the source is not yet overwritten. For column 80 the
      // start is already 158, so the loop does nothing and just the blank is set.
      for (size_t k = static_cast<size_t>(c.firstMoved - 1) * 2; k < 158; ++k) want[row + k] = want[row + k + 2];
      want[row + 158] = ' ';
      want[row + 159] = 0x07;
    }
    rig.plat.feed(c.key);
    rig.loop();
    EXPECT_EQ(rig.screenBytes(1, 24), want) << c.name;
    EXPECT_EQ(st.cursorCol, c.wantCol) << c.name;
    EXPECT_EQ(st.cursorRow, 9) << c.name;
  }
  EditRig quiet;
  // Backspace with nothing to delete is silent, unlike a refused byte, which sounds a cue.
  quiet.plat.feed(keys::Backspace);
  quiet.loop();
  EXPECT_TRUE(quiet.plat.tones.empty());
}

TEST(Rows, InsertAndDeleteMoveWholeRowsAndNeverTouchTheStatusLine) {
  using Op = void (*)(kob::Editor&);
  struct Case {
    const char* name;
    Op op;
    int16_t row;
  };
  const Case cases[] = {
      {"insert at 3", kob::insertRow, 3},
      {"insert at 1", kob::insertRow, 1},
      {"insert at 24", kob::insertRow, 24},
      {"delete at 3", kob::deleteRow, 3},
      {"delete at 24", kob::deleteRow, 24},
  };
  for (const auto& c : cases) {
    EditRig rig;
    rig.fillPattern();
    rig.scr().setCursor(25, 1);
    // The status text has to be in place before the snapshot, so that a row operation reaching row
    // 25 would show as a difference.
    rig.scr().writeText("status line", false);
    const std::string before = rig.screenBytes();
    rig.st().cursorRow = c.row;
    rig.st().cursorCol = 33;
    c.op(rig.ed);
    std::string want = before;
    const std::string blankRow = [] {
      std::string s;
      // The braces build a two-byte string, a space and its attribute. With parentheses the space
      // would be taken as a repeat count.
      for (int i = 0; i < 80; ++i) s += std::string{' ', '\x07'};
      return s;
    }();
    auto rowOf = [](const std::string& s, int r) { return s.substr(static_cast<size_t>((r - 1) * 160), 160); };
    auto setRow = [&](int r, const std::string& v) { want.replace(static_cast<size_t>((r - 1) * 160), 160, v); };
    if (c.op == kob::insertRow) {
      // Rows are read from the untouched snapshot, so the order of the loop does not matter. The
      // old row 24 drops out, and for an insert at 24 the loop is empty and that row is just
      // blanked.
      for (int r = 24; r > c.row; --r) setRow(r, rowOf(before, r - 1));
      setRow(c.row, blankRow);
    } else {
      for (int r = c.row; r < 24; ++r) setRow(r, rowOf(before, r + 1));
      setRow(24, blankRow);
    }
    EXPECT_EQ(rig.screenBytes(), want) << c.name;
    EXPECT_EQ(rig.st().cursorRow, c.row) << c.name;
    EXPECT_EQ(rig.st().cursorCol, 33) << c.name;
  }
}

TEST(TabKey, GoesToTheNextStopAtLeastTwoColumnsOnAndWrapsToColumnOne) {
  // Stops are the multiples of ten up to 80. From 8 the stop at 10 is two columns on and is taken;
  // from 9 it is one column away, so 20 is next. From 79 no stop is left and the cursor goes to
  // column 1 of the same row.
  const std::pair<int16_t, int16_t> cases[] = {{1, 10},  {8, 10},  {9, 20},  {10, 20}, {18, 20}, {19, 30},
                                               {68, 70}, {69, 80}, {78, 80}, {79, 1},  {80, 1}};
  for (auto [from, want] : cases) {
    EditRig rig;
    rig.st().cursorRow = 4;
    rig.st().cursorCol = from;
    rig.plat.feed(keys::Tab);
    rig.loop();
    EXPECT_EQ(rig.st().cursorCol, want) << from;
    EXPECT_EQ(rig.st().cursorRow, 4) << from;
  }
}

namespace {

// One menu choice made with the cursor at (row, col) and the reference at (2, 3). The records are
// compared byte for byte, and cleared decides for each cell of rows 1 to 24 whether it must be
// blank or must still hold the pattern. refRow and refCol are the reference expected afterwards.
struct ClearCase {
  const char* name;
  char key;
  bool tracing;
  char coordMode;
  int16_t row, col;
  std::string records;
  std::function<bool(int, int)> cleared;
  int16_t refRow, refCol;
};

// Both ends are included, and each row adds one record, a move to column 1 and an erase to the
// row's end. CR LF is not added here: the caller must split the range where a tenth record falls,
// as with rows 6 to 15.
std::string eraseRows(int from, int to) {
  std::string s;
  for (int r = from; r <= to; ++r) s += pos(r, 1) + "\x1b[K";
  return s;
}

}  // namespace

TEST(ClearMenu, EachFunctionClearsItsCellsAndRecordsItsCodes) {
  const std::string K = "\x1b[K";
  // In absolute mode every tenth record is followed by CR LF: "B" from row 5 makes 20 records.
  std::string bottom = eraseRows(6, 15) + "\r\n" + eraseRows(16, 24) + pos(5, 10) + K + "\r\n";
  // Relative records are movements from (2, 3). For "B relative", 2 left and 21 down reach (23,
  // 1); rows 23 and 24 are erased, then 9 right and 2 up return to (22, 10) for the last erase. "S
  // relative" counts from (1, 1), because clearing the screen homes the cursor. The erase code
  // works rightwards, so the part of a row up to the cursor is recorded as spaces: "T relative"
  // prints four from (3, 1) and ends at column 5.
  const ClearCase cases[] = {
      {"S", 's', true, '1', 5, 10, "\x1b[2J" + pos(5, 10), [](int, int) { return true; }, 1, 1},
      {"S relative from the top corner", 'S', true, '0', 5, 10, "\x1b[2J\x1b[9C\x1b[4B",
       [](int, int) { return true; }, 5, 10},
      {"W", 'w', true, '1', 5, 10, pos(5, 1) + K + pos(5, 10), [](int r, int) { return r == 5; }, 6, 1},
      {"W relative", 'W', true, '0', 5, 10, "\x1b[2D\x1b[3B" + K + "\x1b[9C",
       [](int r, int) { return r == 5; }, 5, 10},
      {"T relative", 'T', true, '0', 3, 4,
       "\x1b[2D\x1b[1A" + K + "\x1b[1B" + K + "\x1b[1B" + std::string(4, ' '),
       [](int r, int c) { return r < 3 || (r == 3 && c <= 4); }, 3, 5},
      {"B relative", 'B', true, '0', 22, 10, "\x1b[2D\x1b[21B" + K + "\x1b[1B" + K + "\x1b[9C\x1b[2A" + K,
       [](int r, int c) { return r > 22 || (r == 22 && c >= 10); }, 22, 10},
      {"L relative at column 80", 'L', true, '0', 5, 80, "\x1b[2D\x1b[3B" + std::string(80, ' '),
       [](int r, int) { return r == 5; }, 6, 1},
      {"L", 'l', true, '1', 5, 10, pos(5, 1) + std::string(10, ' '),
       [](int r, int c) { return r == 5 && c <= 10; }, 5, 11},
      {"R", 'r', true, '1', 5, 10, pos(5, 10) + K, [](int r, int c) { return r == 5 && c >= 10; }, 6, 1},
      {"R at column 1 relative", 'R', true, '0', 5, 1, "\x1b[2D\x1b[3B" + K, [](int r, int) { return r == 5; },
       5, 1},
      {"T", 't', true, '1', 5, 10, eraseRows(1, 4) + pos(5, 1) + std::string(10, ' '),
       [](int r, int c) { return r < 5 || (r == 5 && c <= 10); }, 5, 1},
      {"T on row 1", 'T', true, '1', 1, 7, pos(1, 1) + std::string(7, ' '),
       [](int r, int c) { return r == 1 && c <= 7; }, 1, 8},
      {"B", 'b', true, '1', 5, 10, bottom, [](int r, int c) { return r > 5 || (r == 5 && c >= 10); }, 24, 1},
      {"W without tracing", 'w', false, '1', 5, 10, "", [](int r, int) { return r == 5; }, 6, 1},
  };
  for (const auto& c : cases) {
    EditRig rig;
    rig.fillPattern();
    const std::string before = rig.screenBytes(1, 24);
    if (c.tracing) rig.trace();
    auto& st = rig.st();
    st.fgBase = 4;
    st.bgColour = 2;
    st.coordMode = c.coordMode;
    st.refRow = 2;
    st.refCol = 3;
    st.cursorRow = c.row;
    st.cursorCol = c.col;
    rig.plat.feed(keys::AltE);
    // The menu answer is the letter followed by CR. Both cases of the letter occur in the table
    // and must be accepted.
    rig.plat.feedText(std::string(1, c.key) + "\r");
    rig.loop();
    // Colour 4 on 2 is 0x24, an attribute the pattern does not contain, so a cell left uncleared
    // cannot match by its colour.
    const uint8_t drawing = TextScreen::attributeOf(4, 2);
    int wrong = 0;
    for (int r = 1; r <= 24; ++r) {
      for (int col = 1; col <= 80; ++col) {
        const size_t off = static_cast<size_t>(TextScreen::offsetOf(r, col));
        const auto want = c.cleared(r, col) ? std::pair<uint8_t, uint8_t>{' ', drawing}
                                            : std::pair<uint8_t, uint8_t>{static_cast<uint8_t>(before[off]),
                                                                          static_cast<uint8_t>(before[off + 1])};
        // The counter rises on a mismatch alone and limits the report to three cells per case,
        // instead of up to 1920 when a whole clear fails.
        if (rig.cell(r, col) != want && wrong++ < 3) ADD_FAILURE() << c.name << ": cell " << r << "," << col;
      }
    }
    EXPECT_EQ(rig.buf(), c.records) << c.name;
    EXPECT_EQ(st.refRow, c.refRow) << c.name;
    EXPECT_EQ(st.refCol, c.refCol) << c.name;
    // Clearing leaves the editor's cursor where it was, even where the reference has moved on, as
    // in "L", which ends with the reference at column 11 and the cursor at 10.
    EXPECT_EQ(st.cursorRow, c.row) << c.name;
    EXPECT_EQ(st.cursorCol, c.col) << c.name;
    if (c.coordMode == '0') {
      // Played from the reference it started with, the trace leaves playback's cursor on the
      // new reference, so the next relative record lands where it was typed.
      TextScreen play;
      kob::AnsiConsole ansi(play);
      play.setCursor(2, 3);
      ansi.open();
      ansi.write(rig.buf());
      // The screen cursor is the right one to compare, because it already counts a pending wrap:
      // 80 spaces on row 5 leave playback waiting after column 80, which reads as (6, 1), the
      // reference expected for "L relative at column 80".
      EXPECT_EQ(play.screenCursorRow(), c.refRow) << c.name << " replayed";
      EXPECT_EQ(play.screenCursorCol(), c.refCol) << c.name << " replayed";
    }
  }
}

TEST(ClearMenu, ShowsItsMenuAndEscOrEnterLeaveEverything) {
  // Enter without a letter must count as no choice, so it has to leave the same result as Esc.
  for (Key answer : {keys::Esc, keys::Enter}) {
    EditRig rig;
    rig.fillPattern();
    rig.trace();
    const std::string before = rig.screenBytes(1, 24);
    rig.st().refRow = 2;
    rig.st().refCol = 3;
    rig.st().fgBase = 4;
    rig.st().bgColour = 2;
    TextScreen menu;
    int waits = 0;
    rig.plat.onPresent = [&](const TextScreen& s) {
      // The menu is copied while it is showing, since it is gone from the live screen by the time
      // loop() returns.
      if (++waits == 2) menu = s;  // the first wait is the main loop's, before Alt-E
    };
    rig.plat.feed(keys::AltE);
    rig.plat.feed(answer);
    rig.loop();
    // Reads the saved menu, not the live screen. The length n is in bytes, which equals columns,
    // as a Big5 character takes two of each.
    auto text = [&](int r, int c, size_t n) {
      std::string out;
      for (int i = 0; i < static_cast<int>(n); ++i) out.push_back(static_cast<char>(menu.readChar(r, c + i)));
      return out;
    };
    EXPECT_EQ(text(1, 1, 2), B5("┌"));
    const std::pair<int, std::string> lines[] = {
        {6, B5("**各種清除功能**")},    {3, B5("Ｒ:清除游標右側")},      {3, B5("Ｌ: .. 游標左側")},
        {3, B5("Ｗ: .. 游標所在行")},     {3, B5("Ｂ: .. 游標右下半畫面")}, {3, B5("Ｔ: .. 游標右上半畫面")},
        {3, B5("Ｓ: .. 整個畫面")},       {3, B5("ESC:返回前畫面")},        {3, B5("選擇:-=> ") + "[ ]"}};
    const uint8_t drawing = TextScreen::attributeOf(4, 2);
    // Entry r - 2 belongs to row r, since row 1 is the top of the frame; the table must keep one
    // entry for each of rows 2 to 10.
    for (int r = 2; r <= 10; ++r) {
      const auto& [col, want] = lines[r - 2];
      EXPECT_EQ(text(r, col, want.size()), want) << "row " << r;
      for (int c = col; c < col + static_cast<int>(want.size()); ++c)
        EXPECT_EQ(menu.readAttr(r, c), drawing) << "row " << r << " column " << c;
      EXPECT_EQ(menu.readAttr(r, 1), drawing) << "the frame, row " << r;
      EXPECT_EQ(menu.readAttr(r, 27), 0x02) << "the cleared column beside the frame, row " << r;
    }
    // Row 12 lies below the menu and still shows the pattern, so opening the menu has not wiped
    // the whole picture.
    EXPECT_EQ(menu.readChar(12, 1), before[static_cast<size_t>(TextScreen::offsetOf(12, 1))]);
    // Leaving restores characters and colours under the menu exactly, and the checks after it show
    // that nothing was recorded and the reference did not move.
    EXPECT_EQ(rig.screenBytes(1, 24), before);
    EXPECT_EQ(rig.buf(), "");
    EXPECT_EQ(rig.st().refRow, 2);
    EXPECT_EQ(rig.st().refCol, 3);
  }
}
