// The Alt-K dialog: the list of texts, the new text of a key, the numbers it ignores, and the
// keys typing their texts afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/main_loop.h"
#include "macros/function_key_dialog.h"
#include "macros/function_keys.h"
#include "test_support.h"

namespace keys = kob::keys;

using kobtest::cells;
using FkeyRig = kobtest::StartedRig;

// The dialog asks for a key number, then for that key's new text, then for a number again until 0
// is given. The new-text field holds 15 bytes. In the last case "0123456789abcd" fills 14 places,
// and e, f, g and h each land in the fifteenth, so only the h stays there.
TEST(FunctionKeyDialog, NewTextReplacesTheOldOneWithoutItsTrailingBlanks) {
  struct Case {
    const char* name;
    std::string typed;  // into the new-text field
    std::string want;
  } cases[] = {
      {"plain", "AB\r", "AB"},
      {"Enter on the empty field", "\r", ""},
      {"Esc", "\x1b", ""},
      {"Big5 text", B5("星") + "\r", B5("星")},
      {"trailing blanks dropped", "abc   \r", "abc"},
      {"fifteen bytes ending in blanks", "abcdefghijkl   \r", "abcdefghijkl"},
      {"inner blanks kept", "a b\r", "a b"},
      {"longer than the field", "0123456789abcdefgh\r", "0123456789abcdh"},
  };
  for (const auto& c : cases) {
    FkeyRig rig;
    // 3 picks the key, the typed text goes into its field, and the closing Enter accepts the
    // number question's default 0, which leaves the dialog.
    rig.plat.feedText("3\r" + c.typed + "\r");
    kob::functionKeyDialog(rig.ed.prompt(), rig.ed.functionKeys);
    EXPECT_EQ(rig.ed.functionKeys.text[3], c.want) << c.name;
    // The text is held in two places, the editor's table and the console, and a change has to
    // reach both.
    EXPECT_EQ(rig.ed.con.functionKeyText(3), c.want) << c.name;
    EXPECT_EQ(rig.ed.functionKeys.text[4], kob::defaultFunctionKeyText(4)) << c.name;
    // Left-over input would mean that the dialog ended before the script did.
    EXPECT_TRUE(rig.plat.exhausted()) << c.name;
  }
}

// The empty answer takes the default 0, Esc counts as leaving, and "00" is read as the number 0.
TEST(FunctionKeyDialog, ZeroLeavesAtOnceAndTheScreenIsGivenBack) {
  for (const char* answer : {"\r", "0\r", "\x1b", "00\r"}) {
    FkeyRig rig;
    rig.ed.con.writeAt(5, 5, "picture");
    // Blue on white differs from the green the dialog draws in, so a colour that was not put back
    // shows up in the attribute check below.
    rig.st().fgBase = 1;
    rig.st().bgColour = 7;
    const std::string before = rig.screenBytes();
    rig.plat.feedText(answer);
    kob::functionKeyDialog(rig.ed.prompt(), rig.ed.functionKeys);
    EXPECT_EQ(rig.screenBytes(), before) << answer;
    EXPECT_EQ(rig.ed.con.screen().currentAttr(), kob::TextScreen::attributeOf(1, 7)) << answer;
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(rig.ed.functionKeys.text[static_cast<size_t>(k)], kob::defaultFunctionKeyText(k));
  }
}

TEST(FunctionKeyDialog, NumbersAboveTenAreIgnoredSilently) {
  FkeyRig rig;
  int questions = 0;
  rig.plat.onPresent = [&](const kob::TextScreen& s) {
    const std::string& q = B5("您要修改那個功能鍵:  ");
    const int len = static_cast<int>(q.size());
    // The field opens one column after its bracket: the question starts in column 3, the bracket
    // stands in column 3 + len and the cursor in the next one. A matching frame adds 1.
    questions += cells(s, 12, 3, len) == q && s.cursorRow() == 12 && s.cursorCol() == 3 + len + 1;
  };
  rig.plat.feedText("11\r99\r42\r\r");
  kob::functionKeyDialog(rig.ed.prompt(), rig.ed.functionKeys);
  EXPECT_TRUE(rig.plat.tones.empty());
  // Three refused numbers and the empty answer that leaves make four questions.
  EXPECT_EQ(questions, 4);  // the question with the cursor at the start of its field, each time
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(rig.ed.functionKeys.text[static_cast<size_t>(k)], kob::defaultFunctionKeyText(k));
}

TEST(FunctionKeyDialog, ListsTheTextsAndShowsAChangeAtOnce) {
  FkeyRig rig;
  std::vector<kob::TextScreen> shots;
  // Each frame is copied, as the live screen is overwritten by the next one and given back at the
  // end.
  rig.plat.onPresent = [&](const kob::TextScreen& s) { shots.push_back(s); };
  rig.plat.feedText("7\rx\r10\r\r\r");  // F7 becomes "x", then F10 is emptied
  kob::functionKeyDialog(rig.ed.prompt(), rig.ed.functionKeys);
  ASSERT_GE(shots.size(), 5u);

  const kob::TextScreen& first = shots.front();
  EXPECT_EQ(cells(first, 1, 1, 2), B5("┌"));
  // Key n is listed in row n + 1, so keys 1 to 10 fill rows 2 to 11, with the question in row 12
  // and the new text in row 13.
  EXPECT_EQ(cells(first, 2, 3, 20), "Function Key -  1 " + B5("○"));
  EXPECT_EQ(cells(first, 8, 3, 22), "Function Key -  7 " + B5("星雲"));
  EXPECT_EQ(cells(first, 11, 3, 20), "Function Key - 10 " + B5("█"));
  const std::string question = B5("您要修改那個功能鍵:  ") + "[0 ]";
  EXPECT_EQ(cells(first, 12, 3, static_cast<int>(question.size())), question);

  // The new-text question for key 7.
  bool askedSeven = false, askedTen = false, listedX = false;
  for (const auto& s : shots) {
    // The field opens blank and does not offer the old text, which is why a bare Enter empties a
    // key.
    askedSeven = askedSeven || cells(s, 13, 3, 29) == B5("新定義 -") + " 7= [" + std::string(15, ' ') + "]";
    askedTen = askedTen || cells(s, 13, 3, 30) == B5("新定義 -") + " 10= [" + std::string(15, ' ') + "]";
    // The label takes 18 cells and the old text 4 bytes, so "x" needs three blanks after it to
    // cover what stood there.
    listedX = listedX || cells(s, 8, 3, 22) == "Function Key -  7 x   ";
  }
  EXPECT_TRUE(askedSeven);
  EXPECT_TRUE(askedTen);
  EXPECT_TRUE(listedX);  // nothing of the longer old text is left behind
  EXPECT_EQ(rig.ed.functionKeys.text[10], "");
}

TEST(FunctionKeys, KeysTypeTheirTextsAfterTheDialog) {
  FkeyRig rig;
  rig.plat.feed(keys::F(7));  // the default: two Big5 characters
  rig.plat.feed(keys::AltK);
  rig.plat.feedText("2\rXY\r");
  rig.plat.feedText("3\r\r");  // F3 emptied
  rig.plat.feedText("\r");
  rig.plat.feed(keys::F(2));
  rig.plat.feed(keys::F(3));
  rig.plat.feed(keys::F(1));
  rig.loop();
  // F7 types 4 bytes before the dialog. Afterwards F2 adds 2, the emptied F3 none and F1 2, which
  // fills columns 1 to 8 and leaves the cursor in 9. The dialog in between must not move the
  // drawing cursor.
  EXPECT_EQ(rig.rowText(1, 1, 8), B5("星雲") + "XY" + B5("○"));
  EXPECT_EQ(rig.st().cursorCol, 9);
}

TEST(FunctionKeyDialog, TextsInTheDrawingColoursTheRestOfTheBoxStaysClearedGreen) {
  FkeyRig rig;
  rig.st().fgBase = 1;
  rig.st().bgColour = 7;
  const uint8_t drawing = kob::TextScreen::attributeOf(1, 7), green = kob::TextScreen::attributeOf(2, 0);
  std::vector<kob::TextScreen> shots;
  rig.plat.onPresent = [&](const kob::TextScreen& s) { shots.push_back(s); };
  rig.plat.feedText("10\rlong text\r3\r");  // a longer prompt, then a shorter one
  rig.plat.feedText("\r\r");                 // F3 emptied, then leave
  kob::functionKeyDialog(rig.ed.prompt(), rig.ed.functionKeys);
  ASSERT_GE(shots.size(), 3u);

  const kob::TextScreen& first = shots.front();
  EXPECT_EQ(first.readAttr(2, 3), drawing);
  EXPECT_EQ(first.readAttr(2, 22), drawing);  // the second byte of the default symbol
  // The 18-cell label and the two-byte symbol fill columns 3 to 22, so the drawing colours must
  // stop there.
  for (int c = 23; c <= 36; ++c) EXPECT_EQ(first.readAttr(2, c), green) << c;
  EXPECT_EQ(first.readAttr(12, 3), drawing);

  // The prompt for key 3 after the one for key 10: nothing of the longer one, no coloured bar.
  const kob::TextScreen* askThree = nullptr;
  // The last matching frame wins. The pointer stays valid because no frame is added to the vector
  // after the dialog has returned.
  for (const auto& s : shots)
    if (cells(s, 13, 3, 12) == B5("新定義 -") + " 3= ") askThree = &s;
  ASSERT_NE(askThree, nullptr);
  // The prompt for key 3 is 12 cells long, so its field runs from column 15 to the closing bracket
  // in column 31. The prompt for key 10 is one cell longer and had its bracket in column 32, which
  // must be blank again.
  EXPECT_EQ(cells(*askThree, 13, 15, 22), "[" + std::string(15, ' ') + "]" + std::string(5, ' '));
  for (int c = 32; c <= 36; ++c) EXPECT_EQ(askThree->readAttr(13, c), green) << c;
  EXPECT_EQ(cells(*askThree, 11, 3, 27), "Function Key - 10 long text");
  // The label and the nine letters of "long text" end in column 29.
  for (int c = 30; c <= 36; ++c) EXPECT_EQ(askThree->readAttr(11, c), green) << c;
}
