// Pop-up windows and prompts: slots, rectangles, frames, messages, the FieldEditor, key prompts.
#include "console/popups.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using kob::Key;
namespace keys = kob::keys;

// The sound cues heard, read back from the recorded tones (cue 1 starts at 1900 Hz, cue 2 is a
// single 150 Hz tone, cue 3 is three pairs starting at 1000 Hz).
std::vector<int> cuesHeard(const std::vector<std::pair<double, double>>& tones) {
  // The first tone of a cue tells which it is, and the walk then skips that cue's whole length:
  // four tones, one tone or six.
  std::vector<int> cues;
  for (size_t i = 0; i < tones.size();) {
    if (tones[i].first == 1900) {
      cues.push_back(1);
      i += 4;
    } else if (tones[i].first == 150) {
      cues.push_back(2);
      i += 1;
    } else if (tones[i].first == 1000) {
      cues.push_back(3);
      i += 6;
    } else {
      // An unknown tone is kept as 0, so a stray sound makes the comparison fail instead of
      // vanishing.
      cues.push_back(0);
      i += 1;
    }
  }
  return cues;
}

// Every cell gets a character and attribute that depend on its place, so moved or lost cells show.
void fillPattern(kob::TextScreen& s) {
  // Characters run from 33 to 122, so no cell holds a blank or the 0x01 that tests overdraw with;
  // a cleared or overdrawn cell therefore differs from the pattern by its character alone. Cell
  // (1,1) gets character 41 and attribute 4.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      s.setCell(r, c, static_cast<uint8_t>(33 + (r * 7 + c) % 90), static_cast<uint8_t>((r + c * 3) % 256));
}

// Takes a copy, so later drawing does not alter the snapshot. A cell is two bytes, the character
// and then its attribute; cursor and current colours are not part of it.
std::vector<uint8_t> memory(const kob::TextScreen& s) {
  return std::vector<uint8_t>(s.data(), s.data() + kob::TextScreen::Bytes);
}

// The cells that differ between two screens, as (row, col).
std::vector<std::pair<int, int>> changedCells(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Steps cell by cell, so a cell whose character and attribute both differ is listed once. A row
  // takes 160 bytes: offset 1450 is row 1450 / 160 + 1 = 10, and the 10 bytes left over give
  // column 10 / 2 + 1 = 6.
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < kob::TextScreen::Bytes; i += 2)
    if (a[static_cast<size_t>(i)] != b[static_cast<size_t>(i)] ||
        a[static_cast<size_t>(i) + 1] != b[static_cast<size_t>(i) + 1])
      out.emplace_back(i / 160 + 1, (i % 160) / 2 + 1);
  return out;
}

// Reads a Big5 character back as its two bytes, one in each cell. The column must be at most 79,
// as the cell to the right is read too.
std::string twoCells(const kob::TextScreen& s, int r, int c) {
  return std::string{static_cast<char>(s.readChar(r, c)), static_cast<char>(s.readChar(r, c + 1))};
}

// ---------------------------------------------------------------- save-under slots

TEST(SaveUnderSlot, RoundTripRestoresRectangleOnlyAndKeepsCursorAndColours) {
  kobtest::EditorRig rig;
  auto& scr = rig.ed.con.screen();
  fillPattern(scr);
  const auto original = memory(scr);
  // More cells than a 498-cell slot would hold.
  kob::saveSlot(rig.ed.prompt(), 3, 5, 20, 70, 4);

  // The whole screen is overdrawn, not just the rectangle, so a restore that writes outside the
  // saved 18 by 66 cells would bring back pattern cells where overdrawn ones belong.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) scr.setCell(r, c, 0x01, 0x1E);
  const auto overdrawn = memory(scr);
  // Set after the save and just before the restore, so values remembered at saving time, or left
  // behind by the restoring itself, would show in the checks at the end.
  rig.ed.con.setColours(5, 3);
  rig.ed.con.setCursor(22, 9);

  kob::restoreSlot(rig.ed.prompt(), 4);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const bool inside = r >= 3 && r <= 20 && c >= 5 && c <= 70;
      const auto& want = inside ? original : overdrawn;
      // The same offset serves both snapshots: the character is at off and the attribute at off +
      // 1.
      const size_t off = static_cast<size_t>(kob::TextScreen::offsetOf(r, c));
      ASSERT_EQ(scr.readChar(r, c), want[off]) << r << "," << c;
      ASSERT_EQ(scr.readAttr(r, c), want[off + 1]) << r << "," << c;
    }
  EXPECT_EQ(scr.cursorRow(), 22);
  EXPECT_EQ(scr.cursorCol(), 9);
  EXPECT_EQ(scr.foreground(), 5);
  EXPECT_EQ(scr.background(), 3);
}

TEST(SaveUnderSlot, WholeScreenFitsInOneSlot) {
  kobtest::EditorRig rig;
  auto& scr = rig.ed.con.screen();
  fillPattern(scr);
  const auto original = memory(scr);
  // Uses slot 10, the highest number accepted, together with the largest rectangle: 25 by 80 is
  // 2000 cells.
  kob::saveSlot(rig.ed.prompt(), 1, 1, 25, 80, 10);
  rig.ed.con.clearScreen();
  kob::restoreSlot(rig.ed.prompt(), 10);
  EXPECT_EQ(memory(scr), original);
}

TEST(SaveUnderSlot, RectanglesOffTheScreenAreClippedOrRefused) {
  kobtest::EditorRig rig;
  auto& scr = rig.ed.con.screen();
  fillPattern(scr);
  const auto original = memory(scr);

  // Partly off the screen: the part on it is kept.
  kob::saveSlot(rig.ed.prompt(), 20, 70, 40, 200, 5);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) scr.setCell(r, c, 0x01, 0x1E);
  const auto overdrawn = memory(scr);
  kob::restoreSlot(rig.ed.prompt(), 5);
  // Compared with the overdrawn screen, each changed cell must lie in the clipped part and hold
  // its old character again. The count that follows shows that none was missed: rows 20 to 25 and
  // columns 70 to 80 make 6 by 11 cells.
  for (auto [r, c] : changedCells(overdrawn, memory(scr))) {
    EXPECT_TRUE(r >= 20 && c >= 70) << r << "," << c;
    EXPECT_EQ(scr.readChar(r, c), original[static_cast<size_t>(kob::TextScreen::offsetOf(r, c))]);
  }
  EXPECT_EQ(changedCells(overdrawn, memory(scr)).size(), 6u * 11u);

  // Wholly off the screen: the slot's old content is dropped, restoring it changes nothing.
  kob::saveSlot(rig.ed.prompt(), 1, 1, 2, 2, 6);
  kob::saveSlot(rig.ed.prompt(), 30, 1, 40, 80, 6);
  const auto before = memory(scr);
  kob::restoreSlot(rig.ed.prompt(), 6);
  EXPECT_EQ(memory(scr), before);

  // Slot numbers outside 0..10 are ignored.
  kob::saveSlot(rig.ed.prompt(), 1, 1, 5, 5, 11);
  kob::saveSlot(rig.ed.prompt(), 1, 1, 5, 5, -1);
  kob::restoreSlot(rig.ed.prompt(), 11);
  kob::restoreSlot(rig.ed.prompt(), -1);
  EXPECT_EQ(memory(scr), before);
}

// ---------------------------------------------------------------- clear, shade

TEST(ClearRect, GreenBlanksInsideThenDrawingColoursSelected) {
  kobtest::EditorRig rig;
  auto& scr = rig.ed.con.screen();
  fillPattern(scr);
  const auto before = memory(scr);
  // Base colour 3 and flag 8 together make foreground 11. The three values differ from the green
  // of the blanks, so the test can tell the colours used for clearing from those left selected
  // afterwards.
  rig.ed.st.fgBase = 3;
  rig.ed.st.fgFlags = 8;
  rig.ed.st.bgColour = 1;
  kob::clearRect(rig.ed.prompt(), 4, 10, 6, 20);
  // This loop only shows that nothing outside the rectangle changed; the next one shows that each
  // cell inside was cleared.
  for (auto [r, c] : changedCells(before, memory(scr))) EXPECT_TRUE(r >= 4 && r <= 6 && c >= 10 && c <= 20);
  for (int r = 4; r <= 6; ++r)
    for (int c = 10; c <= 20; ++c) {
      EXPECT_EQ(scr.readChar(r, c), ' ');
      EXPECT_EQ(scr.readAttr(r, c), 0x02);
    }
  EXPECT_EQ(scr.foreground(), 11);
  EXPECT_EQ(scr.background(), 1);
}

TEST(ShadeRect, SetsAttributeOnlyInsideAndKeepsCharacters) {
  kobtest::EditorRig rig;
  auto& scr = rig.ed.con.screen();
  fillPattern(scr);
  const auto before = memory(scr);
  kob::shadeRect(rig.ed.prompt(), 2, 3, 4, 6);
  auto changed = changedCells(before, memory(scr));
  for (auto [r, c] : changed) EXPECT_TRUE(r >= 2 && r <= 4 && c >= 3 && c <= 6);
  for (int r = 2; r <= 4; ++r)
    for (int c = 3; c <= 6; ++c) {
      // 0x78 is foreground 8 on background 7, whatever colours the cell had before.
      EXPECT_EQ(scr.readAttr(r, c), 0x78);
      EXPECT_EQ(scr.readChar(r, c), before[static_cast<size_t>(kob::TextScreen::offsetOf(r, c))]);
    }
  // Past the screen's edge only the cells on it are shaded.
  kob::shadeRect(rig.ed.prompt(), 24, 79, 30, 100);
  // The corners of the part on the screen, rows 24 to 25 and columns 79 to 80, show that a
  // rectangle reaching too far is clipped and not refused as a whole.
  EXPECT_EQ(scr.readAttr(25, 80), 0x78);
  EXPECT_EQ(scr.readAttr(24, 79), 0x78);
}

// ---------------------------------------------------------------- frames

TEST(DrawFrame, ElevenRowsTwentySevenColumns) {
  kobtest::EditorRig rig;
  auto& scr = rig.ed.con.screen();
  // The filler shows which cells the frame writes: its inside must still hold '#', so a caller
  // that wants an empty box has to clear it itself.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) scr.setCell(r, c, '#', 0x07);
  // The frame has no colour argument; it is drawn in the console's current colours, which the
  // attribute checks below read back.
  rig.ed.con.setColours(4, 1);
  kob::drawFrame(rig.ed.prompt(), 1, 1, 11, 27);

  // Each frame character covers two cells. Right edge 27 gives an even span of 26, so the edge
  // moves in to 26 and the right-hand corner starts at column 25.
  EXPECT_EQ(twoCells(scr, 1, 1), B5("┌"));
  EXPECT_EQ(twoCells(scr, 1, 25), B5("┐"));
  EXPECT_EQ(twoCells(scr, 11, 1), B5("└"));
  EXPECT_EQ(twoCells(scr, 11, 25), B5("┘"));
  for (int c = 3; c <= 23; c += 2) {
    EXPECT_EQ(twoCells(scr, 1, c), B5("─")) << c;
    EXPECT_EQ(twoCells(scr, 11, c), B5("─")) << c;
  }
  for (int r = 2; r <= 10; ++r) {
    EXPECT_EQ(twoCells(scr, r, 1), B5("│")) << r;
    EXPECT_EQ(twoCells(scr, r, 25), B5("│")) << r;
    for (int c = 3; c <= 24; ++c) EXPECT_EQ(scr.readChar(r, c), '#') << r << "," << c;
  }
  // Nothing beyond the narrowed edge, nothing below.
  for (int r = 1; r <= 11; ++r) EXPECT_EQ(scr.readChar(r, 27), '#') << r;
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(scr.readChar(12, c), '#') << c;
  EXPECT_EQ(scr.readAttr(1, 1), kob::TextScreen::attributeOf(4, 1));
  EXPECT_EQ(scr.readAttr(5, 26), kob::TextScreen::attributeOf(4, 1));
  // A frame that is drawn makes no sound; the tones come with a refusal.
  EXPECT_TRUE(rig.plat.tones.empty());
}

TEST(DrawFrame, RightEdgeNarrowsToTheTwoCellGridOrRefuses) {
  struct Case {
    int top, bottom, left, right;
    int cornerCol;  // column of the right-hand corner, 0 when the frame is refused
  };
  // With left 10, right 20 and right 21 both narrow to 19, which puts the corner at columns 18 and
  // 19. Right 14 narrows to 13, so the corners sit side by side at 10 and 12. Right 13 would
  // narrow to 11 and put both corners on the same cells, so it is refused.
  const Case cases[] = {
      {5, 9, 10, 20, 18},  // even span: right' = right - 1
      {5, 9, 10, 21, 18},  // odd span: right' = right - 2
      {5, 9, 10, 14, 12},  // the narrowest frame: two corners, no line between
      {5, 9, 10, 15, 12},
      {5, 9, 10, 13, 0},   // too narrow
      {5, 6, 10, 20, 18},  // two rows: corners only
      {5, 5, 10, 20, 0},   // top equal to bottom
      {6, 5, 10, 20, 0},   // bottom above top
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.top << "," << k.left << "," << k.bottom << "," << k.right);
    kobtest::EditorRig rig;
    auto& scr = rig.ed.con.screen();
    const auto before = memory(scr);
    // The arguments go top, left, bottom, right, while the table lists top, bottom, left, right.
    kob::drawFrame(rig.ed.prompt(), k.top, k.left, k.bottom, k.right);
    if (k.cornerCol == 0) {
      // A refused frame sounds cue 1 once and leaves the screen as it was, with no part of the
      // frame drawn.
      EXPECT_EQ(cuesHeard(rig.plat.tones), std::vector<int>{1});
      EXPECT_EQ(memory(scr), before);
      continue;
    }
    EXPECT_TRUE(rig.plat.tones.empty());
    EXPECT_EQ(twoCells(scr, k.top, k.cornerCol), B5("┐"));
    EXPECT_EQ(twoCells(scr, k.bottom, k.cornerCol), B5("┘"));
    // The corner's second cell is at cornerCol + 1, the last column a frame may touch.
    for (auto [r, c] : changedCells(before, memory(scr)))
      EXPECT_TRUE(r >= k.top && r <= k.bottom && c >= k.left && c <= k.cornerCol + 1) << r << "," << c;
  }
}

// ---------------------------------------------------------------- messages

TEST(ShowMessage, FourteenBytesGeometryAndRestore) {
  kobtest::EditorRig rig;
  auto& scr = rig.ed.con.screen();
  fillPattern(scr);
  const auto before = memory(scr);
  rig.ed.st.fgBase = 6;
  // Fourteen bytes give left = 40 - 7 - 3 = 30 and right = 30 + 14 + 5 = 49. The text starts at
  // left + 2, just past the two-cell border.
  const std::string text = "ABCDEFGHIJKLMN";
  kob::showMessage(rig.ed.prompt(), text);

  auto changed = changedCells(before, memory(scr));
  EXPECT_EQ(changed.size(), 5u * 20u);  // rows 8-12, columns 30-49
  for (auto [r, c] : changed) EXPECT_TRUE(r >= 8 && r <= 12 && c >= 30 && c <= 49) << r << "," << c;
  EXPECT_EQ(twoCells(scr, 8, 30), B5("┌"));
  EXPECT_EQ(twoCells(scr, 8, 46), B5("┐"));
  EXPECT_EQ(twoCells(scr, 12, 46), B5("┘"));
  // The frame narrows from 49 to 47, so the last two cleared columns stay outside it as green
  // blanks. They are still part of the pop-up and must be covered by the slot.
  for (int r = 8; r <= 12; ++r)
    for (int c = 48; c <= 49; ++c) {
      EXPECT_EQ(scr.readChar(r, c), ' ');
      EXPECT_EQ(scr.readAttr(r, c), 0x02);
    }
  EXPECT_EQ(rig.rowText(10, 32, 45), text);
  // The text takes the drawing foreground from the editor state, here 6, on background 0.
  EXPECT_EQ(scr.readAttr(10, 32), kob::TextScreen::attributeOf(6, 0));
  EXPECT_EQ(rig.rowText(10, 46, 47), B5("│"));

  // The pop-up stays open in slot 2 until the caller restores it.
  kob::restoreSlot(rig.ed.prompt(), 2);
  EXPECT_EQ(memory(scr), before);
}

TEST(ShowMessage, OddLengthAndOverlongTextsStayOnTheScreen) {
  struct Case {
    std::string text;
    int left, right;  // the cleared columns
    size_t shown;     // bytes of the text written
  };
  const std::string big5Char = B5("中");
  std::string big5Run;
  for (int i = 0; i < 40; ++i) big5Run += big5Char;  // 80 bytes
  // 72 bytes is the limit because left is then 40 - 36 - 3 = 1; with 73 it would be floor(3.5) - 3
  // = 0, off the screen. With the leading "a", byte 72 is the first half of a pair, so the cut
  // falls back to 71 and the box ends one column earlier, at 77.
  const Case cases[] = {
      {"ABCDEFGHIJKLM", 30, 48, 13},       // 13 bytes: floor(40 - 6.5) - 3 = 30
      {std::string(72, 'x'), 1, 78, 72},   // the longest that fits
      {std::string(100, 'y'), 1, 78, 72},  // cut to fit
      {big5Run, 1, 78, 72},                // cut between two characters
      {"a" + big5Run, 1, 77, 71},          // a cut at 72 would split a character
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text.size());
    kobtest::EditorRig rig;
    auto& scr = rig.ed.con.screen();
    fillPattern(scr);
    const auto before = memory(scr);
    kob::showMessage(rig.ed.prompt(), k.text);
    for (auto [r, c] : changedCells(before, memory(scr)))
      EXPECT_TRUE(r >= 8 && r <= 12 && c >= k.left && c <= k.right) << r << "," << c;
    // The loop above proves that nothing outside the box changed; this check and the one on the
    // right edge prove that the box really reaches both columns.
    EXPECT_NE(scr.readChar(9, k.left), before[static_cast<size_t>(kob::TextScreen::offsetOf(9, k.left))]);
    EXPECT_EQ(rig.rowText(10, k.left + 2, k.left + 1 + static_cast<int>(k.shown)), k.text.substr(0, k.shown));
    EXPECT_NE(scr.readChar(9, k.right), before[static_cast<size_t>(kob::TextScreen::offsetOf(9, k.right))]);
    kob::restoreSlot(rig.ed.prompt(), 2);
    EXPECT_EQ(memory(scr), before);
  }
}

TEST(AskMessage, WaitsForAllowedKeyStoresItUpperCasedAndCloses) {
  kobtest::EditorRig rig;
  auto& scr = rig.ed.con.screen();
  fillPattern(scr);
  const auto before = memory(scr);
  // The box is gone when the call returns, so what it looked like has to be caught while it waits.
  // Only the first picture presented is kept.
  std::vector<uint8_t> shownWhileWaiting;
  rig.plat.onPresent = [&](const kob::TextScreen& s) {
    if (shownWhileWaiting.empty()) shownWhileWaiting = memory(s);
  };
  // 'x' and Up are refused, one cue 3 each, and the wait goes on. The lower-case 'y' is accepted
  // because the list holds both cases, and is stored as 'Y'.
  rig.plat.feed(Key::byte('x'));
  rig.plat.feed(keys::Up);
  rig.plat.feed(Key::byte('y'));
  kob::askMessage(rig.ed.prompt(), "Save (Y/N)?", "yYnN");

  EXPECT_EQ(rig.ed.st.lastKey, Key::byte('Y'));
  EXPECT_EQ(cuesHeard(rig.plat.tones), (std::vector<int>{3, 3}));
  EXPECT_EQ(memory(scr), before);
  ASSERT_FALSE(shownWhileWaiting.empty());
  EXPECT_EQ(shownWhileWaiting[static_cast<size_t>(kob::TextScreen::offsetOf(10, 33))], 'S');  // 11 bytes: left 31
}

// ---------------------------------------------------------------- FieldEditor

struct FieldCase {
  const char* name;
  int width;
  // The bytes the field accepts, both when typed and in the initial text; empty means no filter.
  std::string allowed;
  std::string initial;
  std::vector<Key> keys;
  // After Enter this is the field padded with blanks to its width; after Esc it is the initial
  // text, neither filtered nor cut.
  std::string result;
  // Differs from the result after Esc: the screen keeps the edited field while the caller gets the
  // initial text back.
  std::string shown;  // the bytes between the brackets at the end
  std::vector<int> cues;
  // Counted from 0 at the first byte after the opening bracket, and never beyond width - 1.
  int pos;         // cursor position in the field when the last key was read
  int insertMode;  // afterwards
};

// A failing case is reported by its name, not by a dump of its bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FieldEditorKeys : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldEditorKeys, EditsAsTheKeysSay) {
  const FieldCase& k = GetParam();
  kobtest::EditorRig rig;
  // Starting from 1 makes a final 0 prove that the field reset the mode, and is also why a single
  // Ins in a case ends with 1.
  rig.ed.st.insertMode = 1;  // the field always starts in overwrite mode
  // The cursor starts hidden and without a shape, so the checks at the end see only what the field
  // has set.
  rig.ed.con.setCursorShape(false, 0, 0);
  rig.ed.con.setCursor(5, 10);
  for (Key key : k.keys) rig.plat.feed(key);
  std::string text = k.initial;
  std::string& out = kob::fieldEditor(rig.ed.prompt(), k.width, k.allowed, text, "[]");

  // The field edits the caller's string in place and returns that same object, so the string must
  // outlive any use of the result.
  EXPECT_EQ(&out, &text);
  EXPECT_EQ(text, k.result);
  // With the cursor at column 10 the opening bracket stands there, the field fills columns 11 to
  // 10 + width, and the closing bracket follows.
  EXPECT_EQ(rig.rowText(5, 10, 10), "[");
  EXPECT_EQ(rig.rowText(5, 11, 10 + k.width), k.shown);
  EXPECT_EQ(rig.rowText(5, 11 + k.width, 11 + k.width), "]");
  EXPECT_EQ(cuesHeard(rig.plat.tones), k.cues);
  EXPECT_EQ(rig.ed.con.screen().cursorRow(), 5);
  EXPECT_EQ(rig.ed.con.screen().cursorCol(), 11 + k.pos);
  EXPECT_EQ(rig.ed.st.insertMode, k.insertMode);
  const auto& scr = rig.ed.con.screen();
  EXPECT_TRUE(scr.cursorVisible());
  EXPECT_EQ(scr.cursorFirstLine(), k.insertMode == 1 ? 7 : 13);
  EXPECT_EQ(scr.cursorLastLine(), 15);
  // No key may be left over; a field that ended before its Enter or Esc would leave some.
  EXPECT_TRUE(rig.plat.exhausted());
}

const Key Bs = keys::Backspace, Enter = keys::Enter, Esc = keys::Esc, Ins = keys::Ins, Del = keys::Del,
          L = keys::Left, R = keys::Right;
Key ch(char c) { return Key::byte(static_cast<uint8_t>(c)); }

// Some cases traced. Esc after edits: "12a3" is filtered to "123", '9' makes it "923", and Esc
// still returns "12a3". Backspace before the cursor: two steps right in "abcd", then "acd " with
// the cursor at 1, and X overwrites the c to give "aXd ". Right at the end: the second Right cues,
// 'x' lands on the last position and stays there, so 'y' replaces it. Case names become test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldEditorKeys,
    ::testing::Values(
        FieldCase{"YesNoShownThenReplaced", 1, "ynYN", "Y", {ch('n'), Enter}, "n", "n", {}, 0, 0},
        FieldCase{"YesNoKeptOnEsc", 1, "ynYN", "Y", {Esc}, "Y", "Y", {}, 0, 0},
        FieldCase{"RefusedKeyCuesAndChangesNothing", 1, "ynYN", "Y", {ch('x'), Enter}, "Y", "Y", {3}, 0, 0},
        FieldCase{"LongInitialShownCutEscGivesItBack", 3, "", "abcde", {Esc}, "abcde", "abc", {}, 0, 0},
        FieldCase{"EscAfterEditsGivesInitialUnfiltered", 3, "0123456789", "12a3", {ch('9'), Esc}, "12a3", "923", {}, 1, 0},
        FieldCase{"FilteredByAllowed", 3, "0123456789", "12a3", {Enter}, "123", "123", {}, 0, 0},
        FieldCase{"NoFilterWhenAllowedEmpty", 4, "", "1a", {Enter}, "1a  ", "1a  ", {}, 0, 0},
        FieldCase{"EmptyFieldEnterGivesBlanks", 12, "", "", {Enter}, std::string(12, ' '), std::string(12, ' '), {}, 0, 0},
        FieldCase{"TypingOverwritesAndAdvances", 4, "", "abcd", {ch('X'), ch('Y'), Enter}, "XYcd", "XYcd", {}, 2, 0},
        FieldCase{"RightAtLastPositionCuesTypingStays", 2, "", "ab", {R, R, ch('x'), ch('y'), Enter}, "ay", "ay", {3}, 1, 0},
        FieldCase{"LeftAtStartCues", 3, "", "abc", {L, R, L, Enter}, "abc", "abc", {3}, 0, 0},
        FieldCase{"BackspaceAtStartCuesAndRemovesFirstByte", 3, "", "abc", {Bs, Enter}, "bc ", "bc ", {3}, 0, 0},
        FieldCase{"BackspaceRemovesByteBeforeCursor", 4, "", "abcd", {R, R, Bs, ch('X'), Enter}, "aXd ", "aXd ", {}, 2, 0},
        FieldCase{"DelRemovesByteAtCursor", 4, "", "abcd", {R, Del, Del, Enter}, "ad  ", "ad  ", {}, 1, 0},
        FieldCase{"InsertShiftsRightDroppingLastByte", 4, "", "abcd", {R, Ins, ch('X'), Enter}, "aXbc", "aXbc", {}, 2, 1},
        FieldCase{"InsertAtLastPositionReplacesIt", 3, "", "abc", {R, R, Ins, ch('X'), Enter}, "abX", "abX", {}, 2, 1},
        FieldCase{"InsTwiceBackToOverwrite", 3, "", "abc", {Ins, Ins, ch('X'), Enter}, "Xbc", "Xbc", {}, 1, 0},
        FieldCase{"OtherExtendedKeysIgnored", 3, "", "abc", {keys::Up, keys::Home, keys::F(1), keys::AltX, Enter}, "abc", "abc", {}, 0, 0},
        FieldCase{"Big5BytesAreBytes", 4, "", "\xa4\xa4", {R, R, ch('z'), Enter}, "\xa4\xa4z ", "\xa4\xa4z ", {}, 3, 0}),
    [](const ::testing::TestParamInfo<FieldCase>& p) { return std::string(p.param.name); });

TEST(FieldEditor, OriginIsTheCursorAndFieldUsesCurrentColours) {
  kobtest::EditorRig rig;
  auto& scr = rig.ed.con.screen();
  rig.ed.con.setColours(2, 0);
  rig.ed.con.setCursor(25, 1);
  // Writing the label leaves the cursor at column 6, and the field begins there. The colours
  // change only after that, so label and field can be told apart by attribute.
  rig.ed.con.writeText("Name:");
  rig.ed.con.setColours(14, 1);
  rig.plat.feedText("ok");
  rig.plat.feed(keys::Enter);
  std::string text;
  kob::fieldEditor(rig.ed.prompt(), 3, "", text);
  EXPECT_EQ(text, "ok ");
  EXPECT_EQ(rig.rowText(25, 1, 11), "Name:[ok ] ");
  EXPECT_EQ(scr.readAttr(25, 6), kob::TextScreen::attributeOf(14, 1));
  // Column 9 is the blank that pads "ok" to the width of 3, so the padding must carry the field's
  // colours as well.
  EXPECT_EQ(scr.readAttr(25, 9), kob::TextScreen::attributeOf(14, 1));
}

TEST(FieldEditor, FieldReachingPastColumn80IsCutNotWrapped) {
  kobtest::EditorRig rig;
  auto& scr = rig.ed.con.screen();
  fillPattern(scr);
  const auto before = memory(scr);
  // The bracket takes column 75 and five bytes fit in columns 76 to 80. Only the display is cut:
  // the string still comes back with all ten bytes. Text that wrapped would show up as changed
  // cells on row 25.
  rig.ed.con.setCursor(24, 75);
  rig.plat.feed(keys::Enter);
  std::string text = "abcdefghij";
  kob::fieldEditor(rig.ed.prompt(), 10, "", text);
  EXPECT_EQ(text, "abcdefghij");
  EXPECT_EQ(rig.rowText(24, 75, 80), "[abcde");
  for (auto [r, c] : changedCells(before, memory(scr))) EXPECT_TRUE(r == 24 && c >= 75) << r << "," << c;
}

// ---------------------------------------------------------------- key prompts

TEST(WaitKeyIn, RefusesOtherKeysWithCueAndReturnsTheAllowedByte) {
  kobtest::EditorRig rig;
  const auto before = memory(rig.ed.con.screen());
  // The list is matched byte for byte, so 'Y' is refused although 'y' is allowed. A caller that
  // wants both cases must list both, as the askMessage test does. With Up and 'x' that makes three
  // cues.
  rig.plat.feed(keys::Up);
  rig.plat.feed(Key::byte('x'));
  rig.plat.feed(Key::byte('Y'));
  rig.plat.feed(Key::byte('n'));
  EXPECT_EQ(kob::waitKeyIn(rig.ed.prompt(), "yn"), 'n');
  EXPECT_EQ(cuesHeard(rig.plat.tones), (std::vector<int>{3, 3, 3}));
  // Neither the refused keys nor the accepted one is echoed.
  EXPECT_EQ(memory(rig.ed.con.screen()), before);
}

TEST(PressAnyKey, PromptOnNextRowThenEchoOfPrintableKeys) {
  struct Case {
    Key key;
    bool echoed;
  };
  // A byte above 127 counts as printable and is echoed, while Enter, Esc and extended keys end the
  // prompt without a trace.
  const Case cases[] = {{Key::byte('q'), true}, {Key::byte(' '), true}, {keys::Enter, false},
                        {keys::Esc, false}, {keys::Up, false}, {Key::byte(0xA4), true}};
  const std::string prompt = B5("按任意鍵繼續:");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key.bytes());
    kobtest::EditorRig rig;
    // Filling the row with '#' makes an echoed space visible: it replaces the '#' after the
    // prompt, which otherwise stays.
    for (int c = 1; c <= 80; ++c) rig.ed.con.screen().setCell(6, c, '#', 0x07);
    // Starting in the middle of row 5 shows that the prompt goes to column 1 of the next row and
    // leaves the current row alone.
    rig.ed.con.setCursor(5, 20);
    rig.plat.feed(k.key);
    kob::pressAnyKey(rig.ed.prompt());
    const int n = static_cast<int>(prompt.size());
    EXPECT_EQ(rig.rowText(6, 1, n), prompt);
    const std::string after = rig.rowText(6, n + 1, n + 1);
    EXPECT_EQ(after, k.echoed ? std::string(1, static_cast<char>(k.key.b0)) : "#");
    EXPECT_EQ(rig.rowText(5), std::string(80, ' '));
  }
}

// ---------------------------------------------------------------- text helpers

TEST(TextHelpers, UpperCaseByteByByte) {
  EXPECT_EQ(kob::upperCase("abc"), "ABC");
  // The backquote and the brace are the neighbours of a and z in ASCII, so a range that is one too
  // wide at either end would change them.
  EXPECT_EQ(kob::upperCase("`az{ AZ@09"), "`AZ{ AZ@09");
  // The trail byte of a Big5 pair in the a..z range changes too; bytes above 127 never do.
  EXPECT_EQ(kob::upperCase("\xa4\x61\xe1\xfa"), "\xa4\x41\xe1\xfa");
  EXPECT_EQ(kob::upperCase(""), "");
}

TEST(TextHelpers, NumberText) {
  EXPECT_EQ(kob::numberText(7), "7");
  EXPECT_EQ(kob::numberText(-12), "-12");
  EXPECT_EQ(kob::numberText(0), "0");
  // The two ends of the 16-bit range. -32768 has no positive counterpart in 16 bits, so code that
  // negates first in that width would get it wrong.
  EXPECT_EQ(kob::numberText(32767), "32767");
  EXPECT_EQ(kob::numberText(-32768), "-32768");
}

}  // namespace
