// The attribute-code dialog (Alt-C) and the cursor-code dialog (Alt-J): the colours they set,
// the codes they record, the cursor stack, the refused moves, and the screen they give back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/code_dialogs.h"
#include "core/main_loop.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kobtest::cells;
using kobtest::pos;

namespace {

// The search goes through the screens in seen, so each test that uses it calls watch() before it
// feeds keys.
struct DialogRig : kobtest::StartedRig {
  // Whether a text stood within one row of a screen seen at any wait.
  bool sawText(const std::string& text) const {
    for (const auto& s : seen)
      for (int r = 1; r <= 25; ++r)
        if (kobtest::cells(s, r).find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace

// The starting state is bright, blinking or reversed on purpose, so that a digit string which
// failed to reset the colours would show.
TEST(ApplyAttributeDigits, SetsTheDrawingColoursFromTheDigits) {
  // Reading starts from 2 on 1 whatever was set before, as the empty string shows. Digit 1 adds 8
  // to the foreground and 5 adds 16, so "015" gives 2 + 8 + 16 = 26. Of 7 and 8 the later one
  // decides the background: "0781" ends on 0. A later 0 puts back the foreground but not the
  // background, so "0870" ends as 2 on 7. Other characters are skipped.
  struct Case {
    const char* digits;
    int fg, bg;
  } cases[] = {
      {"0", 2, 1},  {"015", 26, 1}, {"07", 0, 7},  {"071", 8, 7},  {"08", 0, 0}, {"", 2, 1},
      {"081", 8, 0}, {"04", 1, 1},   {"0781", 8, 0}, {"0870", 2, 7}, {"x9", 2, 1},
  };
  for (const auto& c : cases) {
    DialogRig rig;
    rig.st().fgFlags = 16;
    rig.st().fgBase = 0;
    rig.st().bgColour = 7;
    kob::applyAttributeDigits(rig.ed.recorder(), c.digits);
    EXPECT_EQ(rig.st().drawingForeground(), c.fg) << c.digits;
    EXPECT_EQ(rig.st().bgColour, c.bg) << c.digits;
  }
}

TEST(AttributeDialog, RecordsTheChosenCodeAndKeepsTheColours) {
  // The dialog supplies the leading 0 itself and adds each accepted digit after a semicolon. Enter
  // alone therefore records ESC[0m, and a typed 0 gives ESC[0;0m.
  struct Case {
    const char* keys;
    std::string record;
    int fg, bg;
  } cases[] = {
      {"\r", "\x1b[0m", 2, 1},
      {"15\r", "\x1b[0;1;5m", 26, 1},
      {"81\r", "\x1b[0;8;1m", 8, 0},
      {"7\r", "\x1b[0;7m", 0, 7},
      {"11\r", "\x1b[0;1m", 10, 1},      // a repeated digit is refused
      {"9a1\r", "\x1b[0;1m", 10, 1},     // keys outside the set are ignored
      {"0\r", "\x1b[0;0m", 2, 1},
  };
  for (const auto& c : cases) {
    DialogRig rig;
    rig.trace();
    rig.ed.con.writeAt(3, 5, "picture");
    // Taken after the text is written and before the dialog opens, so the later comparison shows
    // that the box left nothing behind on the picture.
    const std::string before = rig.pictureBytes();
    rig.plat.feedText(c.keys);
    kob::attributeDialog(rig.ed.recorder());
    EXPECT_EQ(rig.buf(), c.record) << c.keys;
    EXPECT_EQ(rig.st().recordCount, 1) << c.keys;
    EXPECT_EQ(rig.st().drawingForeground(), c.fg) << c.keys;
    EXPECT_EQ(rig.st().bgColour, c.bg) << c.keys;
    EXPECT_EQ(rig.ed.con.screen().currentAttr(), kob::TextScreen::attributeOf(c.fg, c.bg)) << c.keys;
    EXPECT_EQ(rig.pictureBytes(), before) << c.keys;
    // An attribute code does not move playback's cursor, so the reference stays at its initial
    // 0,0.
    EXPECT_EQ(rig.st().refRow, 0) << c.keys;
    EXPECT_EQ(rig.st().refCol, 0) << c.keys;
  }
}

TEST(AttributeDialog, RepeatedDigitGivesCueOneOtherKeysCueThree) {
  DialogRig rig;
  // The first 1 is accepted, x gives cue three and the second 1 gives cue one. Enter then sets 2 +
  // 8 = 10, the refused keys having changed nothing.
  rig.plat.feedText("1x1\r");
  kob::attributeDialog(rig.ed.recorder());
  EXPECT_EQ(rig.cue1Count(), 1);
  EXPECT_EQ(rig.cue3Count(), 1);
  EXPECT_EQ(rig.st().drawingForeground(), 10);
}

TEST(AttributeDialog, EscRecordsNothingAndRestoresTheColours) {
  DialogRig rig;
  rig.trace();
  rig.st().fgBase = 1;
  rig.st().fgFlags = 8;
  rig.st().bgColour = 7;
  // Two digits are accepted before Esc, so there is a choice to throw away: neither the 5 nor the
  // 8 may remain in the colours or reach the buffer.
  rig.plat.feedText("58\x1b");
  kob::attributeDialog(rig.ed.recorder());
  EXPECT_EQ(rig.buf(), "");
  EXPECT_EQ(rig.st().recordCount, 0);
  // Base and flags are compared apart, since their sum of 9 alone would not show that each came
  // back. The screen's current attribute has to return as well, not just the editor's fields.
  EXPECT_EQ(rig.st().fgBase, 1);
  EXPECT_EQ(rig.st().fgFlags, 8);
  EXPECT_EQ(rig.st().bgColour, 7);
  EXPECT_EQ(rig.ed.con.screen().currentAttr(), kob::TextScreen::attributeOf(9, 7));
}

// trace() is not called here, so digit 4 still sets 1 on 1 while nothing is counted as a record.
TEST(AttributeDialog, WithoutTracingSetsColoursOnly) {
  DialogRig rig;
  rig.plat.feedText("4\r");
  kob::attributeDialog(rig.ed.recorder());
  EXPECT_EQ(rig.st().recordCount, 0);
  EXPECT_EQ(rig.st().drawingForeground(), 1);
  EXPECT_EQ(rig.st().bgColour, 1);
}

TEST(AttributeDialog, ShowsTheBoxTheChosenDigitsAndTheSampleInTheNewColours) {
  DialogRig rig;
  std::vector<kob::TextScreen> shots;
  rig.plat.onPresent = [&](const kob::TextScreen& s) { shots.push_back(s); };
  rig.plat.feedText("71\r");
  kob::attributeDialog(rig.ed.recorder());
  // One screen is presented before each of the three keys is read: shots[0] has no digit yet and
  // shots[2] has both, with Enter still to come. The check is fatal because the code below indexes
  // the list.
  ASSERT_EQ(shots.size(), 3u);

  const kob::TextScreen& first = shots[0];
  EXPECT_EQ(cells(first, 1, 1, 28), B5("╔════════════╗"));
  EXPECT_EQ(cells(first, 11, 1, 28), B5("║ ESC.結束  Enter:設定   ║"));
  // Each Chinese character fills two cells, so the prompt takes 7 cells after the leading blank.
  // The digits start at column 10 and the cursor moves one column for each.
  EXPECT_EQ(cells(first, 13, 1, 28), " " + B5("選擇-->") + std::string(20, ' '));
  EXPECT_EQ(first.cursorRow(), 13);
  EXPECT_EQ(first.cursorCol(), 10);
  // The sample starts in the drawing colours of start-up (2 on 0), the box text in 2 on 0 too.
  EXPECT_EQ(cells(first, 8, 16, 10), " AB  CD   ");
  EXPECT_EQ(first.readAttr(8, 17), kob::TextScreen::attributeOf(2, 0));

  const kob::TextScreen& third = shots[2];
  EXPECT_EQ(cells(third, 13, 10, 2), "71");
  // The typed digits keep the dialog's own colours; only the sample follows the choice, here 7 for
  // 0 on 7 and then 1 for 8 on 7.
  EXPECT_EQ(third.readAttr(13, 10), kob::TextScreen::attributeOf(2, 0));
  EXPECT_EQ(third.cursorCol(), 12);
  EXPECT_EQ(cells(third, 9, 16, 10), "   12  34 ");
  EXPECT_EQ(third.readAttr(9, 19), kob::TextScreen::attributeOf(8, 7));
}

// One move made through the dialog: the start cell, the keys, and what must be recorded and
// reached. refused tells whether the off-screen message has to appear at some point.
struct MoveCase {
  const char* name;
  int16_t row, col;
  const char* keys;  // the choice, then the counts tried
  std::string record;
  int16_t wantRow, wantCol;
  bool refused;
};

TEST(CursorCodeDialog, MovesRecordTheirCodesAndRefuseTargetsOffTheScreen) {
  // A refused count is asked again without going back to the choice: from column 3, left 5 would
  // end at -2, so the next number, 2, is used and the cursor stops at column 1. The lower limit is
  // row 24, so down 5 from row 20 is refused too. Only the accepted count is recorded, and an
  // empty count leaves the cursor where it was.
  const MoveCase cases[] = {
      {"left 5 from 3 refused, then 2", 4, 3, "5\r5\r2\r", "\x1b[2D", 4, 1, true},
      {"up to row 1", 10, 7, "2\r9\r", "\x1b[9A", 1, 7, false},
      // A move of 0 records nothing (the driver would move one).
      {"up past row 1, then 0", 1, 7, "2\r1\r0\r", "", 1, 7, true},
      {"down to row 24", 20, 7, "3\r4\r", "\x1b[4B", 24, 7, false},
      {"down past row 24", 20, 7, "3\r5\r1\r", "\x1b[1B", 21, 7, true},
      {"right to column 80", 2, 1, "4\r79\r", "\x1b[79C", 2, 80, false},
      {"right past column 80", 2, 1, "4\r80\r99\r3\r", "\x1b[3C", 2, 4, true},
      {"empty count", 6, 6, "5\r\r", "", 6, 6, false},
  };
  for (const auto& c : cases) {
    DialogRig rig;
    rig.trace();
    rig.watch();
    rig.st().cursorRow = c.row;
    rig.st().cursorCol = c.col;
    // The added Enter answers the next choice with nothing, which ends the dialog.
    rig.plat.feedText(std::string(c.keys) + "\r");
    kob::cursorCodeDialog(rig.ed.recorder());
    EXPECT_EQ(rig.buf(), c.record) << c.name;
    EXPECT_EQ(rig.st().cursorRow, c.wantRow) << c.name;
    EXPECT_EQ(rig.st().cursorCol, c.wantCol) << c.name;
    EXPECT_EQ(rig.sawText(B5("超出螢幕範圍!!")), c.refused) << c.name;
    // Catches a dialog that ends early or asks fewer questions than the case expects, even when
    // the record and the cursor happen to be right.
    EXPECT_TRUE(rig.plat.exhausted()) << c.name;
  }
}

TEST(CursorCodeDialog, MoveShowsTheTitleAndTheCurrentPosition) {
  DialogRig rig;
  rig.watch();
  rig.st().cursorRow = 7;
  rig.st().cursorCol = 33;
  // Choice 4, a count of 1, then Enter to leave. The position on show is the one before the move,
  // so 33 is displayed and the cursor ends at 34.
  rig.plat.feedText("4\r1\r\r");
  kob::cursorCodeDialog(rig.ed.recorder());
  EXPECT_TRUE(rig.sawText(B5("游標右移")));
  EXPECT_TRUE(rig.sawText(B5("目前列位置在:") + " 33"));
  EXPECT_TRUE(rig.sawText(B5("右移行數: ") + "[1 ]"));
  EXPECT_EQ(rig.st().cursorCol, 34);
}

TEST(CursorCodeDialog, PushTwentyTimesThenFullAndTheStackEndsWithTheDialog) {
  DialogRig rig;
  rig.trace();
  rig.watch();
  std::string keys;
  // One push more than the stack holds: the twenty-first brings up the message and records
  // nothing.
  for (int i = 0; i < 21; ++i) keys += "6\r";
  rig.plat.feedText(keys + "x" + "\r");  // x answers the message
  kob::cursorCodeDialog(rig.ed.recorder());
  // Absolute mode: a line break after every tenth record. Where playback's cursor stands is not
  // known before the first push, which therefore places it first.
  std::string pushes = pos(1, 1);
  // The opening position belongs to the first push's record and does not count on its own, so the
  // line breaks come after pushes 10 and 20.
  for (int i = 1; i <= 20; ++i) pushes += i % 10 == 0 ? "\x1b[s\r\n" : "\x1b[s";
  EXPECT_EQ(rig.buf(), pushes);
  EXPECT_TRUE(rig.sawText(B5("游標堆疊區已滿,")));
  EXPECT_TRUE(rig.sawText(B5("按任意鍵繼續:")));
  EXPECT_TRUE(rig.plat.exhausted());

  // Forgets the first dialog's screens, so that the text found next can only come from the second.
  // None of the twenty positions was popped, yet the new dialog finds its stack empty.
  rig.seen.clear();
  rig.plat.feedText("7\ry\r");
  kob::cursorCodeDialog(rig.ed.recorder());
  EXPECT_TRUE(rig.sawText(B5("游標堆疊無資料")));
  EXPECT_EQ(rig.buf(), pushes);
  EXPECT_EQ(rig.st().recordCount, 20);
  EXPECT_TRUE(rig.plat.exhausted());
}

// The cursor goes from 5,10 down to 8,10 and right to 8,14. The first pop returns to 8,10, the
// second to 5,10. The position at the front of the record is there because playback's cursor was
// not yet known at the first push.
TEST(CursorCodeDialog, PopGivesBackThePushedPositionsLastFirst) {
  DialogRig rig;
  rig.trace();
  rig.st().cursorRow = 5;
  rig.st().cursorCol = 10;
  // push, down 3, push, right 4, pop, pop
  rig.plat.feedText("6\r3\r3\r6\r4\r4\r7\r");
  rig.plat.feedText("7\r\r");
  kob::cursorCodeDialog(rig.ed.recorder());
  // The driver keeps one saved position: the second pop, whose cell it no longer holds, is
  // recorded as that cell's position.
  EXPECT_EQ(rig.buf(), pos(5, 10) + "\x1b[s\x1b[3B\x1b[s\x1b[4C\x1b[u" + pos(5, 10));
  EXPECT_EQ(rig.st().cursorRow, 5);
  EXPECT_EQ(rig.st().cursorCol, 10);
}

TEST(CursorCodeDialog, SetPositionAbsoluteRelativeAndRefusedValues) {
  // Row and column are each asked until they are in range: 0 and 25 are turned down before 9, and
  // 81 before 80. Esc in a field keeps the value shown, but the position is still recorded.
  struct Case {
    const char* name;
    char coordMode;
    const char* keys;  // after the choice 1
    std::string record;
    int16_t row, col;
  } cases[] = {
      {"absolute", '1', "12\r40\r", pos(12, 40), 12, 40},
      {"Esc keeps the current values", '1', "\x1b\x1b", pos(3, 4), 3, 4},
      {"row 0 and 25 asked again", '1', "0\r25\r9\r81\r80\r", pos(9, 80), 9, 80},
      {"relative moves from the reference", '0', "8\r7\r", "\x1b[2C\x1b[3B", 8, 7},
      {"relative to the reference point itself", '0', "5\r5\r", "", 5, 5},
  };
  for (const auto& c : cases) {
    DialogRig rig;
    rig.trace();
    auto& st = rig.st();
    st.coordMode = c.coordMode;
    // The reference differs from the editing cursor at 3,4, so the result shows which one the
    // moves start from. Going to 8,7 gives 2 columns and 3 rows, measured from 5,5.
    st.refRow = 5;
    st.refCol = 5;
    st.cursorRow = 3;
    st.cursorCol = 4;
    rig.plat.feedText(std::string("1\r") + c.keys + "\r");
    kob::cursorCodeDialog(rig.ed.recorder());
    EXPECT_EQ(rig.buf(), c.record) << c.name;
    EXPECT_EQ(st.recordCount, 1) << c.name;  // an empty record is counted too
    EXPECT_EQ(st.cursorRow, c.row) << c.name;
    EXPECT_EQ(st.cursorCol, c.col) << c.name;
    // In relative mode the reference follows playback's cursor to the new position.
    EXPECT_EQ(st.refRow, c.coordMode == '0' ? c.row : 5) << c.name;
    // In absolute mode the reference stays where it was set.
    EXPECT_EQ(st.refCol, c.coordMode == '0' ? c.col : 5) << c.name;
    EXPECT_TRUE(rig.plat.exhausted()) << c.name;
  }
}

TEST(CursorCodeDialog, ClearScreenKeepsTheCursorAndClearToLineEndKeepsTheLeft) {
  {
    DialogRig rig;
    rig.trace();
    rig.ed.con.writeAt(2, 1, "picture");
    rig.st().cursorRow = 7;
    rig.st().cursorCol = 9;
    rig.plat.feedText("8\r\r");
    kob::cursorCodeDialog(rig.ed.recorder());
    // No position goes before this code, unlike the clear to line end below, whose effect depends
    // on where the cursor stands.
    EXPECT_EQ(rig.buf(), "\x1b[2J");
    EXPECT_EQ(rig.st().cursorRow, 7);
    EXPECT_EQ(rig.st().cursorCol, 9);
    for (int r = 1; r <= 24; ++r)
      for (int c = 1; c <= 80; ++c) {
        // Fatal, so that a screen left uncleared reports one cell and not all 1920.
        ASSERT_EQ(rig.ed.con.readChar(r, c), ' ') << r << "," << c;
        ASSERT_EQ(rig.ed.con.readAttr(r, c), 0x02) << r << "," << c;
      }
  }
  {
    DialogRig rig;
    rig.trace();
    rig.ed.con.setColours(7, 0);
    rig.ed.con.writeAt(4, 1, std::string(80, 'x'));
    rig.ed.con.writeAt(5, 1, "below");
    rig.st().cursorRow = 4;
    rig.st().cursorCol = 5;
    rig.plat.feedText("9\r\r");
    kob::cursorCodeDialog(rig.ed.recorder());
    // Where playback's cursor stands is not known: it is placed at the cursor first.
    EXPECT_EQ(rig.buf(), pos(4, 5) + "\x1b[K");
    // Clearing starts at the cursor's own column: columns 1 to 4 stay, and column 5 is the first
    // of the 76 blanked cells.
    EXPECT_EQ(rig.rowText(4), "xxxx" + std::string(76, ' '));
    EXPECT_EQ(rig.ed.con.readAttr(4, 4), 0x07);
    // Erased cells take the drawing colours, 2 on 0, and not the 7 on 0 of the text that stood
    // there.
    EXPECT_EQ(rig.ed.con.readAttr(4, 5), 0x02);
    EXPECT_EQ(rig.ed.con.readAttr(4, 80), 0x02);
    EXPECT_EQ(rig.rowText(5, 1, 5), "below");
  }
}

TEST(CursorCodeDialog, WithoutTracingActsButRecordsNothingAndGivesTheScreenBack) {
  DialogRig rig;
  rig.ed.con.writeAt(3, 3, "keep me");
  const std::string before = rig.pictureBytes();
  rig.st().cursorRow = 10;
  rig.st().cursorCol = 10;
  // The move changes the editing cursor from row 10 to 7 even though nothing is traced. Esc at the
  // choice closes the dialog without undoing what was done in it.
  rig.plat.feedText("2\r3\r6\r\x1b");  // up 3, push, then Esc at the choice
  kob::cursorCodeDialog(rig.ed.recorder());
  EXPECT_EQ(rig.st().cursorRow, 7);
  EXPECT_EQ(rig.st().recordCount, 0);
  EXPECT_EQ(rig.pictureBytes(), before);
  EXPECT_EQ(rig.ed.con.screen().currentAttr(), kob::TextScreen::attributeOf(2, 0));
}

TEST(CodeDialogs, ReachedThroughAltCAndAltJInTheEditor) {
  DialogRig rig;
  rig.trace();
  rig.plat.feed(keys::AltC);
  rig.plat.feedText("1\r");
  rig.plat.feed(keys::AltJ);
  rig.plat.feedText("3\r2\r\r");
  rig.plat.feedText("a");
  rig.loop();
  // The colour code and the move are recorded as they are, one after the other. The typed letter
  // then brings its own absolute position, although the move already led to row 3.
  EXPECT_EQ(rig.buf(), "\x1b[0;1m\x1b[2B" + pos(3, 1) + "a");
  EXPECT_EQ(rig.ed.con.readChar(3, 1), 'a');
  // The colours chosen in the first dialog outlast the second: 2 + 8 = 10 on 1.
  EXPECT_EQ(rig.ed.con.readAttr(3, 1), kob::TextScreen::attributeOf(10, 1));
}

TEST(CursorCodeDialog, BoxPromptsAndMessagesStandOnTheirRows) {
  DialogRig rig;
  std::vector<kob::TextScreen> shots;  // one per key read
  rig.plat.onPresent = [&](const kob::TextScreen& s) { shots.push_back(s); };
  rig.st().cursorRow = 4;
  rig.st().cursorCol = 3;
  rig.plat.feedText("5\r9\r1\r");       // left 9 refused, then 1
  rig.plat.feedText("1\r30\r5\r\r");    // set position: row 30 refused, row 5, column kept
  rig.plat.feedText("7\rx");            // pop from the empty stack, a key answers
  rig.plat.feedText("\r");
  kob::cursorCodeDialog(rig.ed.recorder());
  // Each key has one screen, the one shown while it was awaited: 6 for the move, 8 for the
  // position, 3 for the pop and its answer, 1 for the last Enter. An index below is thus the
  // number of keys already read.
  ASSERT_EQ(shots.size(), 18u);
  // Reads the raw bytes of a row's first len cells, so the expected texts must be in Big5 too.
  auto row = [](const kob::TextScreen& s, int r, int len = 28) {
    std::string t;
    for (int c = 1; c <= len; ++c) t.push_back(static_cast<char>(s.readChar(r, c)));
    return t;
  };
  auto at = [](const kob::TextScreen& s, int r, int c) { return s.cursorRow() == r && s.cursorCol() == c; };
  const std::string blanks(28, ' ');
  // Fills a text up to the 28 cells compared. It must not be longer than that, or substr throws.
  auto padded = [&](const std::string& t) { return t + blanks.substr(t.size()); };

  const kob::TextScreen& choice = shots[0];
  EXPECT_EQ(row(choice, 1), B5(" ╭═══════════╮ "));
  EXPECT_EQ(row(choice, 4), B5(" ║1.重設游標位置:       ║ "));
  EXPECT_EQ(row(choice, 16), B5(" ╰═══════════╯ "));
  EXPECT_EQ(row(choice, 17), padded(B5("選擇-->") + "[ ]"));
  for (int r = 18; r <= 23; ++r) EXPECT_EQ(row(choice, r), blanks) << r;
  // The prompt takes 7 cells and the bracket the eighth, so the input field starts at column 9.
  // The other cursor columns below follow in the same way from their prompts' byte lengths.
  EXPECT_TRUE(at(choice, 17, 9));

  const kob::TextScreen& count = shots[2];
  EXPECT_EQ(row(count, 18), padded(B5("游標左移")));
  EXPECT_EQ(row(count, 19), padded(B5("目前列位置在:") + " 3"));
  EXPECT_EQ(row(count, 20), padded(B5("左移行數: ") + "[  ]"));
  EXPECT_EQ(row(count, 21), blanks);
  EXPECT_TRUE(at(count, 20, 12));
  // After the refusal the count field is empty again, the 9 gone, and the message stands one row
  // below it.
  const kob::TextScreen& again = shots[4];
  EXPECT_EQ(row(again, 20), padded(B5("左移行數: ") + "[  ]"));
  EXPECT_EQ(row(again, 21), padded(B5("超出螢幕範圍!!")));
  EXPECT_TRUE(at(again, 20, 12));

  EXPECT_EQ(row(shots[6], 18), blanks);  // the dialog drawn afresh
  const kob::TextScreen& rowAsk = shots[8];
  EXPECT_EQ(row(rowAsk, 18), padded(B5("重設游位置")));
  EXPECT_EQ(row(rowAsk, 19), padded(B5("列位置(1-24): ") + "[4 ]"));
  EXPECT_TRUE(at(rowAsk, 19, 16));
  EXPECT_TRUE(at(shots[11], 19, 16));  // the row asked again at the same place
  // The field offers column 2, since the move before it went left from 3 to 2. Enter alone accepts
  // it.
  EXPECT_EQ(row(shots[13], 20), padded(B5("行位置(1-80): ") + "[2 ]"));
  EXPECT_TRUE(at(shots[13], 20, 16));

  const kob::TextScreen& pop = shots[16];
  EXPECT_EQ(row(pop, 18), padded(B5("游標堆疊無資料")));
  // Only 13 cells are compared, the exact width of this prompt.
  EXPECT_EQ(row(pop, 19, 13), B5("按任意鍵繼續:"));
  EXPECT_EQ(rig.st().cursorRow, 5);
  EXPECT_EQ(rig.st().cursorCol, 2);
}
