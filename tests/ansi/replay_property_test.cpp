// Seeded random runs of the operations that record, traced in relative mode from a random start
// and in absolute mode: the buffer, played on a blank screen from the start cell, gives the
// traced picture character for character.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/ansi_console.h"
#include "files/text_lines.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;

namespace {

// Two macro stamps: a two-row block of relative moves, and one of two lines whose line end
// playback drops, with a Big5 character and an attribute code.
const std::string kStampBlock = "XY\x1b[1B\x1b[2DZW";
const std::string kStampLines = "\x1b[0;1m" + B5("星") + "\r\n\x1b[1Bq!";
const std::string kStampReverse = "\x1b[0;7mAB";
const std::string kConfig = "1,1,\"STAMP1.ANS\"\r\n1,2,\"STAMP2.ANS\"\r\n1,3,\"STAMP3.ANS\"\r\n";

const std::vector<std::string>& big5Chars() {
  static const std::vector<std::string> chars = {B5("中"), B5("台"), B5("灣"), B5("藝"), B5("術")};
  return chars;
}

// How attributes are compared: not at all; the same as drawn (colour mode); or as the console
// holds them without colour mode, where text drawn in the drawing colours replays in the
// console's own and a stamp's cells in the stamp's.
enum class Attrs { None, Same, Console };

// The first cell where the buffer, played on a blank screen from (row, col), differs from the
// picture on the screen, in its character or its attribute; "" when none does.
std::string replayDiff(kobtest::StartedRig& rig, int row, int col, Attrs attrs = Attrs::None) {
  kob::TextScreen scr;
  kob::AnsiConsole con(scr);
  scr.setCursor(row, col);
  con.open();
  std::istringstream in(rig.buf());
  kob::readLinePieces(in, [&](std::string_view piece) { con.write(piece); }, [] {});
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (scr.readChar(r, c) != rig.ed.con.readChar(r, c)) {
        return "cell " + std::to_string(r) + "," + std::to_string(c) + " replays as " +
               std::to_string(scr.readChar(r, c)) + ", drawn " + std::to_string(rig.ed.con.readChar(r, c));
      }
      const uint8_t drawn = rig.ed.con.readAttr(r, c);
      const uint8_t want = attrs == Attrs::Console && drawn == rig.st().drawingAttribute() ? 0x07 : drawn;
      if (attrs != Attrs::None && scr.readAttr(r, c) != want) {
        return "cell " + std::to_string(r) + "," + std::to_string(c) + " replays in attribute " +
               std::to_string(scr.readAttr(r, c)) + ", drawn in " + std::to_string(drawn);
      }
    }
  }
  return "";
}

class TracedRun {
 public:
  TracedRun(unsigned seed, bool relative) : rng_(seed), relative_(relative) {
    kobtest::writeFile(rig_.dir / "STAMP1.ANS", kStampBlock);
    kobtest::writeFile(rig_.dir / "STAMP2.ANS", kStampLines);
    kobtest::writeFile(rig_.dir / "STAMP3.ANS", kStampReverse);
    auto& st = rig_.st();
    startRow_ = pick(1, 24);
    startCol_ = pick(1, 80);
    st.cursorRow = static_cast<int16_t>(startRow_);
    st.cursorCol = static_cast<int16_t>(startCol_);
    if (relative_) {  // as Alt-R leaves it
      st.coordMode = '0';
      st.refRow = st.cursorRow;
      st.refCol = st.cursorCol;
    }
    rig_.trace('K');
  }

  void step() {
    switch (pick(0, 21)) {
      case 0:
      case 1: typeAscii(); break;
      case 2: typeBig5(); break;
      case 3: arrows('M'); break;
      case 4: arrows('G'); break;
      case 5: pageDown('P'); break;
      case 6: pageDown('O'); break;
      case 7: mode('K'), keysDo("Alt-W", {keys::AltW}); break;
      case 8:
      case 9: cursorDialog(); break;
      case 10: clearMenu(); break;
      case 11: mode('K'), keysDo("stamp 1", {keys::AltDigit(1)}); break;
      case 12: mode('K'), keysDo("stamp 2", {keys::AltDigit(2)}); break;
      case 13: fileMenuItemD(); break;
      case 14: mode('K'), keysDo("stamp 3", {keys::AltDigit(3)}); break;
      case 15: keysDo("Alt-R", {keys::AltR}); break;
      case 16: undos(); break;
      case 17: typeControl(); break;
      case 18: lastCell(); break;
      default: unrecordedMove(); break;
    }
  }

  // The picture the buffer replays against the one on the screen, attributes included; "" when
  // they agree.
  std::string compare() {
    const std::string diff = replayDiff(rig_, startRow_, startCol_, Attrs::Console);
    if (diff.empty()) return diff;
    std::ostringstream out;
    out << diff << "; start " << startRow_ << "," << startCol_ << (relative_ ? " relative" : " absolute")
        << "; steps:";
    for (const auto& s : log_) out << " [" << s << "]";
    return out.str();
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  kob::EditorState& st() { return rig_.st(); }

  void mode(char m) {
    auto& s = st();
    if (s.traceMode != m && m == 'O') {
      s.objectText = pick(0, 1) ? "@" : "ob";
      s.objectLimit = static_cast<int16_t>(pick(1, 3));
      s.objectCount = 0;
    }
    s.traceMode = m;
    s.gridMode = m == 'G' ? 'G' : ' ';
  }

  void keysDo(const std::string& what, const std::vector<Key>& ks) {
    std::string where = what + " @" + std::to_string(st().cursorRow) + "," + std::to_string(st().cursorCol);
    log_.push_back(where);
    rig_.feedKeys(ks);
    rig_.loop();
    // While the buffer is empty, a relative trace's first record starts from the reference (as
    // Alt-R or an undo left it): playback is taken to start there.
    if (st().coordMode == '0' && rig_.buf().empty()) {
      startRow_ = st().refRow;
      startCol_ = st().refCol;
    }
  }

  static std::vector<Key> text(const std::string& t) {
    std::vector<Key> ks;
    for (char ch : t) ks.push_back(Key::byte(static_cast<uint8_t>(ch)));
    return ks;
  }
  static std::string twoDigits(int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

  void typeAscii() {
    mode("KPM"[pick(0, 2)]);
    std::string t;
    for (int n = pick(1, 4); n > 0; --n) t.push_back(static_cast<char>(pick(33, 126)));
    keysDo("type " + t, text(t));
  }

  void typeBig5() {
    mode('K');
    keysDo("type Big5", text(big5Chars()[static_cast<size_t>(pick(0, 4))]));
  }

  // A byte the console acts on typed into a cell, with text after it that the console could join
  // to it; now and then after a first byte of a pair.
  void typeControl() {
    mode('K');
    std::vector<Key> ks;
    if (pick(0, 2) == 0) ks.push_back(Key::byte(static_cast<uint8_t>(big5Chars()[0][0])));
    ks.push_back(Key::byte(27));
    for (Key k : text("[1C5")) ks.push_back(k);
    keysDo("type Esc [1C5", ks);
  }

  // The cursor put in the last cell (moves that record nothing), then a pair, a stamp or text.
  void lastCell() {
    st().cursorRow = 24;
    st().cursorCol = static_cast<int16_t>(pick(0, 1) ? 80 : 79);
    switch (pick(0, 2)) {
      case 0: typeBig5(); break;
      case 1: pageDown('O'); break;
      default: typeAscii(); break;
    }
  }

  // One to three undos, and sometimes a redo.
  void undos() {
    std::vector<Key> ks(static_cast<size_t>(pick(1, 3)), keys::AltU);
    if (pick(0, 2) == 0) ks.push_back(keys::AltN);
    keysDo("undo x" + std::to_string(ks.size()), ks);
  }

  void arrows(char m) {
    mode(m);
    static const Key dirs[] = {keys::Up, keys::Down, keys::Left, keys::Right};
    std::vector<Key> ks;
    for (int n = pick(1, 4); n > 0; --n) ks.push_back(dirs[pick(0, 3)]);
    keysDo(std::string("arrows ") + m, ks);
  }

  void pageDown(char m) {
    mode(m);
    keysDo(std::string("PgDn ") + m, {keys::PgDn});
  }

  void unrecordedMove() {
    mode('K');
    static const Key moves[] = {keys::Enter, keys::Tab, keys::Home, keys::End,
                                keys::Up,    keys::Down, keys::Left, keys::Right};
    keysDo("move", {moves[pick(0, 7)]});
  }

  void clearMenu() {
    mode('K');
    const char fn = "RLWBTS"[pick(0, 5)];
    keysDo(std::string("clear ") + fn, {keys::AltE, Key::byte(static_cast<uint8_t>(fn)), keys::Enter});
  }

  void fileMenuItemD() {
    mode('K');
    std::vector<Key> ks = {keys::AltF, Key::byte('D')};
    for (Key k : text("stamp1.ans")) ks.push_back(k);
    ks.push_back(keys::Enter);
    ks.push_back(keys::Esc);
    keysDo("item D", ks);
  }

  // One run of Alt-J with one to four of its functions, the cursor and the stack followed here.
  void cursorDialog() {
    mode('K');
    int row = st().cursorRow, col = st().cursorCol;
    std::vector<std::pair<int, int>> stack;
    std::vector<Key> ks = {keys::AltJ};
    std::string what = "Alt-J";
    for (int n = pick(1, 4); n > 0; --n) {
      const int v = pick(1, 9);
      what += " " + std::to_string(v);
      ks.push_back(Key::byte(static_cast<uint8_t>('0' + v)));
      ks.push_back(keys::Enter);
      switch (v) {
        case 1:
          row = pick(1, 24);
          col = pick(1, 80);
          for (Key k : text(twoDigits(row))) ks.push_back(k);
          ks.push_back(keys::Enter);
          for (Key k : text(twoDigits(col))) ks.push_back(k);
          ks.push_back(keys::Enter);
          what += "(" + std::to_string(row) + "," + std::to_string(col) + ")";
          break;
        case 2:
        case 3:
        case 4:
        case 5: {
          const int room = v == 2 ? row - 1 : v == 3 ? 24 - row : v == 4 ? 80 - col : col - 1;
          const int m = pick(0, std::min(room, 99));
          for (Key k : text(twoDigits(m))) ks.push_back(k);
          ks.push_back(keys::Enter);
          if (v == 2) row -= m;
          if (v == 3) row += m;
          if (v == 4) col += m;
          if (v == 5) col -= m;
          what += "(" + std::to_string(m) + ")";
          break;
        }
        case 6:
          if (stack.size() >= 20) {
            ks.push_back(Key::byte(' '));  // the full-stack message waits for a key
          } else {
            stack.emplace_back(row, col);
          }
          break;
        case 7:
          if (stack.empty()) {
            ks.push_back(Key::byte(' '));  // the empty-stack message waits for a key
          } else {
            row = stack.back().first;
            col = stack.back().second;
            stack.pop_back();
          }
          break;
        default:
          break;
      }
    }
    ks.push_back(keys::Enter);  // the empty choice ends the dialog
    keysDo(what, ks);
  }

  kobtest::StartedRig rig_{kConfig};
  std::mt19937 rng_;
  bool relative_;
  int startRow_ = 1, startCol_ = 1;
  std::vector<std::string> log_;
};

}  // namespace

TEST(ReplayProperty, EveryRecordingOperationReplaysInPlace) {
  constexpr int kRuns = 150, kSteps = 40;
  int failures = 0;
  for (int relative = 0; relative <= 1; ++relative) {
    for (unsigned seed = 1; seed <= kRuns; ++seed) {
      TracedRun run(seed * 7919u + static_cast<unsigned>(relative), relative == 1);
      for (int i = 0; i < kSteps; ++i) run.step();
      const std::string diff = run.compare();
      if (!diff.empty() && failures++ < 3) ADD_FAILURE() << "seed " << seed << ": " << diff;
    }
  }
  EXPECT_EQ(failures, 0);
}

// The cases found by hand, each traced in relative mode from (1, 1): what follows Alt-W, an
// Alt-J set position or move, and a stamped block lands where it was drawn; so does a byte
// typed at (24, 1) right after one in the last cell of row 24.
TEST(ReplayProperty, TheCasesFoundByHandReplayInPlace) {
  auto typed = [](const std::string& t) {
    std::vector<Key> ks;
    for (char ch : t) ks.push_back(Key::byte(static_cast<uint8_t>(ch)));
    return ks;
  };
  auto join = [](std::initializer_list<std::vector<Key>> parts) {
    std::vector<Key> ks;
    for (const auto& p : parts) ks.insert(ks.end(), p.begin(), p.end());
    return ks;
  };
  const std::vector<Key> down3 = {keys::Down, keys::Down, keys::Down};
  struct Case {
    const char* name;
    std::vector<Key> keys;
    bool absolute = false;  // traced from absolute codes, as after start-up
    bool colour = false;
    const char* object = nullptr;  // traced in mode O with this object
    bool topRow = false;           // row 1 begins with "TOP ROW" and keeps it
  };
  const std::vector<Key> lastCell = {keys::Up, keys::End};
  const Case cases[] = {
      {"W after Alt-W at 4,8", join({down3, typed("\t"), {keys::Left, keys::Left, keys::AltW}, typed("W")})},
      {"S after Alt-J set position 9,30", join({{keys::AltJ}, typed("1\r09\r30\r\r"), typed("S")})},
      {"J after Alt-J right 5", join({typed("ab"), {keys::AltJ}, typed("4\r05\r\r"), typed("J")})},
      {"Q after a block stamped at 5,11",
       join({typed("A"), {keys::Down, keys::Down, keys::Down, keys::Down}, typed("\t"), {keys::AltDigit(1)},
             typed("\t"), {keys::Right}, typed("Q")})},
      {"a byte at 24,1 after one at 24,80",
       join({{keys::Left}, typed("x"), {keys::Up}, typed("y")})},
      {"b after a, Alt-R and Alt-U", join({typed("a"), {keys::AltR, keys::AltU}, typed("b")}), true},
      {"XY after a, Alt-L, Alt-R and two Alt-U",
       join({typed("a"), {keys::AltL, keys::Enter, keys::AltR, keys::AltU, keys::AltU}, typed("XY")}), true, true},
      {"b after moves without records and Alt-R",
       join({typed("a"), {keys::Down, keys::Down, keys::AltR}, typed("b")}), true},
      {"5 after a typed Esc", typed("\x1b" "5")},
      {"xyz after a stamp in reverse", join({{keys::AltDigit(3)}, typed("xyz")})},
      {"a Big5 character typed in the last cell", join({typed("TOP ROW"), lastCell, typed(B5("力"))}), false, false,
       nullptr, true},
      {"an object stamped over the last cell", join({typed("TOP ROW"), lastCell, {keys::Left, keys::PgDn}}), false,
       false, "obj", true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<kobtest::StartedRig> made = c.colour ? std::make_unique<kobtest::StartedRig>(kobtest::ColourMode{}, kConfig)
                                                         : std::make_unique<kobtest::StartedRig>(kConfig);
    kobtest::StartedRig& rig = *made;
    kobtest::writeFile(rig.dir / "STAMP1.ANS", kStampBlock);
    kobtest::writeFile(rig.dir / "STAMP3.ANS", kStampReverse);
    if (!c.absolute) {
      rig.st().coordMode = '0';
      rig.st().refRow = 1;
      rig.st().refCol = 1;
    }
    rig.trace('K');
    if (c.object != nullptr) {
      rig.st().traceMode = 'O';
      rig.st().objectText = c.object;
      rig.st().objectLimit = 2;
    }
    rig.feedKeys(c.keys);
    rig.loop();
    EXPECT_EQ(replayDiff(rig, 1, 1, c.colour ? Attrs::Same : Attrs::Console), "") << c.name;
    if (c.topRow) {
      EXPECT_EQ(rig.rowText(1, 1, 7), "TOP ROW") << c.name;
    }
  }
}

// An undone record takes playback's console back with it: ESC[K after Alt-U is placed where
// the editor's cursor is, not where the undone record would have left playback's cursor.
TEST(ReplayProperty, UndoTakesPlaybacksCursorBack) {
  kobtest::StartedRig rig(kConfig);
  rig.trace('K');
  rig.st().cursorRow = 5;
  rig.st().cursorCol = 1;
  rig.plat.feedText("abcdef");
  rig.feedKeys({keys::Home});
  rig.plat.feedText("Z");
  rig.feedKeys({keys::Down});
  rig.plat.feedText("x");
  rig.feedKeys({keys::AltU, keys::Right, keys::AltJ});
  rig.plat.feedText("9\r\r");
  rig.loop();
  EXPECT_EQ(rig.rowText(5, 1, 6), "Zbcdef");
  EXPECT_EQ(replayDiff(rig, 1, 1), "");
}
