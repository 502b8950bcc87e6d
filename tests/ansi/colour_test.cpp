// Colour mode: the colour code, the colour dialog (Alt-L), Alt-C by the console's masks, painting
// a half (Alt-M), and traces that replay in the colours drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ansi/builders.h"
#include "ansi/code_dialogs.h"
#include "ansi/colour_dialog.h"
#include "console/ansi_console.h"
#include "core/main_loop.h"
#include "core/status_line.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kobtest::ColourMode;
using kobtest::pos;

namespace {

struct ColourRig : kobtest::StartedRig {
  explicit ColourRig(const std::string& cfg = "") : StartedRig(ColourMode{}, cfg) {}
};

// The attribute that playing code leaves, from a given attribute.
uint8_t playedFrom(uint8_t start, const std::string& code) {
  kob::TextScreen s;
  kob::AnsiConsole con(s);
  con.setAttribute(start);
  con.open();
  con.write(code);
  return con.attribute();
}

// True when code leaves attribute want from every one of the 256 starts.
bool givesFromAnyStart(const std::string& code, uint8_t want) {
  for (int a = 0; a < 256; ++a)
    if (playedFrom(static_cast<uint8_t>(a), code) != want) return false;
  return true;
}

std::vector<Key> text(const std::string& s) {
  std::vector<Key> v;
  for (char c : s) v.push_back(Key::byte(static_cast<uint8_t>(c)));
  return v;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Key> times(Key k, int n) { return std::vector<Key>(static_cast<size_t>(n), k); }

// The keys that take the colour dialog from one choice to another and set it.
std::vector<Key> dialogKeys(const kob::ColourChoice& from, const kob::ColourChoice& to) {
  std::vector<Key> k = times(keys::Right, (to.fg - from.fg + 16) % 16) + times(keys::Down, (to.bg - from.bg + 8) % 8);
  if (from.blink != to.blink) k.push_back(Key::byte('b'));
  k.push_back(keys::Enter);
  return k;
}

// The buffer played on a blank screen whose console starts in an attribute no record expects.
kob::TextScreen replay(const std::string& buffer, int row, int col) {
  kob::TextScreen play;
  kob::AnsiConsole ansi(play);
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) play.setCell(r, c, ' ', 0x07);
  ansi.setAttribute(0x5E);
  play.setCursor(row, col);
  ansi.open();
  // Playback reads the buffer by lines: line ends are no bytes to the console.
  std::string noBreaks;
  for (size_t i = 0; i < buffer.size(); ++i) {
    if (buffer[i] == '\r' && i + 1 < buffer.size() && buffer[i + 1] == '\n') {
      ++i;
      continue;
    }
    noBreaks.push_back(buffer[i]);
  }
  ansi.write(noBreaks);
  return play;
}

void expectSamePicture(const kob::TextScreen& play, const kob::TextScreen& drawn, const std::string& what) {
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(play.readChar(r, c), drawn.readChar(r, c)) << what << " cell " << r << "," << c;
      ASSERT_EQ(play.readAttr(r, c), drawn.readAttr(r, c)) << what << " attribute " << r << "," << c;
    }
}

}  // namespace

TEST(ColourCode, ExactBytes) {
  struct Case {
    uint8_t a;
    const char* want;
  } cases[] = {
      {0x07, "\x1b[0m"},          {0x0F, "\x1b[0;1m"},         {0x87, "\x1b[0;5m"},
      {0x00, "\x1b[0;30m"},       {0x01, "\x1b[0;34m"},        {0x04, "\x1b[0;31m"},
      {0x1F, "\x1b[0;1;44m"},     {0x70, "\x1b[0;30;47m"},     {0x9C, "\x1b[0;1;5;31;44m"},
      {0x6E, "\x1b[0;1;33;43m"},  {0xF8, "\x1b[0;1;5;30;47m"}, {0x27, "\x1b[0;42m"},
  };
  for (const auto& c : cases) EXPECT_EQ(kob::colourAttributeCode(c.a), c.want) << std::hex << int{c.a};
}

// Each of the 256 choices of the dialog (16 foregrounds, 8 backgrounds, blink), reached with
// the arrows from the one before: the drawing attribute it sets, and the recorded code, which
// gives back that attribute from any attribute playback may hold.
TEST(ColourDialog, EveryChoiceSetsItsAttributeAndRecordsItsExactCode) {
  ColourRig rig;
  rig.trace();
  kob::ColourChoice at = kob::ColourChoice::of(rig.st().drawingAttribute());
  EXPECT_EQ(rig.st().drawingAttribute(), 0x07);
  std::string all;
  int n = 0;
  for (int blink = 0; blink < 2; ++blink)
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg) {
        const kob::ColourChoice want{fg, bg, blink == 1};
        rig.feedKeys(dialogKeys(at, want));
        const size_t before = rig.buf().size();
        kob::colourDialog(rig.ed.recorder());
        std::string record = rig.buf().substr(before);
        if (record.ends_with("\r\n")) record.resize(record.size() - 2);
        const uint8_t a = want.attribute();
        ASSERT_EQ(rig.st().drawingAttribute(), a) << n;
        ASSERT_EQ(rig.ed.con.screen().currentAttr(), a) << n;
        ASSERT_EQ(kob::ColourChoice::of(a).fg, fg);
        ASSERT_TRUE(givesFromAnyStart(record, a)) << n;
        all += record;
        at = want;
        ++n;
      }
  EXPECT_EQ(rig.st().recordCount, 256);
  rig.ed.trace.file().close();
  std::string want;
  for (int i = 0; i < 256; ++i) {
    const uint8_t a = kob::ColourChoice{i % 16, (i / 16) % 8, i >= 128}.attribute();
    want += kob::colourAttributeCode(a);
    if ((i + 1) % 10 == 0) want += "\r\n";  // the absolute-mode line breaks
  }
  EXPECT_EQ(rig.buf(), want);
  // Every attribute byte has exactly one choice.
  for (int a = 0; a < 256; ++a)
    EXPECT_EQ(kob::ColourChoice::of(static_cast<uint8_t>(a)).attribute(), a);
}

TEST(ColourDialog, TheBoxTheMarkAndTheSample) {
  ColourRig rig;
  rig.st().setDrawingAttribute(0x9C);  // bright red on blue, blinking
  rig.watch();
  rig.feedKeys({keys::Esc});
  kob::colourDialog(rig.ed.recorder());
  ASSERT_EQ(rig.seen.size(), 1u);
  const kob::TextScreen& s = rig.seen[0];
  EXPECT_EQ(kobtest::cells(s, 1, 1, 4), B5("╔═"));
  EXPECT_EQ(kobtest::cells(s, 16, 55, 4), B5("═╝"));
  for (int r = 2; r <= 15; ++r) {
    const std::string right = kobtest::cells(s, r, 57, 2);
    EXPECT_TRUE(right == B5("║") || right == B5("╢")) << r;
  }
  // Foreground 12 on background 1: row 6, columns 42 to 44, marked.
  EXPECT_EQ(kobtest::cells(s, 6, 42, 3), "[A]");
  EXPECT_EQ(s.readAttr(6, 43), 0x1C);
  EXPECT_EQ(s.readAttr(6, 42), 0x02);
  EXPECT_EQ(s.cursorRow(), 6);
  EXPECT_EQ(s.cursorCol(), 43);
  // Unmarked swatches are blank-sample-blank in their own colours.
  EXPECT_EQ(kobtest::cells(s, 12, 6, 3), " A ");
  EXPECT_EQ(s.readAttr(12, 6), 0x70);
  EXPECT_EQ(s.readAttr(9, 53), 0x4F);
  EXPECT_NE(kobtest::cells(s, 14, 1, 58).find(B5("閃爍 開")), std::string::npos);
  EXPECT_NE(kobtest::cells(s, 15, 1, 58).find("ESC[0;1;5;31;44m"), std::string::npos);
  EXPECT_EQ(s.readAttr(15, 11), 0x9C);  // the sample in the chosen colours, blink included
}

TEST(ColourDialog, EscAndOtherKeysLeaveEverythingAndColourModeOffIsRefused) {
  {
    ColourRig rig;
    rig.trace();
    rig.st().setDrawingAttribute(0x1E);
    rig.ed.con.writeAt(2, 3, "picture");
    const std::string before = rig.screenBytes();
    rig.feedKeys({keys::Right, keys::Down, Key::byte('x'), Key::byte('B'), keys::Esc});
    kob::colourDialog(rig.ed.recorder());
    EXPECT_EQ(rig.st().drawingAttribute(), 0x1E);
    EXPECT_EQ(rig.screenBytes(), before);
    EXPECT_EQ(rig.st().recordCount, 0);
    EXPECT_EQ(rig.cue3Count(), 1);
    EXPECT_EQ(rig.buf(), "");
  }
  {
    kobtest::StartedRig rig;
    rig.trace();
    const std::string before = rig.screenBytes();
    const kob::EditorState st = rig.st();
    int messages = 0;
    bool shown = false;
    rig.plat.onPresent = [&](const kob::TextScreen& s) {
      const bool now = kobtest::cells(s, 10).find(std::string(kob::colourModeNeededText())) != std::string::npos;
      if (now && !shown) ++messages;
      shown = now;
    };
    rig.feedKeys({keys::AltL, keys::AltM});
    rig.loop();
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(rig.cue1Count(), 2);
    EXPECT_NE(kob::colourModeNeededText().find("--colour"), std::string_view::npos);
    EXPECT_EQ(rig.buf(), "");
    EXPECT_EQ(rig.st().drawingAttribute(), st.drawingAttribute());
    EXPECT_EQ(rig.st().cursorCol, st.cursorCol);
    EXPECT_EQ(rig.screenBytes().substr(0, 24 * 160), before.substr(0, 24 * 160));
  }
}

// Alt-C in colour mode: the digits work on the drawing attribute exactly as the recorded code
// works on playback's, and the records are those of the monochrome dialog.
TEST(AttributeDialogInColour, AgreesWithPlaybackAndRecordsTheSameCodes) {
  const char* selections[] = {"\r", "1\r", "15\r", "81\r", "18\r", "7\r", "71\r", "4\r",
                              "41\r", "47\r", "74\r", "8\r", "0\r", "105\r", "1457\r", "57814\r"};
  for (const char* sel : selections) {
    ColourRig colour;
    kobtest::StartedRig mono;
    for (kobtest::StartedRig* rig : {static_cast<kobtest::StartedRig*>(&colour), &mono}) {
      rig->trace();
      rig->st().setDrawingAttribute(0xA3);
      rig->plat.feedText(sel);
      kob::attributeDialog(rig->ed.recorder());
    }
    EXPECT_EQ(colour.buf(), mono.buf()) << sel;
    EXPECT_TRUE(givesFromAnyStart(colour.buf(), colour.st().drawingAttribute())) << sel;
    EXPECT_EQ(colour.ed.con.screen().currentAttr(), colour.st().drawingAttribute()) << sel;
  }
  // Esc keeps the colours and records nothing.
  ColourRig rig;
  rig.trace();
  rig.st().setDrawingAttribute(0xA3);
  rig.plat.feedText("15\x1b");
  kob::attributeDialog(rig.ed.recorder());
  EXPECT_EQ(rig.st().drawingAttribute(), 0xA3);
  EXPECT_EQ(rig.buf(), "");
}

TEST(PaintHalf, EachHalfTakesTheDrawingColoursAndKeepsItsByte) {
  const std::string zhong = B5("中");
  struct Case {
    int col;          // the cell painted, on row 5
    uint8_t left, right;  // the two halves' attributes after it
  } cases[] = {{10, 0x1C, 0x07}, {11, 0x07, 0x1C}};
  for (const auto& c : cases) {
    for (char coord : {'1', '0'}) {
      ColourRig rig;
      rig.ed.con.writeAt(5, 10, zhong + "x");
      rig.trace();
      rig.st().coordMode = coord;
      rig.st().refRow = 5;
      rig.st().refCol = 1;
      rig.st().setDrawingAttribute(0x1C);
      rig.st().cursorRow = 5;
      rig.st().cursorCol = static_cast<int16_t>(c.col);
      rig.feedKeys({keys::AltM});
      rig.loop();
      EXPECT_EQ(rig.rowText(5, 10, 12), zhong + "x");
      EXPECT_EQ(rig.ed.con.readAttr(5, 10), c.left);
      EXPECT_EQ(rig.ed.con.readAttr(5, 11), c.right);
      EXPECT_EQ(rig.ed.con.readAttr(5, 12), 0x07);
      EXPECT_EQ(rig.st().cursorCol, c.col + 1);
      EXPECT_EQ(rig.st().refRow, 5);
      EXPECT_EQ(rig.st().refCol, c.col + 1);
      const std::string where = coord == '1' ? pos(5, c.col) : "\x1b[" + std::to_string(c.col - 1) + "C";
      EXPECT_EQ(rig.buf(), where + "\x1b[0;1;31;44m" + zhong[static_cast<size_t>(c.col - 10)]);
      // The status line marks the two-colour character when the cursor is on its first half.
      rig.st().cursorCol = 10;
      kob::drawStatusLine(rig.ed);
      EXPECT_EQ(rig.rowText(25, 47, 49), zhong + "*");
    }
  }
}

TEST(PaintHalf, RowTwentyFoursFirstCellAfterTheLastCellReplaysWithoutScrolling) {
  // Playback's cursor waits after (24, 80), where the reference reads (24, 1): an empty relative
  // code would let the painted byte scroll the picture, so the record moves back to column 1.
  ColourRig rig;
  rig.trace();
  rig.st().coordMode = '0';
  rig.st().refRow = 24;
  rig.st().refCol = 80;
  rig.st().cursorRow = 24;
  rig.st().cursorCol = 80;
  rig.feedKeys(text("x"));
  rig.loop();
  rig.ed.con.screen().setCell(24, 1, 'q', 0x07);
  rig.st().cursorRow = 24;
  rig.st().cursorCol = 1;
  rig.feedKeys({keys::AltM});
  rig.loop();
  const std::string b = rig.buf();
  EXPECT_NE(b.find("\x1b[80D"), std::string::npos) << b;
  const kob::TextScreen play = replay(b, 24, 80);
  EXPECT_EQ(play.readChar(24, 80), 'x');
  EXPECT_EQ(play.readChar(24, 1), 'q');
  EXPECT_EQ(play.readAttr(24, 1), rig.st().drawingAttribute());
  EXPECT_EQ(rig.st().refRow, 24);
  EXPECT_EQ(rig.st().refCol, 2);
}

TEST(PaintHalf, ColumnEightyWrapsAndControlBytesAreRefusedWhileTracing) {
  ColourRig rig;
  rig.st().cursorRow = 24;
  rig.st().cursorCol = 80;
  rig.ed.con.screen().setCell(24, 80, 'q', 0x07);
  rig.st().setDrawingAttribute(0x4E);
  rig.feedKeys({keys::AltM});
  rig.loop();
  EXPECT_EQ(rig.ed.con.readAttr(24, 80), 0x4E);
  EXPECT_EQ(rig.st().cursorRow, 1);
  EXPECT_EQ(rig.st().cursorCol, 1);

  rig.trace();
  rig.ed.con.screen().setCell(1, 1, 27, 0x07);
  rig.feedKeys({keys::AltM});
  rig.loop();
  EXPECT_EQ(rig.cue1Count(), 1);
  EXPECT_EQ(rig.ed.con.readAttr(1, 1), 0x07);
  EXPECT_EQ(rig.buf(), "");
}

// A picture drawn in colour mode with Alt-L, Alt-C, a macro of other colours, a paint and the
// clear menu, traced in both coordinate modes: the buffer replays it cell for cell, attributes
// included, from whatever attribute playback starts with.
TEST(ColourTrace, ReplaysThePictureInItsColours) {
  const std::string zhong = B5("中文");
  // The macro leaves playback in yellow on red.
  const std::string cfg = " 1  1 m.mac\r\n";
  const auto drawing = [&] {
    std::vector<Key> k = text("grey") + std::vector<Key>{keys::AltL} + times(keys::Right, 6) + times(keys::Down, 1) +
                         std::vector<Key>{keys::Enter} + text("magenta" + zhong) + times(keys::Left, 3);
    k = k + std::vector<Key>{keys::AltL, keys::Left, keys::Enter, keys::AltM} + times(keys::Down, 2) +
        std::vector<Key>{keys::AltC, Key::byte('7'), Key::byte('1'), keys::Enter} + text("rev");
    k = k + std::vector<Key>{keys::AltDigit(1)} + times(keys::Down, 3) + text("after");
    k = k + std::vector<Key>{keys::AltE, Key::byte('R'), keys::Enter} + times(keys::Down, 2) + text("end");
    return k;
  };
  for (char coord : {'1', '0'}) {
    ColourRig rig(cfg);
    kobtest::writeFile(rig.dir / "m.mac", "\x1b[0;1;33;41mMAC");
    auto& st = rig.st();
    st.cursorRow = 3;
    st.cursorCol = 7;
    st.coordMode = coord;
    st.refRow = 3;
    st.refCol = 7;
    rig.trace('K');
    rig.feedKeys(drawing());
    rig.loop();
    rig.ed.trace.file().close();
    const std::string what = std::string("mode ") + coord;
    // The picture holds what the session meant to draw: several colours and a two-colour character.
    EXPECT_EQ(rig.ed.con.readAttr(3, 7), 0x07) << what;
    EXPECT_EQ(rig.ed.con.readAttr(3, 11), 0x1D) << what;
    EXPECT_EQ(rig.ed.con.readAttr(3, 19), 0x1C) << what;
    EXPECT_EQ(rig.ed.con.readAttr(5, 20), 0x78) << what;
    EXPECT_NE(rig.ed.con.readAttr(3, 18), rig.ed.con.readAttr(3, 19)) << what;
    expectSamePicture(replay(rig.buf(), 3, 7), rig.ed.con.screen(), what);
  }
}

// The colour codes are parts of records: the count and the line breaks stay those of the same
// session without colour mode, and taking the codes out of both gives the same buffer.
TEST(ColourTrace, CodesJoinRecordsAndKeepTheCountAndLineBreaks) {
  const std::vector<Key> session = text("abcdefghijkl") + std::vector<Key>{keys::AltDigit(1)} +
                                   text("mnopqrstuvwxyz") + std::vector<Key>{keys::AltE, Key::byte('S'), keys::Enter} +
                                   text("0123456789");
  const std::string cfg = " 1  1 m.mac\r\n";
  std::string buffers[2];
  int16_t counts[2];
  for (int colour = 0; colour < 2; ++colour) {
    std::unique_ptr<kobtest::StartedRig> rig =
        colour ? std::make_unique<kobtest::StartedRig>(ColourMode{}, cfg) : std::make_unique<kobtest::StartedRig>(cfg);
    kobtest::writeFile(rig->dir / "m.mac", "\x1b[0;1;33;41mMAC");
    rig->trace('K');
    rig->feedKeys(session);
    rig->loop();
    rig->ed.trace.file().close();
    buffers[colour] = rig->buf();
    counts[colour] = rig->st().recordCount;
  }
  EXPECT_EQ(counts[0], counts[1]);
  // In colour mode: the first text record, the first after the macro, and nothing else; without
  // it only the first after the macro, whose colours must not carry on.
  const std::string code = "\x1b[0m";
  std::string stripped[2] = {buffers[0], buffers[1]};
  int found[2] = {0, 0};
  for (int i = 0; i < 2; ++i)
    for (size_t p; (p = stripped[i].find(code)) != std::string::npos; ++found[i]) stripped[i].erase(p, code.size());
  EXPECT_EQ(found[0], 1);
  EXPECT_EQ(found[1], 2);
  EXPECT_EQ(buffers[1].substr(0, code.size() + pos(1, 1).size() + 1), code + pos(1, 1) + "a");
  EXPECT_EQ(stripped[1], stripped[0]);
}
