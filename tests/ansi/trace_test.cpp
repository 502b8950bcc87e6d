// The trace recorder: records and line breaks, typed Big5 pairs, PgDn in P and O, move steps,
// Alt-W, the TraceMode dialog, closing and reopening, and failing writes.
#include <gtest/gtest.h>
#include <strings.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ansi/builders.h"
#include "ansi/trace.h"
#include "ansi/trace_dialogs.h"
#include "console/popups.h"
#include "core/main_loop.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kobtest::pos;
using kobtest::readFile;
using kobtest::writeFile;

namespace {

// The reference is passed on from B5, so the string has to outlive this call.
const std::string& zhong() { return B5("中"); }  // A4 A4

using TraceRig = kobtest::StartedRig;

// Searches the raw bytes of one whole row, so a message is found whatever column its pop-up starts
// in.
bool rowHolds(const kob::TextScreen& s, int r, const std::string& text) {
  return kobtest::cells(s, r).find(text) != std::string::npos;
}

}  // namespace

// One record appended to a counter at start: count is the counter afterwards, and lineBreak tells
// whether CR LF must follow the record's text.
struct BreakCase {
  int16_t start;
  char coordMode;
  int16_t count;
  bool lineBreak;
};

// The counter is raised first and then tested for a multiple of ten, so 9 becomes 10 and breaks
// while 8 becomes 9 and does not. Negative counts follow the same rule: -11 becomes -10 and
// breaks, and so does -1 on reaching 0. The counter is 16 bits wide and wraps, 32767 going to
// -32768, which is no multiple of ten. Relative mode counts the record but leaves the line whole.
TEST(AppendRecord, LineBreakAfterEveryTenthRecordOnlyInAbsoluteMode) {
  const BreakCase cases[] = {
      {8, '1', 9, false},          {9, '1', 10, true},         {19, '1', 20, true},
      {9, '0', 10, false},         {-11, '1', -10, true},      {-1, '1', 0, true},
      {32767, '1', -32768, false}, {32759, '1', 32760, true},  {-32768, '1', -32767, false},
  };
  for (const auto& c : cases) {
    TraceRig rig;
    rig.trace('K');
    rig.st().recordCount = c.start;
    rig.st().coordMode = c.coordMode;
    // code() writes its text as it stands, without a position in front even in absolute mode, so
    // the buffer holds just "xy" and the possible line break.
    rig.ed.trace.code("xy");
    EXPECT_EQ(rig.st().recordCount, c.count) << c.start;
    EXPECT_EQ(rig.buf(), c.lineBreak ? "xy\r\n" : "xy") << c.start << " " << c.coordMode;
  }
}

// Choosing another buffer does not restart the count. The letters a to g are records 1 to 7 in
// buffer 1, so h, i and j are 8 to 10 and the line breaks after j, the third record of buffer 2. k
// is 11; Alt-W then sets the count to 6, l to o run from 7 to 10 with the next break after o, and
// p leaves the count at 11.
TEST(AppendRecord, CountRunsOnAcrossTraceFilesAndAltWRestartsItAtSix) {
  TraceRig rig;
  bool sawMessage = false;
  rig.plat.onPresent = [&](const kob::TextScreen& s) {
    sawMessage = sawMessage || rowHolds(s, 10, B5("目前座標記入暫存區裡"));
  };
  // The answers in order: mode letter and Enter, buffer digit and Enter, then a bare Enter that
  // accepts the Y already in the field and empties the buffer.
  rig.feedKeys({keys::AltT, Key::byte('k'), keys::Enter, Key::byte('1'), keys::Enter, keys::Enter});
  rig.plat.feedText("abcdefg");
  rig.feedKeys({keys::AltT, Key::byte('K'), keys::Enter, Key::byte('2'), keys::Enter, keys::Enter});
  rig.plat.feedText("hijk");
  rig.plat.feed(keys::AltW);  // record 6
  rig.plat.feedText("lmnop");
  rig.loop();

  EXPECT_EQ(rig.buf('1'), pos(1, 1) + "a" + pos(1, 2) + "b" + pos(1, 3) + "c" + pos(1, 4) + "d" +
                              pos(1, 5) + "e" + pos(1, 6) + "f" + pos(1, 7) + "g");
  // The position (1,12) stands twice: once alone as the Alt-W record, and once more in front of
  // the l typed there, because an absolute record carries its own position even when the cursor
  // has not moved.
  EXPECT_EQ(rig.buf('2'), pos(1, 8) + "h" + pos(1, 9) + "i" + pos(1, 10) + "j\r\n" + pos(1, 11) + "k" +
                              pos(1, 12) + pos(1, 12) + "l" + pos(1, 13) + "m" + pos(1, 14) + "n" +
                              pos(1, 15) + "o\r\n" + pos(1, 16) + "p");
  EXPECT_EQ(rig.st().recordCount, 11);
  EXPECT_TRUE(sawMessage);
  // The pause belongs to the Alt-W message; typing and the dialog add none, so one entry proves
  // the message came up once.
  EXPECT_EQ(rig.plat.pauses, std::vector<int>{700});
}

// Alt-W writes an absolute position whatever the coordinate mode, and the relative reference has
// to follow it. If refRow and refCol stayed at (2,3), the next relative record would count its
// moves from a place playback has already left. With tracing off the call neither counts, pauses
// nor draws.
TEST(MarkPosition, AbsoluteCodeEvenInRelativeModeAndNothingWhenOff) {
  {
    TraceRig rig;
    rig.trace('P');
    auto& st = rig.st();
    st.coordMode = '0';
    st.refRow = 2;
    st.refCol = 3;
    st.cursorRow = 5;
    st.cursorCol = 12;
    st.recordCount = 9;  // would break the line next in absolute mode; Alt-W sets it to 6
    const std::string before = rig.pictureBytes();
    kob::markPosition(rig.ed.recorder());
    EXPECT_EQ(rig.buf(), pos(5, 12));
    EXPECT_EQ(st.recordCount, 6);
    EXPECT_EQ(st.coordMode, '0');
    EXPECT_EQ(st.refRow, 5);  // playback's cursor stands at the recorded position
    EXPECT_EQ(st.refCol, 12);
    // The message covers part of the picture for a moment, so equal bytes here mean that what lay
    // under it was put back.
    EXPECT_EQ(rig.pictureBytes(), before);
    EXPECT_EQ(rig.ed.con.screenCursorRow(), 5);
    EXPECT_EQ(rig.ed.con.screenCursorCol(), 12);
  }
  {
    TraceRig rig;
    rig.st().recordCount = 3;
    const std::string before = rig.pictureBytes();
    kob::markPosition(rig.ed.recorder());
    EXPECT_EQ(rig.st().recordCount, 3);
    EXPECT_TRUE(rig.plat.pauses.empty());
    EXPECT_EQ(rig.pictureBytes(), before);
  }
}

// One run of typing with tracing in mode K: the cursor, reference and insert mode before it, then
// the buffer text and the reference expected after it. In the absolute cases the starting
// reference of 0,0 plays no part in the code written.
struct TypedCase {
  const char* name;
  char coordMode;
  int16_t row, col, refRow, refCol, insertMode;
  std::string typed;
  std::string want;
  int16_t wantRefRow, wantRefCol;
};

// A lead byte is kept back and recorded with the byte after it, under the position of the first.
// In the first case A fills column 1 and the pair columns 2 and 3, so the reference ends at column
// 4. A pair begun at (5,80) ends at (6,1) and leaves the reference at (6,2). In relative mode,
// going from (1,1) to (3,5) gives four columns right, then two rows down, then the character.
TEST(RecordTypedByte, PairsBig5BytesAndPositionsAtTheFirst) {
  const TypedCase cases[] = {
      {"absolute pair", '1', 1, 1, 0, 0, 0, "A" + zhong(), pos(1, 1) + "A" + pos(1, 2) + zhong(), 1, 4},
      {"lead byte waits for ascii", '1', 3, 5, 0, 0, 0, "\xA4x", pos(3, 5) + "\xA4x", 3, 7},
      {"pair across the row end", '1', 5, 80, 0, 0, 0, zhong(), pos(5, 80) + zhong(), 6, 2},
      {"relative from the reference", '0', 1, 1, 1, 1, 0, "AB" + zhong(), "AB" + zhong(), 1, 5},
      {"relative column then row", '0', 3, 5, 1, 1, 0, "x", "\x1b[4C\x1b[2Bx", 3, 6},
      {"insert mode records only the typed byte", '1', 1, 1, 0, 0, 1, "a", pos(1, 1) + "a", 1, 2},
  };
  for (const auto& c : cases) {
    TraceRig rig;
    rig.trace('K');
    // Gives insert mode something to push aside in row 1. Those shifted cells change on the screen
    // but must not appear in the buffer.
    rig.ed.con.writeAt(1, 1, "XYZ");
    auto& st = rig.st();
    st.coordMode = c.coordMode;
    st.cursorRow = c.row;
    st.cursorCol = c.col;
    st.refRow = c.refRow;
    st.refCol = c.refCol;
    st.insertMode = c.insertMode;
    rig.plat.feedText(c.typed);
    rig.loop();
    EXPECT_EQ(rig.buf(), c.want) << c.name;
    EXPECT_EQ(st.refRow, c.wantRefRow) << c.name;
    EXPECT_EQ(st.refCol, c.wantRefCol) << c.name;
    // Text left pending would be joined to a later record, so each case has to end with nothing
    // held back.
    EXPECT_TRUE(st.pendingText.empty()) << c.name;
  }
}

// The screen and the trace part ways for a moment here: the byte is drawn at once but stays in
// pendingText, uncounted and unwritten, until the byte after it shows what belongs together.
TEST(RecordTypedByte, LoneLeadByteIsHeldUntilTheNextByte) {
  TraceRig rig;
  rig.trace('M');
  rig.plat.feedText("\xB1");
  rig.loop();
  EXPECT_EQ(rig.buf(), "");
  EXPECT_EQ(rig.st().pendingText, "\xB1");
  EXPECT_EQ(rig.st().recordCount, 0);
  EXPECT_EQ(rig.ed.con.readChar(1, 1), 0xB1);  // on the screen at once
}

// PgDn in mode P records what already stands under the cursor, repaints it in the drawing colours
// and leaves the cursor where it was. Only the reference moves on, past the recorded bytes: a pair
// at column 10 puts it at 12, and a single byte in column 80 puts it at the start of row 5.
TEST(PageDownTrace, ModePCapturesTheCellInTheDrawingColours) {
  struct Case {
    int16_t col;
    std::string cell, want;
    int16_t refRow, refCol;
  };
  const Case cases[] = {
      {80, "\xA4", pos(4, 80) + "\xA4", 5, 1},        // a lead byte in column 80 alone
      {10, zhong(), pos(4, 10) + zhong(), 4, 12},      // a pair
      {30, "q", pos(4, 30) + "q", 4, 31},
  };
  for (const auto& c : cases) {
    TraceRig rig;
    rig.trace('P');
    // The cell is first drawn in colours other than the drawing colours; otherwise the attribute
    // check below would pass even if PgDn repainted nothing.
    rig.ed.con.setColours(7, 0);
    rig.ed.con.writeAt(4, c.col, c.cell);
    auto& st = rig.st();
    st.fgBase = 6;
    st.fgFlags = 8;
    st.bgColour = 1;
    st.cursorRow = 4;
    st.cursorCol = c.col;
    rig.plat.feed(keys::PgDn);
    rig.loop();
    EXPECT_EQ(rig.buf(), c.want);
    // The foreground 14 is fgBase 6 together with fgFlags 8; the background is bgColour 1.
    EXPECT_EQ(rig.ed.con.readAttr(4, c.col), kob::TextScreen::attributeOf(14, 1));
    EXPECT_EQ(rig.ed.con.readChar(4, c.col), static_cast<uint8_t>(c.cell[0]));
    EXPECT_EQ(st.refRow, c.refRow);
    EXPECT_EQ(st.refCol, c.refCol);
    EXPECT_EQ(st.cursorRow, 4);
    EXPECT_EQ(st.cursorCol, c.col);
  }
}

// A limit of one makes each stamp reach the limit as it is drawn, so the blanks follow in the same
// key press and the trail stays empty. In relative mode the stamp leaves the reference at column
// 7, which is why two columns back to 5 come before the blanks; writing those brings it to 7
// again.
TEST(PageDownTrace, ModeOWithLimitOneErasesEveryStampAtOnce) {
  for (char coord : {'1', '0'}) {
    TraceRig rig;
    rig.trace('O');
    auto& st = rig.st();
    st.objectText = "@@";
    st.objectLimit = 1;
    st.coordMode = coord;
    st.cursorRow = 2;
    st.cursorCol = 5;
    st.refRow = 2;
    st.refCol = 5;
    rig.plat.feed(keys::PgDn);
    rig.loop();
    if (coord == '1')
      EXPECT_EQ(rig.buf(), pos(2, 5) + "@@" + pos(2, 5) + "  ");
    else
      EXPECT_EQ(rig.buf(), "@@\x1b[2D  ");
    EXPECT_EQ(rig.rowText(2, 5, 6), "  ");
    EXPECT_EQ(st.cursorCol, 7);
    EXPECT_EQ(st.refRow, 2);
    EXPECT_EQ(st.refCol, 7);
    EXPECT_EQ(st.objectCount, 0);
  }
}

// The stamp that brings the count up to the limit also erases the oldest one, so at most limit
// minus one stay visible. With limit 3 the stamps fall on columns 1, 3, 5 and 7; the third removes
// the one at 1 and the fourth the one at 3.
TEST(PageDownTrace, ModeOWithLimitThreeKeepsTwoStamps) {
  TraceRig rig;
  rig.trace('O');
  auto& st = rig.st();
  st.objectText = "@@";
  st.objectLimit = 3;
  st.cursorRow = 2;
  st.cursorCol = 1;
  for (int i = 0; i < 4; ++i) rig.plat.feed(keys::PgDn);
  rig.loop();
  EXPECT_EQ(rig.buf(), pos(2, 1) + "@@" + pos(2, 3) + "@@" + pos(2, 5) + "@@" + pos(2, 1) + "  " +
                           pos(2, 7) + "@@" + pos(2, 3) + "  ");
  EXPECT_EQ(rig.rowText(2, 1, 10), "    @@@@  ");
  EXPECT_EQ(st.objectCount, 2);
  // The trail counts from 1 with the oldest stamp first, so after each erasure the remaining
  // entries have moved down by one.
  EXPECT_EQ(st.objectTrail[1], (kob::TrailCell{2, 5}));
  EXPECT_EQ(st.objectTrail[2], (kob::TrailCell{2, 7}));
  EXPECT_EQ(st.cursorCol, 9);
  EXPECT_EQ(st.refCol, 5);  // behind the last erased stamp
}

TEST(PageDownTrace, ModeOWithLimit200UsesTheWholeTrail) {
  TraceRig rig;
  rig.trace('O');
  auto& st = rig.st();
  st.objectText = "#";
  st.objectLimit = 200;
  st.cursorRow = 1;
  st.cursorCol = 1;
  for (int i = 0; i < 202; ++i) rig.plat.feed(keys::PgDn);
  rig.loop();
  // Stamps go left to right from (1,1); the 200th erases the first, the next two the second
  // and the third.
  auto cell = [](int n) { return kob::TrailCell{static_cast<int16_t>(1 + (n - 1) / 80), static_cast<int16_t>(1 + (n - 1) % 80)}; };
  // The expected buffer is built by the same rules as the recording: stamps and erasures both
  // count as records, so 202 stamps and 3 erasures give 205 records and 20 line breaks.
  std::string want;
  int records = 0;
  auto add = [&](kob::TrailCell at, const char* text) {
    want += pos(at.row, at.col) + text;
    if (++records % 10 == 0) want += "\r\n";
  };
  for (int n = 1; n <= 202; ++n) {
    add(cell(n), "#");
    if (n >= 200) add(cell(n - 199), " ");
  }
  EXPECT_EQ(rig.buf(), want);
  EXPECT_EQ(st.objectCount, 199);
  // Stamps 1 to 3 are gone, so the 199 entries run from stamp 4 to stamp 202. The last one stands
  // at row 1 + 201 / 80 = 3, column 1 + 201 % 80 = 42, which leaves the cursor at column 43.
  EXPECT_EQ(st.objectTrail[1], cell(4));
  EXPECT_EQ(st.objectTrail[199], cell(202));
  EXPECT_EQ(rig.rowText(1, 1, 5), "   ##");
  EXPECT_EQ(rig.rowText(3, 40, 43), "### ");
  EXPECT_EQ(st.cursorRow, 3);
  EXPECT_EQ(st.cursorCol, 43);
}

// An object that runs past column 80 wraps like any written text; the cursor and the reference
// stay on the screen and the erase record covers the same number of cells.
TEST(PageDownTrace, ModeOObjectPastTheLastColumnWraps) {
  TraceRig rig;
  rig.trace('O');
  auto& st = rig.st();
  st.objectText = std::string(40, 'x');
  st.objectLimit = 2;
  st.cursorRow = 22;
  st.cursorCol = 70;
  rig.feedKeys({keys::PgDn, keys::PgDn});
  rig.loop();
  EXPECT_EQ(rig.buf(), pos(22, 70) + std::string(40, 'x') + pos(23, 30) + std::string(40, 'x') + pos(22, 70) +
                           std::string(40, ' '));
  // The first stamp covered columns 70 to 80 of row 22, 11 cells, and the remaining 29 of its 40
  // in row 23. The erasure must blank both parts and stop at column 29, since the second stamp
  // begins at column 30.
  EXPECT_EQ(rig.rowText(22, 70, 80), std::string(11, ' '));
  EXPECT_EQ(rig.rowText(23, 1, 29), std::string(29, ' '));
  EXPECT_EQ(rig.rowText(23, 30, 69), std::string(40, 'x'));
  EXPECT_EQ(st.cursorRow, 23);
  EXPECT_EQ(st.cursorCol, 70);
  // The erasure was the last record, so the reference stands behind its 40 blanks at (23,30),
  // while the cursor stands behind the second stamp at column 70.
  EXPECT_EQ(st.refRow, 23);
  EXPECT_EQ(st.refCol, 30);
  EXPECT_EQ(st.objectCount, 1);
}

// PgDn has a recording task only in modes P and O. In the others, and with tracing off, it must
// leave the count, the buffer and the picture alone.
TEST(PageDownTrace, OtherModesSoundCueOneAndRecordNothing) {
  for (char mode : {'N', 'K', 'M', 'G'}) {
    TraceRig rig;
    if (mode != 'N') rig.trace(mode);
    rig.plat.tones.clear();
    const std::string before = rig.pictureBytes();
    rig.plat.feed(keys::PgDn);
    rig.loop();
    EXPECT_EQ(rig.cue1Count(), 1) << mode;
    EXPECT_EQ(rig.st().recordCount, 0) << mode;
    EXPECT_EQ(rig.buf(), "") << mode;
    // A row takes 160 bytes, two for each of its 80 cells, so this compares rows 1 to 23 and
    // leaves out row 24.
    EXPECT_EQ(rig.pictureBytes().substr(0, 23 * 160), before.substr(0, 23 * 160)) << mode;
  }
}

// A step records the cell the cursor is leaving, before it moves. Sideways steps take a single
// byte, even half of a pair, because the cursor passes through the pair column by column; up and
// down steps leave the column at once and take the pair whole.
TEST(RecordMoveStep, ArrowsRecordTheCellUpDownAndTheFirstByteSideways) {
  TraceRig rig;
  rig.trace('M');
  rig.ed.con.writeAt(5, 10, zhong());
  rig.ed.con.writeAt(4, 10, "Q");
  auto& st = rig.st();
  st.fgBase = 3;
  st.cursorRow = 5;
  st.cursorCol = 10;
  rig.feedKeys({keys::Right, keys::Left, keys::Left, keys::Right, keys::Up, keys::Down});
  rig.loop();
  // Right at (5,10) and Left at (5,11): one byte each; Left at (5,10) lands at (5,9), Right
  // back; Up at (5,10) takes the pair; Down at (4,10) the Q.
  EXPECT_EQ(rig.buf(), pos(5, 10) + "\xA4" + pos(5, 11) + "\xA4" + pos(5, 10) + "\xA4" + pos(5, 9) +
                           " " + pos(5, 10) + zhong() + pos(4, 10) + "Q");
  EXPECT_EQ(st.cursorRow, 5);
  EXPECT_EQ(st.cursorCol, 10);
  // The last record is the Q at (4,10), so the reference stays right of it although the cursor has
  // already gone down to row 5.
  EXPECT_EQ(st.refRow, 4);
  EXPECT_EQ(st.refCol, 11);
  // Recorded cells are also repainted in the drawing colours, foreground 3 here, the blank at
  // (5,9) included.
  EXPECT_EQ(rig.ed.con.readAttr(4, 10), kob::TextScreen::attributeOf(3, 0));
  EXPECT_EQ(rig.ed.con.readAttr(5, 9), kob::TextScreen::attributeOf(3, 0));
}

TEST(RecordMoveStep, RelativeStepsMoveFromTheLastWrittenCell) {
  TraceRig rig;
  rig.trace('M');
  auto& st = rig.st();
  st.coordMode = '0';
  st.cursorRow = 3;
  st.cursorCol = 3;
  st.refRow = 3;
  st.refCol = 3;
  rig.feedKeys({keys::Right, keys::Down, keys::Left});
  rig.loop();
  // After each step the reference stands right of the written cell.
  EXPECT_EQ(rig.buf(), std::string(" ") + " " + "\x1b[1D\x1b[1B ");
}

// A paste in trace mode M: every character typed and recorded whole, none dropped.
TEST(RecordTypedByte, PasteWhileTracingMovesRecordsEveryCharacterWhole) {
  TraceRig rig;
  rig.trace('M');
  const std::string text = B5("台灣") + "BBS" + B5("藝術");
  std::vector<Key> ks;
  // Each byte becomes a key of its own, so a Big5 character arrives as two keys and has to be
  // joined again by the recorder.
  for (char ch : text) ks.push_back(Key::byte(static_cast<uint8_t>(ch)));
  rig.plat.feedTogether(ks);
  rig.loop();
  EXPECT_EQ(rig.rowText(1, 1, 11), text);
  // Seven characters make seven records, one position for each pair and not for each byte; with
  // fewer than ten records there is no line break.
  EXPECT_EQ(rig.buf(), pos(1, 1) + B5("台") + pos(1, 3) + B5("灣") + pos(1, 5) + "B" + pos(1, 6) + "B" +
                           pos(1, 7) + "S" + pos(1, 8) + B5("藝") + pos(1, 10) + B5("術"));
}

TEST(TraceModeDialog, ShowsItsMenuAndRestoresThePicture) {
  TraceRig rig;
  rig.ed.con.writeAt(3, 3, "picture under the menu");
  const std::string before = rig.pictureBytes();
  // The second wait is the mode question (the first is the main loop's, before Alt-T).
  kob::TextScreen menu;
  int waits = 0;
  // Presents are counted because the first one shows the plain picture; the copy is taken at the
  // second, while the dialog still waits for the mode. Afterwards the picture is restored and the
  // menu could no longer be read.
  rig.plat.onPresent = [&](const kob::TextScreen& s) {
    if (++waits == 2) menu = s;
  };
  rig.feedKeys({keys::AltT, keys::Esc});
  rig.loop();
  ASSERT_GE(waits, 2);
  auto rowAt = [&](int r, int c, size_t n) {
    std::string out;
    for (int i = 0; i < static_cast<int>(n); ++i) out.push_back(static_cast<char>(menu.readChar(r, c + i)));
    return out;
  };
  EXPECT_EQ(rowAt(2, 20, B5("ANSI 畫面資料追縱").size()), B5("ANSI 畫面資料追縱"));
  EXPECT_EQ(rowAt(7, 3, B5("Ｋ－輸入, 輸入什麼就存什麼").size()), B5("Ｋ－輸入, 輸入什麼就存什麼"));
  const std::string& prompt = B5("選擇:--=>");
  EXPECT_EQ(rowAt(9, 3, prompt.size() + 3), prompt + "[ ]");
  EXPECT_EQ(rig.pictureBytes(), before);
  EXPECT_EQ(rig.st().traceMode, 'N');
}

// Where each text of the dialog stands, in which colours, for every mode: the menu, the extra
// questions of O and G, and the buffer question with the second question over the first.
TEST(TraceModeDialog, EveryModeAsksAtItsOwnRows) {
  // One mode letter with the answers it needs before the buffer question. bufferRow is 10 unless
  // mode O has first used rows 10 and 11 for its object and count, which moves the question to row
  // 12.
  struct Case {
    char mode;
    std::vector<Key> extra;  // answers before the buffer question
    int bufferRow;
    std::vector<std::pair<int, std::string>> shown;  // rows (from column 3) up with the question
  };
  const std::string grid = TraceRig().st().gridItemsText;  // the current GridStyle's characters
  // The brackets enclose the full field width, 40 cells for the object and 3 for the count, so the
  // typed answers are padded with blanks.
  const std::string objectField = B5("動畫物件:") + "[ab" + std::string(38, ' ') + "]";
  const std::string countField = B5("畫幾次後消失(1-200) ") + "[7  ]";
  const Case cases[] = {
      {'p', {}, 10, {}},
      {'k', {}, 10, {}},
      {'m', {}, 10, {}},
      {'g', {}, 10, {{11, B5("目前格線型式如下; 按 ALT-S 可選擇其它種類..")}, {12, grid}}},
      {'o', {Key::byte('a'), Key::byte('b'), keys::Enter, Key::byte('7'), keys::Enter}, 12,
       {{10, objectField}, {11, countField}}},
  };
  const std::vector<std::string> menu = {
      B5("Ｏ－物件, 按[PgDn]鍵顯示物件並存入暫存區"), B5("Ｐ－按[PgDn]鍵, 將游標所在資料存入暫存區"),
      B5("Ｇ－格線, 用游標移動鍵畫格線並存入暫存區"), B5("Ｍ－移動, 將游標鍵所經畫面位置一一存入暫存區"),
      B5("Ｋ－輸入, 輸入什麼就存什麼"),             B5("Ｎ－取消追縱功能")};
  const std::string bufferQuestion = B5("動畫資料暫存區(1-9):") + "[ ]";
  const std::string emptyQuestion = B5("清除原暫存資料?(y/n) ") + "[Y]";
  // Reading stops at column 80, so a text that would run past the edge comes back short and cannot
  // match.
  auto at = [](const kob::TextScreen& s, int r, int c, size_t n) {
    std::string out;
    for (int i = 0; i < static_cast<int>(n) && c + i <= 80; ++i) out.push_back(static_cast<char>(s.readChar(r, c + i)));
    return out;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    TraceRig rig;
    rig.st().fgBase = 6;  // drawing colours apart from the questions' green
    rig.st().fgFlags = 8;
    const std::string before = rig.pictureBytes();
    kob::TextScreen firstQuestion, secondQuestion;
    bool sawFirst = false, sawSecond = false;
    // Both questions use the same row one after the other, so each is copied the first time its
    // exact text appears. The empty brackets in the first text mean that the copy is taken before
    // the digit is typed.
    rig.plat.onPresent = [&](const kob::TextScreen& s) {
      if (!sawFirst && at(s, k.bufferRow, 3, bufferQuestion.size()) == bufferQuestion) {
        firstQuestion = s;
        sawFirst = true;
      }
      if (!sawSecond && at(s, k.bufferRow, 3, emptyQuestion.size()) == emptyQuestion) {
        secondQuestion = s;
        sawSecond = true;
      }
    };
    rig.feedKeys({keys::AltT, Key::byte(static_cast<uint8_t>(k.mode)), keys::Enter});
    rig.feedKeys(k.extra);
    rig.feedKeys({Key::byte('2'), keys::Enter, keys::Enter});
    rig.loop();
    ASSERT_TRUE(sawFirst);
    ASSERT_TRUE(sawSecond);

    const kob::TextScreen& s = firstQuestion;
    const uint8_t drawing = kob::TextScreen::attributeOf(14, 0), green = kob::TextScreen::attributeOf(2, 0);
    EXPECT_EQ(at(s, 1, 1, 2), B5("┌"));
    EXPECT_EQ(at(s, 1, 57, 2), B5("┐"));  // 60 narrowed to the two-cell grid: corner in 57-58
    EXPECT_EQ(at(s, 13, 57, 2), B5("┘"));
    EXPECT_EQ(s.readAttr(1, 1), drawing);
    EXPECT_EQ(at(s, 2, 20, B5("ANSI 畫面資料追縱").size()), B5("ANSI 畫面資料追縱"));
    EXPECT_EQ(s.readAttr(2, 20), drawing);
    for (size_t i = 0; i < menu.size(); ++i) EXPECT_EQ(at(s, static_cast<int>(i) + 3, 3, menu[i].size()), menu[i]) << i;
    // The field shows the letter as it was typed, in lower case; only the stored traceMode is
    // turned into a capital, as checked further down.
    const std::string choice = B5("選擇:--=>") + "[" + static_cast<char>(k.mode) + "]";
    EXPECT_EQ(at(s, 9, 3, choice.size()), choice);
    for (const auto& [row, text] : k.shown) {
      EXPECT_EQ(at(s, row, 3, text.size()), text) << row;
      EXPECT_EQ(s.readAttr(row, 3), drawing) << row;
    }
    EXPECT_EQ(s.readAttr(k.bufferRow, 3), green);
    // The second question is written over the first, from the same cell.
    EXPECT_EQ(secondQuestion.readAttr(k.bufferRow, 3), green);

    EXPECT_EQ(rig.pictureBytes(), before);
    EXPECT_EQ(rig.st().traceMode, kob::upperCase(std::string(1, k.mode))[0]);
    EXPECT_EQ(rig.st().traceBufferNo, 2);
    // The questions are written in green, so the dialog has to set the drawing colours again or
    // the next typed text would come out green.
    EXPECT_EQ(rig.ed.con.screen().currentAttr(), drawing);
  }
}

// Only n or N keeps the old contents. Enter and Esc both leave the Y that stands in the field, so
// either of them empties the buffer.
TEST(TraceModeDialog, EmptiesOrAppendsToTheChosenBuffer) {
  struct Case {
    std::vector<Key> answer;
    bool emptied;
  };
  const Case cases[] = {
      {{keys::Enter}, true},
      {{Key::byte('y'), keys::Enter}, true},
      {{keys::Esc}, true},  // Esc keeps the initial Y
      {{Key::byte('n'), keys::Enter}, false},
      {{Key::byte('N'), keys::Enter}, false},
  };
  for (const auto& c : cases) {
    TraceRig rig;
    writeFile(rig.ed.platform.resolveName("Logo3.Buf"), "old");
    const std::string before = rig.pictureBytes();
    rig.feedKeys({keys::AltT, Key::byte('k'), keys::Enter, Key::byte('3'), keys::Enter});
    rig.feedKeys(c.answer);
    rig.loop();
    EXPECT_EQ(rig.pictureBytes(), before);
    EXPECT_EQ(rig.st().traceMode, 'K');
    EXPECT_EQ(rig.st().traceBufferNo, 3);
    EXPECT_EQ(rig.st().traceFileName, "Logo3.Buf");
    // Typed in a second run, after the dialog has closed, so that the buffer shows whether the new
    // record follows the old text or replaces it.
    rig.plat.feedText("z");
    rig.loop();
    EXPECT_EQ(rig.buf('3'), (c.emptied ? "" : "old") + pos(1, 1) + "z") << c.emptied;
  }
}

TEST(TraceModeDialog, AsksForTheBufferAgainUntilADigitIsGiven) {
  TraceRig rig;
  int bufferQuestions = 0;
  rig.plat.onPresent = [&](const kob::TextScreen& s) {
    std::string row;
    for (int c = 3; c <= 80; ++c) row.push_back(static_cast<char>(s.readChar(10, c)));
    // A match at position 0 means the row starts with the question and its field is still empty,
    // so presents made after a digit is typed are not counted.
    if (row.rfind(B5("動畫資料暫存區(1-9):") + "[ ]", 0) == 0) ++bufferQuestions;
  };
  // Esc and Enter each give no digit and bring the question back; the x is refused inside the
  // third question, which then takes the 2. The last Enter accepts the Y.
  rig.feedKeys({keys::AltT, Key::byte('m'), keys::Enter, keys::Esc, keys::Enter, Key::byte('x'),
                Key::byte('2'), keys::Enter, keys::Enter});
  rig.loop();
  EXPECT_EQ(rig.st().traceMode, 'M');
  EXPECT_EQ(rig.st().traceBufferNo, 2);
  EXPECT_TRUE(rig.ed.trace.file().isOpen());
  // At least three and not exactly three, because one waiting question may be presented more than
  // once.
  EXPECT_GE(bufferQuestions, 3);  // asked three times (x is refused within the third)
}

// Without a digit the function returns false with the file closed, but name and number stay at
// buffer 6. The name is what reopen() needs to open the file later.
TEST(ChooseTraceBuffer, NoDigitClosesTheTraceFileAndKeepsItsName) {
  for (Key k : {keys::Esc, keys::Enter}) {
    TraceRig rig;
    rig.trace('K', '6');
    rig.plat.feed(k);
    rig.ed.con.setCursor(10, 3);
    EXPECT_FALSE(kob::chooseTraceBuffer(rig.ed.recorder()));
    EXPECT_FALSE(rig.ed.trace.file().isOpen());
    EXPECT_EQ(rig.st().traceFileName, "Logo6.Buf");
    EXPECT_EQ(rig.st().traceBufferNo, 6);
  }
}

// The object must not be empty, though blanks inside it are allowed, and the count must lie
// between 1 and 200. Each refusal sounds cue 1 and asks again: two empty objects, then 0, 201 and
// a blank count, five in all.
TEST(TraceModeDialog, ObjectAndCountAreAskedAgainUntilValid) {
  TraceRig rig;
  rig.feedKeys({keys::AltT, Key::byte('o'), keys::Enter});
  rig.plat.feed(keys::Enter);  // empty object: cue 1
  rig.plat.feed(keys::Esc);    // empty again: cue 1
  rig.plat.feedText("a b");
  rig.plat.feed(keys::Enter);
  rig.plat.feedText("0");
  rig.plat.feed(keys::Enter);  // cue 1
  rig.plat.feedText("201");
  rig.plat.feed(keys::Enter);  // cue 1
  rig.plat.feed(keys::Enter);  // blank: cue 1
  rig.plat.feedText("3");
  rig.plat.feed(keys::Enter);
  rig.feedKeys({Key::byte('5'), keys::Enter, keys::Enter});
  // The keys are only queued so far and the dialog has not run, so this drops earlier sounds
  // without losing one that is to be counted.
  rig.plat.tones.clear();
  rig.loop();
  auto& st = rig.st();
  EXPECT_EQ(st.traceMode, 'O');
  EXPECT_EQ(st.objectText, "a b");
  EXPECT_EQ(st.objectLimit, 3);
  EXPECT_EQ(st.objectCount, 0);
  EXPECT_EQ(st.traceBufferNo, 5);
  EXPECT_EQ(rig.cue1Count(), 5);
}

// Choosing G sets two states: the trace mode, and the grid mode that makes the cursor keys draw
// lines.
TEST(TraceModeDialog, GridModeTurnsGridDrawingOn) {
  TraceRig rig;
  rig.feedKeys({keys::AltT, Key::byte('g'), keys::Enter, Key::byte('1'), keys::Enter, keys::Enter});
  rig.loop();
  EXPECT_EQ(rig.st().traceMode, 'G');
  EXPECT_EQ(rig.st().gridMode, 'G');
}

// Esc at the mode question keeps mode, buffer and open file, so a is still recorded in buffer 4. N
// closes the file and clears number and name, which keeps reopen() from bringing it back; b is
// then only drawn. The count stays at 1, since switching off does not reset it.
TEST(TraceModeDialog, NSwitchesTracingOffAndEscChangesNothing) {
  TraceRig rig;
  rig.feedKeys({keys::AltT, Key::byte('k'), keys::Enter, Key::byte('4'), keys::Enter, keys::Enter});
  rig.feedKeys({keys::AltT, keys::Esc});  // still tracing into buffer 4
  rig.plat.feedText("a");
  rig.feedKeys({keys::AltT, Key::byte('n'), keys::Enter});
  rig.plat.feedText("b");
  rig.loop();
  EXPECT_EQ(rig.buf('4'), pos(1, 1) + "a");
  auto& st = rig.st();
  EXPECT_EQ(st.traceMode, 'N');
  EXPECT_EQ(st.traceBufferNo, 0);
  EXPECT_EQ(st.traceFileName, "");
  EXPECT_FALSE(rig.ed.trace.file().isOpen());
  EXPECT_EQ(st.recordCount, 1);
}

TEST(TraceFileLifecycle, ReopenAppendsOnceAndOnlyWithAName) {
  TraceRig rig;
  rig.trace('K');
  rig.ed.trace.code("one");
  rig.ed.trace.file().close();
  EXPECT_FALSE(rig.ed.trace.file().isOpen());
  EXPECT_EQ(rig.st().traceFileName, "Logo1.Buf");
  rig.ed.trace.reopen();
  // Counts the open descriptors of this process. The directory being read is among them both
  // times, so equal counts mean that the second reopen() opened nothing more.
  auto fds = [] {
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
  };
  const int open = fds();
  rig.ed.trace.reopen();  // already open: nothing happens
  EXPECT_EQ(fds(), open);
  rig.ed.trace.code("two");
  // The second text follows the first, so reopen() appends and does not empty the file.
  EXPECT_EQ(rig.buf(), "onetwo");

  rig.ed.trace.file().close();
  rig.st().traceFileName.clear();
  rig.ed.trace.reopen();
  EXPECT_FALSE(rig.ed.trace.file().isOpen());
}

// The paused trace is open again after every way out of a dialog except an exception, and a
// record made after the pause lands in the buffer once.
TEST(TraceFileLifecycle, PausedTraceReopensOnEveryWayOutButAnException) {
  TraceRig rig;
  rig.trace('K');
  // Leaves the pause in one of two ways: by an early return, where only the destructor can reopen
  // the file, or through resume(), after which the destructor finds it open already.
  auto item = [&](bool early) {
    kob::PausedTrace paused(rig.ed.trace);
    EXPECT_FALSE(rig.ed.trace.file().isOpen());
    if (early) return;
    paused.resume();
    EXPECT_TRUE(rig.ed.trace.file().isOpen());
  };
  item(true);
  EXPECT_TRUE(rig.ed.trace.file().isOpen());
  item(false);
  EXPECT_TRUE(rig.ed.trace.file().isOpen());
  rig.ed.trace.code("one");
  EXPECT_EQ(rig.buf(), "one");

  struct Ended {};
  // While an exception unwinds the stack the destructor has to leave the file closed, unlike on an
  // ordinary early return.
  try {
    kob::PausedTrace paused(rig.ed.trace);
    throw Ended{};
  } catch (const Ended&) {
  }
  EXPECT_FALSE(rig.ed.trace.file().isOpen());

  rig.st().traceFileName.clear();  // no trace buffer chosen: nothing to reopen
  { kob::PausedTrace paused(rig.ed.trace); }
  EXPECT_FALSE(rig.ed.trace.file().isOpen());
}

// Colour mode: a record that writes text starts with the drawing colours' code until playback's
// attribute is certain, and again once the buffer was closed and opened again: what went into
// the file meanwhile is not known.
TEST(TraceFileLifecycle, InColourModeAReopenedBufferGetsTheColoursAgain) {
  kobtest::StartedRig rig(kobtest::ColourMode{});
  rig.trace('K');
  const std::string code = kob::colourAttributeCode(rig.st().drawingAttribute());
  rig.ed.trace.code("a");
  // No colour code comes before b, because the record of a has already made playback's attribute
  // certain.
  rig.ed.trace.code("b");
  { kob::PausedTrace paused(rig.ed.trace); }
  rig.ed.trace.code("c");
  EXPECT_EQ(rig.buf(), code + "a" + "b" + code + "c");
}

TEST(TraceFileLifecycle, BufferNamesMatchWithoutRegardToCase) {
  kobtest::EditorRig rig;
  writeFile(rig.dir / "logo4.buf", "old");
  rig.plat.feed(keys::AltT);
  // Mode p, buffer 4, then n to keep the old contents, each closed by a carriage return as Enter.
  rig.plat.feedText("p\r4\rn\r");
  rig.plat.feed(keys::PgDn);
  rig.run();
  EXPECT_EQ(readFile(rig.dir / "logo4.buf"), "old" + pos(1, 1) + " ");
  // Counts the directory entries that spell this name in whatever case. A second one would mean
  // the editor had created Logo4.Buf beside the existing file.
  int spellings = 0;
  for (const auto& e : std::filesystem::directory_iterator(rig.dir.path()))
    spellings += strcasecmp(e.path().filename().c_str(), "logo4.buf") == 0 ? 1 : 0;
  EXPECT_EQ(spellings, 1);
}

// A trace buffer that cannot take records: a link to the full device, or a folder in the way.
enum class Broken { FullDevice, Folder };

// The two kinds fail at different points: a file linked to the full device opens normally and
// refuses the write, while a folder cannot be opened for writing at all.
void breakBuffer(const kobtest::TempFolder& dir, Broken how) {
  if (how == Broken::FullDevice)
    std::filesystem::create_symlink("/dev/full", dir / "Logo1.Buf");
  else
    std::filesystem::create_directory(dir / "Logo1.Buf");
}

// Three characters are typed and none of their records can be written, yet typing, cursor and
// trace mode carry on, and the message and its cue come once, not three times.
TEST(TraceWriteFailure, TellsOnceAndTheEditorGoesOn) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (Broken how : {Broken::FullDevice, Broken::Folder}) {
    kobtest::EditorRig rig;
    breakBuffer(rig.dir, how);
    kob::startUp(rig.ed);
    int messages = 0;
    bool shown = false;
    // Counts the change from hidden to shown, because a message that stays up may be presented
    // several times and is still one message.
    rig.plat.onPresent = [&](const kob::TextScreen& s) {
      const bool now = rowHolds(s, 10, std::string(kob::traceWriteFailedText()));
      if (now && !shown) ++messages;
      shown = now;
    };
    rig.feedKeys({keys::AltT, Key::byte('k'), keys::Enter, Key::byte('1'), keys::Enter, keys::Enter});
    const std::string before = rig.pictureBytes();
    rig.plat.tones.clear();
    rig.plat.feedText("abc");
    rig.loop();
    EXPECT_EQ(rig.rowText(1, 1, 3), "abc");
    EXPECT_EQ(rig.st().cursorCol, 4);
    EXPECT_EQ(rig.st().traceMode, 'K');
    EXPECT_EQ(rig.st().recordCount, 0);  // failed records count for nothing
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(rig.cue1Count(), 1);
    // Apart from the typed cells the picture is as before: the message is gone.
    EXPECT_EQ(rig.pictureBytes().substr(6), before.substr(6));

    // Once the buffer can take records again, they arrive.
    std::filesystem::remove_all(rig.dir / "Logo1.Buf");
    writeFile(rig.dir / "Logo1.Buf", "");
    // An open file would still lead to the full device even with its link removed, and reopen()
    // does nothing while the file is open, so it has to be closed first.
    rig.ed.trace.file().close();
    rig.ed.trace.reopen();
    rig.plat.feedText("d");
    rig.loop();
    EXPECT_EQ(readFile(rig.dir / "Logo1.Buf"), pos(1, 4) + "d");
  }
}

// The failure message can come up while other code is halfway through its work, with a pop-up open
// or the cursor in a special place. It has to put back exactly what it found, or the caller would
// restore the wrong picture or compute a wrong reference.
TEST(TraceWriteFailure, MessageLeavesACallersPopUpAndCursorIntact) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Alt-W has its own message open in slot 2 while the record fails.
  {
    kobtest::EditorRig rig;
    breakBuffer(rig.dir, Broken::FullDevice);
    kob::startUp(rig.ed);
    // Text in the row where both messages appear, so a wrong order of saving and restoring would
    // show in the byte comparison.
    rig.ed.con.writeAt(10, 30, "under both pop-ups");
    auto& st = rig.st();
    st.traceMode = 'K';
    st.traceFileName = "Logo1.Buf";
    rig.ed.trace.file().open(rig.ed.platform.resolveName("Logo1.Buf"), true);
    st.cursorRow = 6;
    st.cursorCol = 7;
    const std::string before = rig.screenBytes();
    kob::markPosition(rig.ed.recorder());
    EXPECT_EQ(rig.screenBytes(), before);
    // Two pauses, one for the Alt-W message and one for the failure message, prove that both were
    // really up.
    EXPECT_EQ(rig.plat.pauses.size(), 2u);
    EXPECT_EQ(rig.ed.con.screenCursorRow(), 6);
    EXPECT_EQ(rig.ed.con.screenCursorCol(), 7);
  }
  // Clear "R" at column 1 leaves the cursor waiting after column 80; the reference comes out
  // at the start of the next row as it does when the write works.
  {
    kobtest::EditorRig rig;
    breakBuffer(rig.dir, Broken::FullDevice);
    kob::startUp(rig.ed);
    auto& st = rig.st();
    st.traceMode = 'K';
    st.traceFileName = "Logo1.Buf";
    rig.ed.trace.file().open(rig.ed.platform.resolveName("Logo1.Buf"), true);
    st.cursorRow = 3;
    st.cursorCol = 1;
    rig.plat.feed(keys::AltE);
    rig.plat.feedText("r\r");
    rig.loop();
    // Clearing from column 1 writes 80 cells and ends at (3,80), so the reference goes on to
    // (4,1), even with the failure message shown in between.
    EXPECT_EQ(st.refRow, 4);
    EXPECT_EQ(st.refCol, 1);
  }
}
