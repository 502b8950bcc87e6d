// Undo (Alt-U) and redo (Alt-N): the screen, the editor's state and the trace buffer go back
// to exactly how they were before a step and forward to exactly how they were after it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ansi/trace.h"
#include "console/ansi_console.h"
#include "core/status_line.h"
#include "core/undo.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kob::HistoryStop;
using kobtest::StartedRig;
using kobtest::writeFile;

namespace {

std::vector<Key> text(const std::string& s) {
  std::vector<Key> v;
  for (char c : s) v.push_back(Key::byte(static_cast<uint8_t>(c)));
  return v;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What undo and redo must give back: the picture, the editor's state and the trace buffer.
struct Taken {
  std::string picture;
  kob::EditorState st;
  std::string buffer;
};

Taken take(StartedRig& rig) {
  kob::EditorState st = rig.st();
  st.lastKey = Key{};  // the key just handled is no part of the state
  return {rig.pictureBytes(), st, rig.buf()};
}

// The names of the fields in which two states differ.
std::string differences(const kob::EditorState& a, const kob::EditorState& b) {
  std::string d;
  auto f = [&d](bool same, const char* name) {
    if (!same) d += std::string(d.empty() ? "" : ", ") + name;
  };
  f(a.cursorRow == b.cursorRow && a.cursorCol == b.cursorCol, "cursor");
  f(a.insertMode == b.insertMode, "insertMode");
  f(a.fgBase == b.fgBase && a.fgFlags == b.fgFlags && a.bgColour == b.bgColour, "colours");
  f(a.soundOn == b.soundOn, "soundOn");
  f(a.gridMode == b.gridMode && a.coordMode == b.coordMode, "modes");
  f(a.refRow == b.refRow && a.refCol == b.refCol, "ref");
  f(a.traceMode == b.traceMode && a.traceBufferNo == b.traceBufferNo && a.traceFileName == b.traceFileName,
    "trace");
  f(a.recordCount == b.recordCount, "recordCount");
  f(a.pendingText == b.pendingText && a.pendingRow == b.pendingRow && a.pendingCol == b.pendingCol, "pending");
  f(a.gridChar == b.gridChar && a.prevGridKey == b.prevGridKey && a.gridReverse == b.gridReverse, "grid");
  f(a.objectText == b.objectText && a.objectLimit == b.objectLimit && a.objectCount == b.objectCount &&
        a.objectTrail == b.objectTrail,
    "object");
  f(a.macroSet == b.macroSet && a.playFileName == b.playFileName, "macro");
  f(a.pickRow == b.pickRow && a.pickCol == b.pickCol, "pick");
  f(a.cellText == b.cellText && a.cellFirstByte == b.cellFirstByte, "cell");
  if (d.empty() && !(a == b)) d = "other";
  return d;
}

void expectSame(const Taken& got, const Taken& want, const std::string& what) {
  EXPECT_EQ(got.picture, want.picture) << what;
  EXPECT_EQ(differences(got.st, want.st), "") << what;
  EXPECT_EQ(got.buffer, want.buffer) << what;
}

void run(StartedRig& rig, const std::vector<Key>& ks) {
  rig.feedKeys(ks);
  rig.loop();
}

// Some screen message shown while waiting for a key holds text.
bool shown(const StartedRig& rig, std::string_view text) {
  for (const auto& s : rig.seen)
    for (int r = 8; r <= 12; ++r)
      if (kobtest::cells(s, r).find(text) != std::string::npos) return true;
  return false;
}

// An editor with a macro, a symbol table and a text file to import, a picture on rows 3 to 6,
// and the cursor at row 4, column 5.
struct UndoRig : StartedRig {
  UndoRig() : StartedRig(" 1  1 q.mac\r\n") {
    writeFile(dir / "q.mac", "\x1b[0;31mQ\x1b[s");
    writeFile(dir / "Special.Tab", "AB\r\nCD\r\n");
    writeFile(dir / "pic.txt", "imported line\r\nsecond\r\n");
    for (int r = 3; r <= 6; ++r) ed.con.writeAt(r, 1, "row " + std::to_string(r) + " of the picture");
    ed.con.writeAt(5, 30, B5("中文字"));
    st().cursorRow = 4;
    st().cursorCol = 5;
    kob::drawStatusLine(ed);  // as the main loop leaves it: the cell under the cursor read
  }
};

}  // namespace

TEST(Undo, EachKindOfStepGoesBackAndForwardExactly) {
  struct Case {
    const char* what;
    char trace;  // 'N' for no tracing
    char coord;
    std::function<void(StartedRig&)> setup;
    std::vector<Key> prefix;  // keys before the step, themselves steps or not
    std::vector<Key> step;
  };
  const auto none = [](StartedRig&) {};
  const Case cases[] = {
      {"typed character, tenth record with its line break", 'K', '1',
       [](StartedRig& r) { r.st().recordCount = 7; }, text("ab"), text("x")},
      {"typed character, relative codes", 'K', '0', none, text("ab") + std::vector<Key>{keys::Down}, text("x")},
      {"typed character in insert mode", 'K', '1', [](StartedRig& r) { r.st().insertMode = 1; }, {}, text("x")},
      {"typed character without tracing", 'N', '1', none, text("ab"), text("x")},
      {"Big5 pair, one step", 'K', '0', none, text("ab"), text(B5("圖"))},
      {"Backspace", 'K', '1', none, text("ab"), {keys::Backspace}},
      {"Del", 'K', '1', none, text("ab"), {keys::Del}},
      {"Alt-I", 'K', '1', none, text("ab"), {keys::AltI}},
      {"Alt-Y", 'K', '1', none, text("ab"), {keys::AltY}},
      {"Alt-E, clear a row", 'K', '0', none, text("ab"), std::vector<Key>{keys::AltE} + text("R\r")},
      {"grid stroke", 'G', '1', [](StartedRig& r) { r.st().gridMode = 'G'; }, {keys::Right, keys::Down},
       {keys::Down}},
      {"PgDn in mode P", 'P', '1', none, text("ab"), {keys::PgDn}},
      {"PgDn in mode O, the oldest stamp erased", 'O', '0',
       [](StartedRig& r) {
         r.st().objectText = "@@";
         r.st().objectLimit = 2;
       },
       {keys::PgDn, keys::Down}, {keys::PgDn}},
      {"move in mode M", 'M', '0', none, text("ab"), {keys::Up}},
      {"Alt-W", 'K', '1', none, text("ab"), {keys::AltW}},
      {"Alt-C", 'K', '1', none, text("ab"), std::vector<Key>{keys::AltC} + text("15\r")},
      {"Alt-J", 'K', '1', none, text("ab"), std::vector<Key>{keys::AltJ} + text("3\r2\r\r")},
      {"macro key", 'K', '1', none, text("ab"), {keys::AltDigit(1)}},
      {"macro key without tracing", 'N', '1', none, text("ab"), {keys::AltDigit(1)}},
      {"symbol picker", 'K', '0', none, text("ab"), {keys::AltZ, keys::Right, keys::Enter}},
      {"text import", 'N', '1', none, text("ab"),
       std::vector<Key>{keys::AltF} + text("Cpic.txt\r") + std::vector<Key>{keys::Esc}},
  };
  for (const auto& c : cases) {
    UndoRig rig;
    c.setup(rig);
    rig.st().coordMode = c.coord;
    rig.st().refRow = 4;
    rig.st().refCol = 5;
    if (c.trace != 'N') rig.trace(c.trace);
    run(rig, c.prefix);
    const Taken before = take(rig);
    run(rig, c.step);
    const Taken after = take(rig);
    ASSERT_TRUE(after.picture != before.picture || after.buffer != before.buffer || !(after.st == before.st))
        << c.what;
    const size_t kept = rig.ed.undo.undoable();

    run(rig, {keys::AltU});
    expectSame(take(rig), before, std::string(c.what) + ", undone");
    EXPECT_EQ(rig.ed.undo.undoable(), kept - 1) << c.what;
    run(rig, {keys::AltN});
    expectSame(take(rig), after, std::string(c.what) + ", redone");
    // Once more both ways: the redo put back what the next undo needs.
    run(rig, {keys::AltU});
    expectSame(take(rig), before, std::string(c.what) + ", undone again");
    EXPECT_EQ(rig.cue1Count(), 0) << c.what;
  }
}

TEST(Undo, FiveHundredStepsInARowAndTheOldestDropped) {
  StartedRig rig;
  rig.st().coordMode = '0';
  rig.trace('K');
  std::vector<Key> typing;
  for (int i = 0; i < 600; ++i) typing.push_back(Key::byte(static_cast<uint8_t>('a' + i % 26)));
  run(rig, std::vector<Key>(typing.begin(), typing.begin() + 100));
  const Taken kept = take(rig);
  run(rig, std::vector<Key>(typing.begin() + 100, typing.end()));
  EXPECT_EQ(rig.ed.undo.undoable(), 500u);
  EXPECT_LT(rig.ed.undo.memoryUsed(), 4u << 20);

  run(rig, std::vector<Key>(500, keys::AltU));
  expectSame(take(rig), kept, "500 undos");
  EXPECT_EQ(rig.cue1Count(), 0);
  rig.watch();
  run(rig, {keys::AltU});
  expectSame(take(rig), kept, "one undo too many");
  EXPECT_EQ(rig.cue1Count(), 1);
  EXPECT_TRUE(shown(rig, kob::historyStopText(HistoryStop::Oldest)));
}

TEST(Undo, AtEachStoppingPointTheCueSoundsAndNothingChanges) {
  struct Case {
    const char* what;
    std::vector<Key> keys;  // after two typed characters while tracing in mode K
    HistoryStop why;
  };
  const Case cases[] = {
      {"tracing switched off", std::vector<Key>{keys::AltT} + text("N\r"), HistoryStop::TraceChanged},
      {"another trace buffer", std::vector<Key>{keys::AltT} + text("K\r2\r\r"), HistoryStop::TraceChanged},
      {"another mode, same buffer kept", std::vector<Key>{keys::AltT} + text("P\r1\rn\r"),
       HistoryStop::TraceChanged},
      {"the same buffer emptied", std::vector<Key>{keys::AltT} + text("K\r1\r\r"), HistoryStop::BufferRewritten},
      {"grid tracing ended by Alt-G", {keys::AltG}, HistoryStop::TraceChanged},
      {"the shell", {keys::AltO}, HistoryStop::Shell},
      {"file menu item 5", std::vector<Key>{keys::AltF} + text("53\rn") + std::vector<Key>{keys::Esc},
       HistoryStop::BufferRewritten},
      {"file menu item 6", std::vector<Key>{keys::AltF} + text("6\x1b") + std::vector<Key>{keys::Esc},
       HistoryStop::BufferRewritten},
      {"file menu item 7", std::vector<Key>{keys::AltF} + text("7pic.txt\r\x1b") + std::vector<Key>{keys::Esc},
       HistoryStop::BufferRewritten},
      {"file menu item D", std::vector<Key>{keys::AltF} + text("Dnone.ans\r") + std::vector<Key>{keys::Esc},
       HistoryStop::BufferRewritten},
      {"file menu item 4 onto the trace buffer",
       std::vector<Key>{keys::AltF} + text("43\rLogo1.Buf\rR") + std::vector<Key>{keys::Esc},
       HistoryStop::BufferRewritten},
  };
  for (const auto& c : cases) {
    UndoRig rig;
    writeFile(rig.dir / "Logo3.Buf", "three\r\n");
    const bool grid = c.keys == std::vector<Key>{keys::AltG};
    if (grid) rig.st().gridMode = 'G';
    rig.trace(grid ? 'G' : 'K');
    run(rig, text("ab") + c.keys);
    const Taken before = take(rig);
    const int cues = rig.cue1Count();
    rig.watch();
    run(rig, {keys::AltU});
    expectSame(take(rig), before, c.what);
    EXPECT_EQ(rig.cue1Count(), cues + 1) << c.what;
    EXPECT_TRUE(shown(rig, kob::historyStopText(c.why))) << c.what;
  }
  // Right after start-up, and Alt-N with nothing undone.
  UndoRig rig;
  rig.watch();
  const Taken before = take(rig);
  run(rig, {keys::AltU, keys::AltN});
  expectSame(take(rig), before, "nothing done yet");
  EXPECT_EQ(rig.cue1Count(), 2);
  EXPECT_TRUE(shown(rig, kob::historyStopText(HistoryStop::Start)));
}

TEST(Undo, ViewsTheExitQuestionAndSwitchesKeepTheHistory) {
  UndoRig rig;
  rig.trace('K');
  const Taken start = take(rig);
  run(rig, text("a"));
  const Taken one = take(rig);
  run(rig, text("b") + std::vector<Key>{keys::AltV} + text("1x") + std::vector<Key>{keys::AltP} + text("1x") +
               std::vector<Key>{keys::AltX} + text("n") +
               std::vector<Key>{keys::AltH, keys::Esc, keys::Down, keys::Enter, keys::Ins, keys::Ins, keys::AltQ,
                                keys::AltQ});
  EXPECT_EQ(rig.ed.undo.undoable(), 2u);
  EXPECT_EQ(rig.cue1Count(), 1);  // the exit question's own
  run(rig, {keys::AltU});
  expectSame(take(rig), one, "b undone");
  run(rig, {keys::AltU});
  expectSame(take(rig), start, "a undone");
  EXPECT_EQ(rig.cue1Count(), 1);
}

// A step keeps only the rows it drew on: one that grows upwards and downwards over the picture
// (a paste with moves in it) gives all of them back, and the rows between them too.
TEST(Undo, AStepOverRowsFarApartGivesBackEachOfThem) {
  UndoRig rig;
  rig.trace('K');
  rig.st().cursorRow = 10;
  run(rig, text("z"));
  const Taken before = take(rig);
  std::vector<Key> paste = {keys::PasteBegin};
  paste = paste + text("a") + std::vector<Key>(6, keys::Up) + text("b") + std::vector<Key>(10, keys::Down) +
          text("c") + std::vector<Key>(12, keys::Up) + text("d") + std::vector<Key>{keys::PasteEnd};
  run(rig, paste);
  const Taken after = take(rig);
  ASSERT_EQ(rig.rowText(4, 7, 7), "b");
  ASSERT_EQ(rig.rowText(2, 9, 9), "d");
  run(rig, {keys::AltU});
  expectSame(take(rig), before, "undone");
  run(rig, {keys::AltN});
  expectSame(take(rig), after, "redone");
  run(rig, {keys::AltU});
  expectSame(take(rig), before, "undone again");
}

TEST(Undo, ANewStepClearsTheRedoList) {
  StartedRig rig;
  rig.trace('K');
  run(rig, text("abc") + std::vector<Key>{keys::AltU, keys::AltU, keys::AltN} + text("x"));
  const Taken now = take(rig);
  EXPECT_EQ(now.buffer, kobtest::pos(1, 1) + "a" + kobtest::pos(1, 2) + "b" + kobtest::pos(1, 3) + "x");
  run(rig, {keys::AltN});
  expectSame(take(rig), now, "nothing to redo");
  EXPECT_EQ(rig.cue1Count(), 1);
}

TEST(Undo, APairsSecondByteIsNeverAFirstByteForTheNextStep) {
  // A key that does nothing between the two bytes of a character keeps typing's pair together
  // but parts undo's steps: the second byte is a step of its own, and the letter after it is
  // another one, not a partner merged into it.
  const std::string tu = B5("圖");
  for (char trace : {'N', 'K'}) {
    StartedRig rig;
    if (trace != 'N') rig.trace(trace);
    run(rig, text(tu.substr(0, 1)) + std::vector<Key>{Key::byte(1)} + text(tu.substr(1)));
    const Taken pair = take(rig);
    run(rig, text("x"));
    run(rig, {keys::AltU});
    expectSame(take(rig), pair, std::string("undo after the pair, trace ") + trace);
  }
}

TEST(Undo, ABufferAppendedToByAnotherWriterIsNeverCut) {
  UndoRig rig;
  rig.trace('K');
  run(rig, text("ab"));
  const std::string foreign = rig.buf() + "written by another program";
  writeFile(rig.dir / "Logo1.Buf", foreign);
  rig.watch();
  run(rig, {keys::AltU});
  EXPECT_EQ(rig.buf(), foreign);
  EXPECT_EQ(rig.rowText(4, 5, 6), "a ");  // the picture is restored: "b" is gone
  EXPECT_EQ(rig.st().cursorCol, 6);
  EXPECT_EQ(rig.st().recordCount, 2);  // the records stay, and so does their count
  EXPECT_EQ(rig.cue1Count(), 1);
  EXPECT_FALSE(rig.seen.empty());
  EXPECT_TRUE(shown(rig, B5("暫存區被別的程式改過: 畫面已復原, 記錄保留")));
  // Further back, and forward again: the buffer is never touched.
  run(rig, {keys::AltU, keys::AltN, keys::AltN});
  EXPECT_EQ(rig.buf(), foreign);
  EXPECT_EQ(rig.rowText(4, 5, 6), "ab");
}

// Random steps while tracing (only kinds that record all they draw), random undos and redos:
// the final buffer, played on a blank screen, draws the final picture, so no undone step
// shows in the animation. In colour mode the colour dialog and the half paint join in, and the
// attributes must match as well.
TEST(UndoReplay, RandomStepsUndosAndRedosLeaveNoTraceOfUndoneSteps) {
  const std::string pairs = B5("中文圖畫字");
  struct Session {
    char coord, mode;
    bool colour;
  };
  const Session sessions[] = {{'1', 'K', false}, {'0', 'K', false}, {'0', 'M', false}, {'1', 'M', false},
                              {'0', 'G', false}, {'1', 'G', false}, {'1', 'K', true},  {'0', 'K', true}};
  for (const Session s : sessions) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      std::mt19937 rng(seed * 7919u + static_cast<unsigned>(s.mode) + (s.colour ? 1u : 0u));
      auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
      std::vector<Key> ks;
      int undos = 0;
      while (ks.size() < 400) {
        const int r = pick(100);
        if (r < 35) {
          ks.push_back(Key::byte(static_cast<uint8_t>(' ' + pick(95))));
        } else if (r < 45) {
          const size_t i = static_cast<size_t>(pick(5)) * 2;
          ks.push_back(Key::byte(static_cast<uint8_t>(pairs[i])));
          ks.push_back(Key::byte(static_cast<uint8_t>(pairs[i + 1])));
        } else if (r < 62) {
          const Key arrows[] = {keys::Up, keys::Down, keys::Left, keys::Right};
          ks.push_back(arrows[pick(4)]);
        } else if (r < 67) {
          const Key others[] = {keys::Home, keys::End, keys::Enter};
          ks.push_back(others[pick(3)]);
        } else if (r < 70) {
          if (!s.colour) continue;
          if (pick(2)) {
            ks.push_back(keys::AltM);
          } else {  // a colour from the dialog: moves over its table, then Enter
            ks.push_back(keys::AltL);
            for (int n = pick(8); n > 0; --n) ks.push_back(pick(2) ? keys::Right : keys::Down);
            ks.push_back(keys::Enter);
          }
        } else if (r < 88) {
          ks.push_back(keys::AltU);
          ++undos;
        } else {
          ks.push_back(keys::AltN);
        }
      }
      std::unique_ptr<StartedRig> made =
          s.colour ? std::make_unique<StartedRig>(kobtest::ColourMode{}) : std::make_unique<StartedRig>();
      StartedRig& rig = *made;
      rig.st().cursorRow = 3;
      rig.st().cursorCol = 7;
      rig.st().coordMode = s.coord;
      rig.st().refRow = 3;
      rig.st().refCol = 7;
      rig.trace(s.mode);
      if (s.mode == 'G') rig.st().gridMode = 'G';
      run(rig, ks);
      rig.ed.trace.file().close();
      std::string buffer;
      const std::string raw = rig.buf();
      for (size_t i = 0; i < raw.size(); ++i) {  // line breaks carry no meaning on playback
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
          ++i;
          continue;
        }
        buffer.push_back(raw[i]);
      }
      kob::TextScreen play;
      kob::AnsiConsole ansi(play);
      for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 80; ++c) play.setCell(r, c, ' ', 0x07);
      play.setCursor(3, 7);
      ansi.open();
      ansi.write(buffer);
      int wrong = 0;
      for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 80; ++c) {
          wrong += play.readChar(r, c) != rig.ed.con.readChar(r, c);
          if (s.colour) wrong += play.readAttr(r, c) != rig.ed.con.readAttr(r, c);
        }
      EXPECT_EQ(wrong, 0) << s.coord << s.mode << (s.colour ? " colour" : "") << " seed " << seed;
      EXPECT_GT(undos, 0);
    }
  }
}

// Colour mode: a macro leaves playback in its own colours, a character then records the drawing
// colours' code first. Undoing the character takes playback back to the macro's colours, so the
// next character needs the code again.
TEST(UndoReplay, PlaybackColoursGoBackWithTheStep) {
  StartedRig rig(kobtest::ColourMode{}, " 1  1 m.mac\r\n");
  writeFile(rig.dir / "m.mac", "\x1b[0;1;33;41mMAC");
  rig.trace('K');
  run(rig, std::vector<Key>{keys::AltDigit(1)} + text("a") + std::vector<Key>{keys::AltU} + text("c"));
  kob::TextScreen play;
  kob::AnsiConsole ansi(play);
  ansi.open();
  ansi.write(rig.buf());
  for (int c = 1; c <= 5; ++c) {
    EXPECT_EQ(play.readChar(1, c), rig.ed.con.readChar(1, c)) << c;
    EXPECT_EQ(play.readAttr(1, c), rig.ed.con.readAttr(1, c)) << c;
  }
}

// Another program changed the buffer between the step and Alt-U without making it longer: the
// bytes at its end are not the step's own, or the name leads to another file. Undo restores the
// picture, leaves every byte where it is and says so.
TEST(Undo, ABufferChangedByAnotherProgramKeepsItsBytes) {
  struct Case {
    const char* what;
    std::function<void(StartedRig&)> change;
  };
  const Case cases[] = {
      {"rewritten at the same length",
       [](StartedRig& r) { writeFile(r.dir / "Logo1.Buf", std::string(r.buf().size(), 'x')); }},
      {"replaced by a copy of itself",
       [](StartedRig& r) {
         writeFile(r.dir / "copy", r.buf());
         std::filesystem::rename(r.dir / "copy", r.dir / "Logo1.Buf");
       }},
  };
  for (const auto& c : cases) {
    UndoRig rig;
    rig.trace('K');
    run(rig, text("ab"));
    c.change(rig);
    const std::string changed = rig.buf();
    rig.watch();
    run(rig, {keys::AltU});
    EXPECT_EQ(rig.buf(), changed) << c.what;
    EXPECT_EQ(rig.rowText(4, 5, 6), "a ") << c.what;
    EXPECT_EQ(rig.cue1Count(), 1) << c.what;
    EXPECT_TRUE(shown(rig, B5("暫存區被別的程式改過: 畫面已復原, 記錄保留"))) << c.what;
  }
}

// The buffer removed between two keys: the first write after it fails, the next key creates the
// buffer again with its own record, and undo of that key takes exactly that record away.
TEST(Undo, AStepThatCreatedTheBufferAgainCutsItsOwnRecord) {
  UndoRig rig;
  rig.trace('K');
  run(rig, text("a"));
  std::filesystem::remove(rig.dir / "Logo1.Buf");
  run(rig, text("bc"));
  ASSERT_EQ(rig.buf(), kobtest::pos(4, 7) + "c");
  const int cues = rig.cue1Count();
  run(rig, {keys::AltU});
  EXPECT_EQ(rig.buf(), "");
  EXPECT_EQ(rig.rowText(4, 5, 7), "abo");  // the picture had "o" there
  EXPECT_EQ(rig.cue1Count(), cues);
  run(rig, {keys::AltN});
  EXPECT_EQ(rig.buf(), kobtest::pos(4, 7) + "c");
}
