// The console-channel interpreter: sequences, attributes, the column-80 wait, row 25, split input.
#include "console/ansi_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ansi/builders.h"
#include "console/text_screen.h"

namespace {

using kob::AnsiConsole;
using kob::TextScreen;

struct Channel {
  TextScreen scr;
  int bells = 0;
  AnsiConsole con{scr, [this] { ++bells; }};

  void play(const std::string& bytes) { con.write(bytes); }
  std::pair<int, int> cursor() const { return {scr.cursorRow(), scr.cursorCol()}; }
  std::string row(int r, int from, int to) const {
    std::string s;
    for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(scr.readChar(r, c)));
    return s;
  }
};

std::string esc(const std::string& body) { return "\x1b[" + body; }

// ---- SGR -------------------------------------------------------------------------------------

struct SgrRow {
  int param;
  uint8_t mask, value;
};
const SgrRow SgrRows[] = {
    {0, 0x00, 0x07}, {1, 0xFF, 0x08}, {4, 0xF8, 0x01}, {5, 0xFF, 0x80}, {7, 0xF8, 0x70},
    {8, 0x88, 0x00}, {30, 0xF8, 0x00}, {31, 0xF8, 0x04}, {32, 0xF8, 0x02}, {33, 0xF8, 0x06},
    {34, 0xF8, 0x01}, {35, 0xF8, 0x05}, {36, 0xF8, 0x03}, {37, 0xF8, 0x07}, {40, 0x8F, 0x00},
    {41, 0x8F, 0x40}, {42, 0x8F, 0x20}, {43, 0x8F, 0x60}, {44, 0x8F, 0x10}, {45, 0x8F, 0x50},
    {46, 0x8F, 0x30}, {47, 0x8F, 0x70},
};
const uint8_t StartAttrs[] = {0x00, 0x07, 0x1F, 0x70, 0xFF, 0xA5, 0x5A};

TEST(AnsiSgr, EachParameterMasksAndSetsTheAttribute) {
  for (const auto& r : SgrRows) {
    for (uint8_t start : StartAttrs) {
      Channel ch;
      ch.con.setAttribute(start);
      ch.play(esc(std::to_string(r.param) + "m"));
      EXPECT_EQ(ch.con.attribute(), (start & r.mask) | r.value)
          << "ESC[" << r.param << "m from 0x" << std::hex << int{start};
    }
  }
}

TEST(AnsiSgr, OtherNumbersLeaveTheAttributeAlone) {
  for (int p : {2, 3, 6, 9, 10, 22, 27, 29, 38, 39, 48, 49, 90, 100, 9999}) {
    Channel ch;
    ch.con.setAttribute(0x5A);
    ch.play(esc(std::to_string(p) + "m"));
    EXPECT_EQ(ch.con.attribute(), 0x5A) << p;
  }
}

TEST(AnsiSgr, ParametersApplyInOrderAndEmptyOnesReset) {
  struct Case {
    std::string seq;
    uint8_t start, want;
  } cases[] = {
      {esc("m"), 0xFF, 0x07},                // no parameter = 0
      {esc("0;1;33;44m"), 0xFF, 0x1E},       // reset, bright, yellow on blue
      {esc("1;;5m"), 0x70, 0x87},            // the empty middle parameter resets
      {esc("44;7m"), 0x02, 0x70},            // reverse sets all background bits
      {esc("5;8m"), 0x1F, 0x88},             // concealed keeps bright and blink
      {esc("08m"), 0x1F, 0x08},              // a leading zero is still 8
      {esc("37;40;1m"), 0x00, 0x0F},
  };
  for (const auto& c : cases) {
    Channel ch;
    ch.con.setAttribute(c.start);
    ch.play(c.seq);
    EXPECT_EQ(ch.con.attribute(), c.want) << c.seq.substr(1);
  }
}

TEST(AnsiSgr, TextIsDrawnInTheAttribute) {
  Channel ch;
  ch.play(esc("1;44mA") + esc("0mB"));
  EXPECT_EQ(ch.scr.readChar(1, 1), 'A');
  EXPECT_EQ(ch.scr.readAttr(1, 1), 0x1F);
  EXPECT_EQ(ch.scr.readAttr(1, 2), 0x07);
}

// The attribute code of every byte, played from any attribute, gives a byte of the same
// monochrome qualities.
struct Qualities {
  bool invisible, reverse, underline, bright, blink;
  bool operator==(const Qualities&) const = default;
};
Qualities qualitiesOf(uint8_t a) {
  if ((a & 0x77) == 0) return {true, false, false, false, false};
  return {false, (a & 0x70) == 0x70, (a & 0x07) == 1, (a & 0x08) != 0, (a & 0x80) != 0};
}

TEST(AnsiSgr, AttributeCodeRoundTripKeepsTheQualities) {
  for (uint8_t start : {0x00, 0x07, 0x1F, 0x70, 0xFF, 0x88}) {
    for (int a = 0; a < 256; ++a) {
      Channel ch;
      ch.con.setAttribute(start);
      ch.play(kob::attributeCode(static_cast<uint8_t>(a)));
      EXPECT_TRUE(qualitiesOf(ch.con.attribute()) == qualitiesOf(static_cast<uint8_t>(a)))
          << std::hex << "a=0x" << a << " from 0x" << int{start} << " got 0x"
          << int{ch.con.attribute()};
    }
  }
}

// ---- Cursor positioning and moves -------------------------------------------------------------

TEST(AnsiCursor, PositionAndMovesClampToTheScreen) {
  struct Case {
    int r, c;
    std::string seq;
    int wantR, wantC;
  } cases[] = {
      {10, 10, esc("H"), 1, 1},         {10, 10, esc("0;0H"), 1, 1},
      {10, 10, esc("5;12H"), 5, 12},    {10, 10, esc("5;12f"), 5, 12},
      {10, 10, esc(";7H"), 1, 7},       {10, 10, esc("7H"), 7, 1},
      {10, 10, esc("30;99H"), 25, 80},  {10, 10, esc("25;80f"), 25, 80},
      {10, 10, esc("A"), 9, 10},        {10, 10, esc("0A"), 9, 10},
      {10, 10, esc("3A"), 7, 10},       {10, 10, esc("99A"), 1, 10},
      {10, 10, esc("B"), 11, 10},       {10, 10, esc("15B"), 25, 10},
      {24, 10, esc("1B"), 25, 10},      {25, 10, esc("B"), 25, 10},
      {10, 10, esc("C"), 10, 11},       {10, 10, esc("0C"), 10, 11},
      {10, 10, esc("70C"), 10, 80},     {10, 10, esc("71C"), 10, 80},
      {10, 10, esc("D"), 10, 9},        {10, 10, esc("9D"), 10, 1},
      {10, 10, esc("10D"), 10, 1},      {10, 10, esc("9999D"), 10, 1},
      {10, 10, esc("99999999999999;5H"), 25, 5},
  };
  for (const auto& c : cases) {
    Channel ch;
    ch.scr.setCursor(c.r, c.c);
    ch.play(c.seq);
    EXPECT_EQ(ch.cursor(), std::make_pair(c.wantR, c.wantC)) << c.seq.substr(1);
  }
}

TEST(AnsiCursor, ControlBytesActAsOnTheDosConsole) {
  struct Case {
    int r, c;
    std::string bytes;
    int wantR, wantC;
  } cases[] = {
      {5, 40, "\r", 5, 1},   {5, 40, "\n", 6, 40},  {25, 40, "\n", 25, 40},
      {5, 40, "\b", 5, 39},  {5, 1, "\b", 5, 1},    {5, 1, "\t", 5, 9},
      {5, 8, "\t", 5, 9},    {5, 9, "\t", 5, 17},   {5, 70, "\t", 5, 73},
      {5, 73, "\t", 5, 80},  {5, 80, "\t", 5, 80},  {5, 40, "\a", 5, 40},
  };
  for (const auto& c : cases) {
    Channel ch;
    ch.scr.setCursor(c.r, c.c);
    ch.play(c.bytes);
    EXPECT_EQ(ch.cursor(), std::make_pair(c.wantR, c.wantC)) << int{c.bytes[0]} << " at " << c.c;
    EXPECT_EQ(ch.scr.readChar(c.r, c.c), ' ');  // none of them is drawn
  }
}

TEST(AnsiCursor, BellRingsAndNulAndOtherControlsAreDrawn) {
  Channel ch;
  ch.play(std::string("\a\0\x01\x1f", 4));
  EXPECT_EQ(ch.bells, 1);
  EXPECT_EQ(ch.scr.readChar(1, 1), 0);
  EXPECT_EQ(ch.scr.readChar(1, 2), 1);
  EXPECT_EQ(ch.scr.readChar(1, 3), 31);
  EXPECT_EQ(ch.cursor(), std::make_pair(1, 4));
}

TEST(AnsiCursor, LineFeedOnRow24ScrollsRowsOneTo24Only) {
  Channel ch;
  ch.scr.setCell(2, 1, 'x', 0x07);
  ch.scr.setCell(25, 1, 's', 0x02);
  ch.con.setAttribute(0x1F);
  ch.scr.setCursor(24, 30);
  ch.play("\n");
  EXPECT_EQ(ch.cursor(), std::make_pair(24, 30));
  EXPECT_EQ(ch.scr.readChar(1, 1), 'x');
  EXPECT_EQ(ch.scr.readAttr(24, 5), 0x1F);  // the new row takes the channel's attribute
  EXPECT_EQ(ch.scr.readChar(25, 1), 's');
}

TEST(AnsiCursor, SaveAndRestoreOnePosition) {
  Channel ch;
  ch.play(esc("7;9H") + esc("s") + esc("20;1H") + esc("s") + esc("3;3H") + esc("u"));
  EXPECT_EQ(ch.cursor(), std::make_pair(20, 1));
  // A position saved while waiting after column 80 waits again when restored.
  ch.play(esc("4;80HZ") + esc("s") + esc("1;1H") + esc("u") + "n");
  EXPECT_EQ(ch.scr.readChar(4, 80), 'Z');
  EXPECT_EQ(ch.scr.readChar(5, 1), 'n');
}

// ---- The column-80 wait and row 25 ------------------------------------------------------------

TEST(AnsiWrap, ByteInColumn80WaitsUntilTheNextByte) {
  Channel ch;
  ch.play(esc("5;78Habc"));
  EXPECT_EQ(ch.row(5, 78, 80), "abc");
  EXPECT_TRUE(ch.scr.waiting());
  EXPECT_EQ(ch.scr.readChar(6, 1), ' ');
  ch.play("d");
  EXPECT_EQ(ch.scr.readChar(6, 1), 'd');
  EXPECT_EQ(ch.cursor(), std::make_pair(6, 2));
}

TEST(AnsiWrap, LongRunWrapsRowByRow) {
  Channel ch;
  std::string run;
  for (int i = 0; i < 200; ++i) run.push_back(static_cast<char>('!' + i % 90));
  ch.play(esc("3;1H") + run);
  EXPECT_EQ(ch.row(3, 1, 80), run.substr(0, 80));
  EXPECT_EQ(ch.row(4, 1, 80), run.substr(80, 80));
  EXPECT_EQ(ch.row(5, 1, 40), run.substr(160));
  EXPECT_EQ(ch.cursor(), std::make_pair(5, 41));
}

TEST(AnsiWrap, WaitOnRow24ScrollsOnlyWithTheNextByte) {
  Channel ch;
  ch.scr.setCell(1, 1, 'x', 0x07);
  ch.scr.setCell(2, 1, 'y', 0x07);
  ch.scr.setCell(25, 1, 's', 0x02);
  ch.play(esc("24;80HE"));
  EXPECT_EQ(ch.scr.readChar(1, 1), 'x');  // nothing scrolled yet
  ch.play("F");
  EXPECT_EQ(ch.scr.readChar(1, 1), 'y');
  EXPECT_EQ(ch.scr.readChar(23, 80), 'E');
  EXPECT_EQ(ch.scr.readChar(24, 1), 'F');
  EXPECT_EQ(ch.scr.readChar(25, 1), 's');
}

TEST(AnsiWrap, Row25NeverScrolls) {
  Channel ch;
  ch.scr.setCell(1, 1, 'x', 0x07);
  ch.play(esc("25;80Hab") + "\n\n");
  EXPECT_EQ(ch.scr.readChar(25, 80), 'a');
  EXPECT_EQ(ch.scr.readChar(25, 1), 'b');
  EXPECT_EQ(ch.scr.readChar(1, 1), 'x');
  EXPECT_EQ(ch.scr.readChar(24, 1), ' ');
  EXPECT_EQ(ch.scr.cursorRow(), 25);
}

// While waiting, left moves count from just past column 80 (a block steps back in place);
// up, down and right moves start from where the next byte would go, the editor's reference cell
// for relative codes (column 1 of the next row; row 24 does not scroll for it).
TEST(AnsiWrap, MovesWhileWaitingCancelTheWait) {
  struct Case {
    int row;
    std::string seq;
    int wantR, wantC;
  } cases[] = {
      {5, esc("C"), 6, 2},   {5, esc("1D"), 5, 80}, {5, esc("6D"), 5, 75}, {5, esc("A"), 5, 1},
      {5, esc("B"), 7, 1},   {5, esc("9;9H"), 9, 9}, {5, "\r", 5, 1},      {5, "\n", 7, 1},
      {5, "\b", 5, 80},      {5, "\t", 6, 9},       {24, esc("3C"), 24, 4}, {24, esc("2A"), 22, 1},
      {25, esc("C"), 25, 2},
  };
  for (const auto& c : cases) {
    Channel ch;
    ch.play(esc(std::to_string(c.row) + ";80H") + "z" + c.seq);
    EXPECT_FALSE(ch.scr.waiting()) << c.seq.substr(1);
    EXPECT_EQ(ch.cursor(), std::make_pair(c.wantR, c.wantC)) << c.row << " " << c.seq.substr(1);
    EXPECT_EQ(ch.scr.readChar(c.row, 80), 'z') << "nothing scrolled";
  }
}

// A bare line feed or a tab after a full row acts from the next row, as the DOS console did:
// the text after it never lands on the row's last cell, and on row 24 the wait's scroll happens.
TEST(AnsiWrap, LineFeedAndTabAfterAFullRowKeepItsLastCell) {
  struct Case {
    int row;
    std::string bytes;
    int wantR, wantC, scrolls;
  } cases[] = {
      {5, "\nq", 7, 2, 0},  {5, "\tq", 6, 10, 0}, {5, "\n\nq", 8, 2, 0},
      {23, "\nq", 24, 2, 1}, {24, "\nq", 24, 2, 2}, {24, "\tq", 24, 10, 1},
      {25, "\nq", 25, 2, 0},
  };
  for (const auto& c : cases) {
    Channel ch;
    for (int r = 1; r <= 25; ++r) ch.scr.setCell(r, 40, static_cast<uint8_t>('A' + r), 0x07);
    ch.play(esc(std::to_string(c.row) + ";80H") + "z" + c.bytes);
    const std::string what = std::to_string(c.row) + " " + std::to_string(int{c.bytes[0]});
    EXPECT_EQ(ch.cursor(), std::make_pair(c.wantR, c.wantC)) << what;
    EXPECT_EQ(ch.scr.readChar(c.wantR, c.wantC - 1), 'q') << what;
    const int zRow = c.row == 25 ? 25 : c.row - c.scrolls;
    EXPECT_EQ(ch.scr.readChar(zRow, 80), 'z') << what;
    EXPECT_EQ(ch.scr.readChar(1, 40), 'A' + 1 + c.scrolls) << what;
    EXPECT_EQ(ch.scr.readChar(25, 40), 'A' + 25) << what;
  }
}

TEST(AnsiWrap, LineEndAfterAFullRowGivesNoBlankRow) {
  Channel ch;
  ch.play(std::string(80, 'a') + "\r\nb");
  EXPECT_EQ(ch.scr.readChar(2, 1), 'b');
}

// ---- Erasing ----------------------------------------------------------------------------------

TEST(AnsiErase, AnyJClearsAll25RowsAndGoesHome) {
  for (const std::string p : {"", "0", "1", "2", "7"}) {
    Channel ch;
    for (int r = 1; r <= 25; ++r) ch.scr.setCell(r, 40, '#', 0x07);
    ch.play(esc("44m") + esc("12;12H") + esc(p + "J"));
    EXPECT_EQ(ch.cursor(), std::make_pair(1, 1)) << p;
    for (int r = 1; r <= 25; ++r) {
      EXPECT_EQ(ch.scr.readChar(r, 40), ' ') << p << " row " << r;
      EXPECT_EQ(ch.scr.readAttr(r, 80), 0x17) << p << " row " << r;
    }
  }
}

TEST(AnsiErase, KClearsToTheEndOfTheLineAndStays) {
  Channel ch;
  for (int c = 1; c <= 80; ++c) {
    ch.scr.setCell(3, c, '#', 0x07);
    ch.scr.setCell(4, c, '#', 0x07);
  }
  ch.play(esc("1;31m") + esc("3;70H") + esc("K"));
  EXPECT_EQ(ch.cursor(), std::make_pair(3, 70));
  EXPECT_EQ(ch.row(3, 68, 80), "## " + std::string(10, ' '));
  EXPECT_EQ(ch.scr.readAttr(3, 69), 0x07);
  EXPECT_EQ(ch.scr.readAttr(3, 70), 0x0C);
  EXPECT_EQ(ch.scr.readAttr(3, 80), 0x0C);
  EXPECT_EQ(ch.row(4, 1, 80), std::string(80, '#'));
  // Waiting after column 80 the cursor has gone on to the next row: that row is erased, the
  // full row stays.
  for (int c = 1; c <= 80; ++c) ch.scr.setCell(5, c, '#', 0x07);
  ch.play(esc("4;80H") + "!" + esc("K"));
  EXPECT_EQ(ch.row(4, 79, 80), "#!");
  EXPECT_EQ(ch.row(5, 1, 80), std::string(80, ' '));
  ch.play("x");
  EXPECT_EQ(ch.row(5, 1, 2), "x ");
  // On row 24 there is no picture row below: nothing is erased.
  for (int c = 1; c <= 80; ++c) ch.scr.setCell(24, c, '#', 0x07);
  ch.play(esc("24;80H") + "!" + esc("K"));
  EXPECT_EQ(ch.row(24, 1, 80), std::string(79, '#') + "!");
}

// ---- Parser robustness ------------------------------------------------------------------------

TEST(AnsiParser, IgnoredSequencesLeaveOnlyTheTextAround) {
  const std::string ignored[] = {
      esc("6n"),                          // status report: nothing is answered
      esc("0;59;\"dir\";13p"),            // key reassignment, with a string holding finals
      esc("\"AH;m\"p"),                   //
      esc("?7h"),     esc("=7h"), esc("?25l"), esc("7l"),
      esc("1;2z"),    esc("5 q"),         // unknown finals, an intermediate byte
  };
  for (const auto& seq : ignored) {
    Channel ch;
    ch.scr.setCursor(3, 3);
    ch.play("a" + seq + "b");
    EXPECT_EQ(ch.row(3, 1, 6), "  ab  ") << seq.substr(1);
    EXPECT_EQ(ch.cursor(), std::make_pair(3, 5)) << seq.substr(1);
    EXPECT_EQ(ch.con.attribute(), 0x07) << seq.substr(1);
  }
}

TEST(AnsiParser, EscWithoutBracketIsDrawnWithTheNextByte) {
  Channel ch;
  ch.play("\x1b" "A\x1b\x1b[1mB");
  EXPECT_EQ(ch.row(1, 1, 7), "\x1b" "A\x1b\x1b[1m");
  EXPECT_EQ(ch.scr.readChar(1, 8), 'B');
  EXPECT_EQ(ch.con.attribute(), 0x07);
}

TEST(AnsiParser, ControlOrHighByteBreaksASequenceOff) {
  Channel ch;
  ch.scr.setCursor(2, 10);
  ch.play(esc("5\rX") + esc("3\xa4\x40"));
  EXPECT_EQ(ch.scr.readChar(2, 1), 'X');
  EXPECT_EQ(ch.row(2, 2, 3), "\xa4\x40");
  EXPECT_EQ(ch.cursor(), std::make_pair(2, 4));
}

TEST(AnsiParser, ParametersAreBounded) {
  Channel ch;
  // Seventeen parameters: the last, 5 (blink), is beyond the sixteen kept.
  std::string many;
  for (int i = 0; i < 16; ++i) many += "0;";
  ch.play(esc(many + "5m"));
  EXPECT_EQ(ch.con.attribute(), 0x07);
  ch.play(esc(std::string(5000, '9') + ";" + std::string(3000, '7') + "H"));
  EXPECT_EQ(ch.cursor(), std::make_pair(25, 80));
  // An endless key-reassignment string is given up after a while; text resumes.
  ch.play(esc("\"") + std::string(AnsiConsole::MaxStringLength + 1, 'q') + esc("1;1H") + "t");
  EXPECT_EQ(ch.scr.readChar(1, 1), 't');
}

// Every split of a stream into two writes draws exactly what one write draws.
TEST(AnsiParser, SequencesSplitBetweenWritesAct) {
  const std::string stream = "ab" + esc("12;34H") + "x" + esc("1;33;44m") + "\xa4\xa4" +
                             esc("3D") + esc("s") + "\x1b" "Q" + esc("0;59;\"k\"p") + esc("2B") +
                             esc("u") + esc("K") + "\r\n\t|" + esc("m") + "end";
  Channel whole;
  whole.play(stream);
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    Channel ch;
    ch.play(stream.substr(0, cut));
    ch.play(stream.substr(cut));
    EXPECT_EQ(std::memcmp(ch.scr.data(), whole.scr.data(), TextScreen::Bytes), 0) << cut;
    EXPECT_EQ(ch.cursor(), whole.cursor()) << cut;
    EXPECT_EQ(ch.con.attribute(), whole.con.attribute()) << cut;
  }
}

TEST(AnsiChannel, UsesStartAtTheScreenCursorAndKeepTheAttribute) {
  Channel ch;
  ch.con.open();
  ch.play(esc("1;5m") + esc("1;"));  // the use ends inside a sequence
  ch.con.close();
  ch.scr.setCursor(8, 20);
  ch.con.open();
  ch.play("5Hq");
  ch.con.close();
  EXPECT_EQ(ch.scr.readChar(8, 20), '5');  // the unfinished sequence was dropped
  EXPECT_EQ(ch.scr.readAttr(8, 20), 0x8F);
  EXPECT_EQ(ch.cursor(), std::make_pair(8, 23));
}

TEST(AnsiChannel, DriverCheckTextLandsAtTheTopLeft) {
  Channel ch;
  ch.scr.setCursor(2, 1);
  ch.play("\x1b[1;1fAnsi Check ....\r\n");
  EXPECT_EQ(ch.row(1, 1, 15), "Ansi Check ....");
  EXPECT_EQ(ch.cursor(), std::make_pair(2, 1));
}

// ---- Blocks stamped like macro files ----------------------------------------------------------

// A block as the block-to-macro tool writes it: per row the cells, ESC[wD, ESC[1B; then ESC[hA.
struct Block {
  int w, h;
  std::vector<uint8_t> ch, attr;  // row-major
  uint8_t c(int r, int k) const { return ch[static_cast<size_t>(r * w + k)]; }
  uint8_t a(int r, int k) const { return attr[static_cast<size_t>(r * w + k)]; }
};

Block makeBlock(int w, int h) {
  // Visible attributes whose code reproduces them exactly, and an invisible one (ESC[08m is the
  // one parameter 8: it keeps bits 3 and 7 of the attribute before it).
  const uint8_t attrs[] = {0x07, 0x0F, 0x70, 0x01, 0x87, 0x79, 0x00};
  Block b{w, h, {}, {}};
  for (int i = 0; i < w * h; ++i) {
    b.ch.push_back(static_cast<uint8_t>(i % 3 == 0 ? 0xA4 : 'A' + i % 26));
    b.attr.push_back(attrs[(i / 4) % 7]);
  }
  return b;
}

std::string blockBytes(const Block& b) {
  std::string out = kob::attributeCode(b.a(0, 0));
  uint8_t last = b.a(0, 0);
  for (int r = 0; r < b.h; ++r) {
    for (int k = 0; k < b.w; ++k) {
      if (b.a(r, k) != last) {
        last = b.a(r, k);
        out += kob::attributeCode(last);
      }
      out.push_back(static_cast<char>(b.c(r, k)));
    }
    out += esc(std::to_string(b.w) + "D") + esc("1B");
  }
  return out + esc(std::to_string(b.h) + "A");
}

TEST(AnsiBlock, StampedBlockEndsWhereItBegan) {
  struct Case {
    int row, col, w, h;
  } cases[] = {
      {20, 75, 6, 5}, {10, 10, 6, 5}, {20, 80, 1, 5}, {24, 75, 6, 1},
      {24, 80, 1, 1}, {1, 1, 80, 24}, {5, 61, 20, 3}, {23, 71, 10, 2},
  };
  for (const auto& c : cases) {
    Channel ch;
    for (int r = 1; r <= 25; ++r)
      for (int k = 1; k <= 80; ++k) ch.scr.setCell(r, k, '.', 0x02);
    TextScreen before = ch.scr;
    Block b = makeBlock(c.w, c.h);
    ch.scr.setCursor(c.row, c.col);
    ch.play(blockBytes(b));
    const std::string where = std::to_string(c.row) + "," + std::to_string(c.col) + " " +
                              std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_EQ(ch.cursor(), std::make_pair(c.row, c.col)) << where;
    EXPECT_FALSE(ch.scr.waiting()) << where;
    int bad = 0;
    for (int r = 1; r <= 25; ++r) {
      for (int k = 1; k <= 80; ++k) {
        const bool inside = r >= c.row && r < c.row + c.h && k >= c.col && k < c.col + c.w;
        const uint8_t wantC = inside ? b.c(r - c.row, k - c.col) : before.readChar(r, k);
        const uint8_t wantA = inside ? b.a(r - c.row, k - c.col) : before.readAttr(r, k);
        const uint8_t gotA = ch.scr.readAttr(r, k);
        const bool attrOk = (wantA & 0x77) == 0 ? (gotA & 0x77) == 0 : gotA == wantA;
        if (ch.scr.readChar(r, k) != wantC || !attrOk) ++bad;
      }
    }
    EXPECT_EQ(bad, 0) << where;
  }
}

TEST(AnsiBlock, StampingTwiceInARowStaysInPlace) {
  Channel ch;
  Block b = makeBlock(6, 5);
  ch.scr.setCursor(20, 75);
  ch.play(blockBytes(b) + blockBytes(b));
  EXPECT_EQ(ch.cursor(), std::make_pair(20, 75));
  EXPECT_EQ(ch.scr.readChar(24, 80), b.c(4, 5));
  EXPECT_EQ(ch.scr.readChar(19, 75), ' ');
}

// ---- Big5 pairs across writes ----------------------------------------------------------------

// A run's last byte begins a pair whose second byte is still to come when the bytes that end the
// run, read as pairs from the last byte that begins none, leave one over: runs of every length
// ending in 0 to 20 possible lead bytes (the lowest and the highest of them) after bytes that
// begin none (the nearest to them too), after a write that left a pair open or none.
TEST(AnsiBig5, RunEndsWithAPairOpenWhenItsLeadBytesLeaveOneOver) {
  for (int before : {0, 1}) {
    for (int length = 1; length <= 40; ++length) {
      for (int leads = 0; leads <= std::min(length, 20); ++leads) {
        std::string run;
        for (int i = 0; i < length - leads; ++i) run.push_back("a\x80\xFF"[(length + i) % 3]);
        for (int i = 0; i < leads; ++i) run.push_back(i % 2 ? '\x81' : '\xFE');
        Channel ch;
        ch.play(before ? "\xB1" : "x");
        ch.play(run);
        // Byte by byte: a lead byte opens a pair unless it closes the one open.
        bool open = before == 1;
        for (char c : run) open = !open && static_cast<uint8_t>(c) >= 0x81 && static_cast<uint8_t>(c) <= 0xFE;
        EXPECT_EQ(open, ch.con.leadPending()) << before << " " << length << " " << leads;
      }
    }
  }
}

}  // namespace
