// The main loop and the key dispatcher: moves with wrap-around, the switches, dropped keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "core/status_line.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kobtest::EditorRig;

namespace {

// Start up, adjust the state, then run the main loop on the fed keys.
void runFrom(EditorRig& rig, const std::function<void(kob::EditorState&)>& setup) {
  kob::startUp(rig.ed);
  setup(rig.ed.st);
  rig.loop();
}

}  // namespace

struct MoveCase {
  int row, col;
  Key key;
  int wantRow, wantCol;
};

TEST(Dispatch, CursorMovesWrapAroundTheEdges) {
  const MoveCase cases[] = {
      {1, 1, keys::Left, 24, 80},   {24, 80, keys::Right, 1, 1}, {1, 7, keys::Up, 24, 7},
      {24, 7, keys::Down, 1, 7},    {5, 1, keys::Left, 4, 80},   {5, 80, keys::Right, 6, 1},
      {10, 10, keys::Up, 9, 10},    {10, 10, keys::Right, 10, 11}, {24, 33, keys::Enter, 1, 1},
      {3, 33, keys::Enter, 4, 1},   {7, 40, keys::Home, 7, 1},   {7, 40, keys::End, 7, 80},
      {7, 80, keys::End, 7, 80},
  };
  for (const auto& c : cases) {
    EditorRig rig;
    rig.plat.feed(c.key);
    runFrom(rig, [&](kob::EditorState& st) {
      st.cursorRow = static_cast<int16_t>(c.row);
      st.cursorCol = static_cast<int16_t>(c.col);
    });
    EXPECT_EQ(rig.st().cursorRow, c.wantRow) << c.row << "," << c.col << " key " << int(c.key.scan());
    EXPECT_EQ(rig.st().cursorCol, c.wantCol) << c.row << "," << c.col << " key " << int(c.key.scan());
  }
}

TEST(Dispatch, EnterNeverRecordsAndUnboundKeysDoNothing) {
  EditorRig rig;
  // (Alt-L, Alt-M and Alt-A without colour mode are refused with a cue: tests/ansi/colour_test.cpp
  // and tests/core/mouse_test.cpp.)
  for (Key k : {keys::PgUp, Key::ext(200), Key::byte(1), Key::byte(15)})
    rig.plat.feed(k);
  rig.plat.feed(keys::Enter);
  kob::startUp(rig.ed);
  const std::string before = rig.pictureBytes();
  rig.loop();
  EXPECT_EQ(before, rig.pictureBytes());
  EXPECT_EQ(rig.st().cursorRow, 2);
  EXPECT_EQ(rig.st().cursorCol, 1);
  EXPECT_EQ(rig.st().recordCount, 0);
  EXPECT_TRUE(rig.plat.tones.empty());
}

TEST(Dispatch, EscAndLowControlBytesAreTypedButCtrlADoesNothing) {
  EditorRig rig;
  rig.plat.feed(Key::byte(27));
  rig.plat.feed(Key::byte(1));
  rig.plat.feed(Key::byte(16));
  rig.run();
  EXPECT_EQ(rig.ed.con.readChar(1, 1), 27);
  EXPECT_EQ(rig.ed.con.readChar(1, 2), 16);
  EXPECT_EQ(rig.st().cursorCol, 3);
}

TEST(Dispatch, SwitchesToggleSoundCoordinatesGridAndInsert) {
  EditorRig rig;
  rig.plat.feed(keys::AltQ);
  rig.plat.feed(keys::Ins);
  rig.plat.feed(keys::Right);
  rig.plat.feed(keys::Down);
  rig.plat.feed(keys::AltR);  // relative from (2, 2)
  rig.plat.feed(keys::AltG);
  rig.run();
  const auto& st = rig.st();
  EXPECT_EQ(st.soundOn, 0);
  EXPECT_EQ(st.insertMode, 1);
  EXPECT_EQ(st.coordMode, '0');
  EXPECT_EQ(st.refRow, 2);
  EXPECT_EQ(st.refCol, 2);
  EXPECT_EQ(st.gridMode, 'G');
  EXPECT_TRUE(st.prevGridKey.empty());
  // Alt-R pauses longer than Alt-G.
  ASSERT_EQ(rig.plat.pauses.size(), 2u);
  EXPECT_GT(rig.plat.pauses[0], rig.plat.pauses[1]);
  // The status line follows: relative label, insert label and block cursor, grid label.
  EXPECT_EQ(rig.rowText(25, 33, 37), B5("相對 "));
  EXPECT_EQ(rig.rowText(25, 70, 74), B5("插入 "));
  EXPECT_EQ(rig.rowText(25, 75, 78), B5("格線"));
  EXPECT_EQ(rig.ed.con.screen().cursorFirstLine(), 7);
}

TEST(Dispatch, AltRTwiceReturnsToAbsoluteAndKeepsTheReference) {
  EditorRig rig;
  rig.plat.feed(keys::Down);
  rig.plat.feed(keys::AltR);
  rig.plat.feed(keys::Down);
  rig.plat.feed(keys::AltR);
  rig.run();
  EXPECT_EQ(rig.st().coordMode, '1');
  EXPECT_EQ(rig.st().refRow, 2);
}

TEST(Dispatch, GridReverseIsSetForTheOppositeArrowOnly) {
  struct Case {
    Key first, second;
    int reverse;
  };
  const Case cases[] = {{keys::Down, keys::Up, 1},    {keys::Up, keys::Up, 0},
                        {keys::Left, keys::Right, 1}, {keys::Right, keys::Left, 1},
                        {keys::Up, keys::Left, 0},    {keys::Up, keys::Down, 1}};
  for (const auto& c : cases) {
    EditorRig rig;
    rig.plat.feed(c.first);
    rig.plat.feed(c.second);
    runFrom(rig, [](kob::EditorState& st) {
      st.gridMode = 'G';
      st.cursorRow = 10;
      st.cursorCol = 20;
    });
    EXPECT_EQ(rig.st().gridReverse, c.reverse) << int(c.first.scan()) << "->" << int(c.second.scan());
    EXPECT_EQ(rig.st().prevGridKey, c.second);
  }
}

TEST(Dispatch, AltArrowsMoveWithoutDrawingOnlyInGridMode) {
  EditorRig rig;
  rig.plat.feed(keys::AltRight);
  rig.plat.feed(keys::AltDown);
  runFrom(rig, [](kob::EditorState& st) {
    st.cursorRow = 5;
    st.cursorCol = 5;
  });
  EXPECT_EQ(rig.st().cursorRow, 5);
  EXPECT_EQ(rig.st().cursorCol, 5);

  EditorRig grid;
  grid.plat.feed(keys::AltRight);
  grid.plat.feed(keys::AltDown);
  runFrom(grid, [](kob::EditorState& st) {
    st.cursorRow = 5;
    st.cursorCol = 5;
    st.gridMode = 'G';
    st.gridReverse = 1;
  });
  EXPECT_EQ(grid.st().cursorRow, 6);
  EXPECT_EQ(grid.st().cursorCol, 6);
  EXPECT_EQ(grid.st().gridReverse, 0);
  EXPECT_TRUE(grid.st().prevGridKey.empty());
  EXPECT_EQ(grid.rowText(5, 1, 10), std::string(10, ' '));
}

TEST(Dispatch, AWaitingSecondKeyIsDroppedWhileDrawingOrTracingMoves) {
  struct Case {
    char gridMode, traceMode;
    int wantCol;
  };
  // Two Right keys pressed together: in grid mode / trace G / trace M the second is dropped.
  // (In grid mode the one step that remains moves two columns.)
  const Case cases[] = {{' ', 'N', 12}, {'G', 'N', 12}, {' ', 'M', 11}, {' ', 'G', 11}};
  for (const auto& c : cases) {
    EditorRig rig;
    rig.plat.feedTogether({keys::Right, keys::Right});
    runFrom(rig, [&](kob::EditorState& st) {
      st.cursorCol = 10;
      st.gridMode = c.gridMode;
      st.traceMode = c.traceMode;
    });
    EXPECT_EQ(rig.st().cursorCol, c.wantCol) << c.gridMode << c.traceMode;
  }
}

TEST(Dispatch, AltGEndsGridTracingAndClosesTheTraceFile) {
  EditorRig rig;
  rig.plat.feed(keys::AltG);
  runFrom(rig, [&](kob::EditorState& st) {
    st.gridMode = 'G';
    st.traceMode = 'G';
    st.traceBufferNo = 4;
    st.traceFileName = "Logo4.Buf";
    rig.ed.trace.file().open(rig.dir / "Logo4.Buf", false);
  });
  EXPECT_EQ(rig.st().gridMode, ' ');
  EXPECT_EQ(rig.st().traceMode, 'N');
  EXPECT_EQ(rig.st().traceFileName, "");
  EXPECT_EQ(rig.st().traceBufferNo, 4);
  EXPECT_FALSE(rig.ed.trace.file().isOpen());
}

TEST(Dispatch, ExitQuestionEndsOnYAndGoesOnOtherwise) {
  EditorRig rig;
  rig.plat.feed(keys::AltX);
  rig.plat.feedText("n");
  rig.plat.feedText("Q");
  rig.plat.feed(keys::AltX);
  rig.plat.feedText("y");
  rig.plat.feedText("Z");  // never reached
  auto r = rig.run();
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(rig.ed.con.readChar(1, 1), 'Q');
  EXPECT_EQ(rig.ed.con.readChar(1, 2), ' ');
  EXPECT_FALSE(rig.plat.exhausted());
  // The question stays on row 25.
  EXPECT_EQ(rig.rowText(25, 1, 4), B5("離開"));
}

// Alt-R and Alt-G show their message during the pause (longer for Alt-R), then the picture is
// back as it was.
TEST(Dispatch, SwitchMessagesShowDuringThePauseOnly) {
  struct Case {
    Key key;
    char gridMode, coordMode;
    std::string text;
  };
  const Case cases[] = {
      {keys::AltR, ' ', '1', B5("以相對座標追縱")},
      {keys::AltR, ' ', '0', B5("以絕對座標追縱")},
      {keys::AltG, ' ', '1', B5("格線功能:(開)")},
      {keys::AltG, 'G', '1', B5("格線功能:(關)")},
  };
  for (const auto& c : cases) {
    EditorRig rig;
    for (int r = 1; r <= 24; ++r) rig.ed.con.writeAt(r, 1, std::string(80, static_cast<char>('a' + r % 26)));
    rig.plat.feed(c.key);
    std::vector<std::string> shown;  // rows 1..24 at each showing of the screen
    std::string picture;
    runFrom(rig, [&](kob::EditorState& st) {
      st.gridMode = c.gridMode;
      st.coordMode = c.coordMode;
      picture = rig.pictureBytes();
      rig.plat.onPresent = [&](const kob::TextScreen& s) {
        shown.emplace_back(reinterpret_cast<const char*>(s.data()), 24 * 160);
      };
    });
    ASSERT_EQ(rig.plat.pauses.size(), 1u) << c.text;
    // The screen shown during the pause holds the message; the one after it is the picture.
    ASSERT_EQ(shown.size(), 3u);  // the wait for the key, the pause, the wait that ends the run
    std::string chars;
    for (size_t i = 0; i < shown[1].size(); i += 2) chars.push_back(shown[1][i]);
    EXPECT_NE(chars.find(c.text), std::string::npos) << c.text;
    EXPECT_EQ(shown[2], picture) << c.text;
  }
}

// The auto-repeat rule in grid mode drops only a waiting repeat of the movement key just read:
// text (a paste, an input method), a function-key text and other keys pressed together all act.
TEST(Dispatch, OnlyARepeatOfTheSameMovementKeyIsDropped) {
  struct Case {
    const char* name;
    std::vector<Key> together;
    int wantRow, wantCol;
    std::string wantRow3;  // columns 5..14
  };
  const std::string blank(10, ' ');
  const Case cases[] = {
      {"Right then Left", {keys::Right, keys::Left}, 3, 5, B5("─") + std::string(8, ' ')},
      {"Alt-arrows alternating", {keys::AltRight, keys::AltDown, keys::AltRight, keys::AltUp}, 3, 7, blank},
      {"one Alt-arrow repeated", {keys::AltRight, keys::AltRight, keys::AltRight}, 3, 7, blank},
      {"an arrow then text", {keys::Right, Key::byte('a'), Key::byte('b')}, 3, 9, B5("─") + "ab" + std::string(6, ' ')},
      {"an arrow then a function-key text", {keys::Right, keys::F(7)}, 3, 11, B5("─星雲") + std::string(4, ' ')},
  };
  for (const Case& c : cases) {
    EditorRig rig;
    rig.plat.feedTogether(c.together);
    runFrom(rig, [](kob::EditorState& st) {
      st.gridMode = 'G';
      st.cursorRow = 3;
      st.cursorCol = 5;
    });
    EXPECT_EQ(rig.st().cursorRow, c.wantRow) << c.name;
    EXPECT_EQ(rig.st().cursorCol, c.wantCol) << c.name;
    EXPECT_EQ(rig.rowText(3, 5, 14), c.wantRow3) << c.name;
  }
}

// A paste of mixed ASCII and Chinese in grid mode types every character whole.
TEST(Dispatch, PastedTextInGridModeTypesWhole) {
  EditorRig rig;
  const std::string text = "ABCDEFGH" + B5("你好世界");
  std::vector<Key> ks;
  for (char ch : text) ks.push_back(Key::byte(static_cast<uint8_t>(ch)));
  rig.plat.feedTogether(ks);
  runFrom(rig, [](kob::EditorState& st) { st.gridMode = 'G'; });
  EXPECT_EQ(rig.rowText(1, 1, 16), text);
}

// Keys pressed during a message pause end it and are kept: Alt-G, then three arrows 150 ms
// apart draw three steps.
TEST(Dispatch, KeysPressedDuringAMessagePauseEndItAndAreKept) {
  EditorRig rig;
  rig.plat.feed(keys::AltG);
  rig.plat.feedAt(150'000, keys::Right);
  rig.plat.feedAt(300'000, keys::Right);
  rig.plat.feedAt(450'000, keys::Right);
  runFrom(rig, [](kob::EditorState& st) {
    st.cursorRow = 3;
    st.cursorCol = 5;
  });
  EXPECT_EQ(rig.rowText(3, 5, 10), B5("───"));
  EXPECT_EQ(rig.st().cursorCol, 11);
  EXPECT_EQ(rig.plat.nowMicros(), 450'000);  // the pause ended at the first arrow

  // Keys already waiting when the pause begins leave it its time (the message is seen) and,
  // having queued while the editor waited, are all kept; a pause without keys runs out.
  EditorRig typedAhead;
  typedAhead.plat.feedTogether({keys::AltG, keys::Right, keys::Right});
  runFrom(typedAhead, [](kob::EditorState& st) { st.cursorCol = 5; });
  EXPECT_EQ(typedAhead.rowText(1, 5, 8), B5("──"));
  EXPECT_EQ(typedAhead.plat.nowMicros(), typedAhead.plat.pauses.at(0) * int64_t{1000});
  EditorRig alone;
  alone.plat.feed(keys::AltG);
  runFrom(alone, [](kob::EditorState&) {});
  EXPECT_EQ(alone.plat.nowMicros(), alone.plat.pauses.at(0) * int64_t{1000});
}

// Ctrl-J (a lone LF) does nothing, like the other control bytes but 8, 9 and 13.
TEST(Dispatch, CtrlJDoesNothing) {
  EditorRig rig;
  rig.plat.feed(Key::byte(10));
  runFrom(rig, [](kob::EditorState& st) {
    st.cursorRow = 4;
    st.cursorCol = 9;
  });
  EXPECT_EQ(rig.st().cursorRow, 4);
  EXPECT_EQ(rig.st().cursorCol, 9);
  EXPECT_EQ(rig.rowText(4), std::string(80, ' '));
}

// A Chinese character typed (or pasted) in grid mode arrives as two byte keys at once: text is
// never dropped, neither half of a character nor a character behind another key.
TEST(Dispatch, TypedBig5CharactersAreNeverDropped) {
  const Key ni1 = Key::byte(0xA7), ni2 = Key::byte(0x41), hao1 = Key::byte(0xA6), hao2 = Key::byte(0x6E);
  struct Case {
    const char* name;
    std::function<void(kob::ScriptedPlatform&)> feed;
    std::string row;  // columns 5 to 8 afterwards
    int wantCol;
  };
  const Case cases[] = {
      {"one character", [&](kob::ScriptedPlatform& p) { p.feedTogether({ni1, ni2}); }, B5("你") + "  ", 7},
      {"two characters",
       [&](kob::ScriptedPlatform& p) { p.feedTogether({ni1, ni2, hao1, hao2}); }, B5("你好"), 9},
      {"a character behind an arrow",
       [&](kob::ScriptedPlatform& p) { p.feedTogether({keys::Right, hao1, hao2}); }, " " + B5("好") + " ", 8},
  };
  for (const Case& c : cases) {
    EditorRig rig;
    c.feed(rig.plat);
    runFrom(rig, [](kob::EditorState& st) {
      st.traceMode = 'G';
      st.cursorRow = 3;
      st.cursorCol = 5;
    });
    EXPECT_EQ(rig.rowText(3, 5, 8), c.row) << c.name;
    EXPECT_EQ(rig.st().cursorCol, c.wantCol) << c.name;
    EXPECT_TRUE(rig.plat.exhausted()) << c.name;
  }
}

// Whatever an operation leaves behind, the loop keeps the cursor on the drawing area and the
// status line shows where it is.
TEST(Dispatch, CursorLeftOutsideTheDrawingAreaComesBack) {
  struct Case {
    int row, col, wantRow, wantCol;
  };
  const Case cases[] = {{0, 0, 1, 1}, {25, 81, 24, 80}, {-3, 40, 1, 40}, {30000, -30000, 24, 1}};
  for (const auto& c : cases) {
    EditorRig rig;
    rig.plat.feed(keys::AltA);
    runFrom(rig, [&](kob::EditorState& st) {
      st.cursorRow = static_cast<int16_t>(c.row);
      st.cursorCol = static_cast<int16_t>(c.col);
    });
    EXPECT_EQ(rig.st().cursorRow, c.wantRow) << c.row << "," << c.col;
    EXPECT_EQ(rig.st().cursorCol, c.wantCol) << c.row << "," << c.col;
    char pos[16];
    std::snprintf(pos, sizeof pos, "< %2d %2d > ", c.wantRow, c.wantCol);
    EXPECT_EQ(rig.rowText(25, 60, 69), pos);
  }
}

// Keys that run out, even inside a dialog's own wait, end the run cleanly: status 0, no
// message, the TraceFile closed.
TEST(Dispatch, RunningOutOfKeysEndsCleanly) {
  for (bool insideDialog : {false, true}) {
    EditorRig rig;
    rig.plat.feed(keys::Right);
    if (insideDialog) rig.plat.feed(keys::AltX);  // the exit question waits for its answer
    rig.ed.trace.file().open(rig.dir / "Logo1.Buf", false);
    auto r = rig.run();
    EXPECT_EQ(r.exitStatus, 0) << insideDialog;
    EXPECT_EQ(r.message, "") << insideDialog;
    EXPECT_FALSE(rig.ed.trace.file().isOpen()) << insideDialog;
    EXPECT_EQ(rig.st().cursorCol, 2) << insideDialog;
  }
}

TEST(Dispatch, ACharacterWithoutBig5CodeTypesNothingAndGivesTheRefusalCue) {
  for (bool soundOn : {true, false}) {
    EditorRig rig;
    if (!soundOn) rig.plat.feed(keys::AltQ);
    rig.plat.feed(keys::Untypable);
    rig.plat.feedText("a");
    rig.run();
    EXPECT_EQ(rig.rowText(1, 1, 2), "a ");
    EXPECT_EQ(rig.st().cursorCol, 2);
    // Cue 3 is six tones of 1000 and 1100 Hz; nothing sounds while the sound is off.
    EXPECT_EQ(rig.plat.tones.size(), soundOn ? 6u : 0u);
  }
}
