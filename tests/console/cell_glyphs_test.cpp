// The cell layer: how a row pairs into characters, what each cell shows in both ambiguous
// widths and in mono, the joining filler, placeholders and the looks' colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cell_glyphs.h"

using kob::PairGlyphs;

namespace {

// A row of cells from its character bytes, all at attribute 07.
std::vector<uint8_t> row(const std::vector<uint8_t>& chars) {
  std::vector<uint8_t> r;
  for (uint8_t c : chars) {
    r.push_back(c);
    r.push_back(0x07);
  }
  return r;
}

TEST(CellGlyphs, RowsPairFromTheLeft) {
  struct Case {
    const char* what;
    std::vector<uint8_t> chars;
    std::string kinds;  // S single, L lead, T trail
  };
  const Case cases[] = {
      {"ASCII and a character", {'A', 0xA4, 0xA4, 'B'}, "SLTS"},
      {"three lead bytes: the first two pair", {0xA4, 0xA4, 0xA4}, "LTS"},
      {"lead before a byte that is no trail", {0xA4, 0x30, 0xA4, 0xA4}, "SSLT"},
      {"lead in the last cell stays alone", {'x', 0xA4}, "SS"},
      {"user-defined code names nothing", {0xFA, 0x40, 'a'}, "SSS"},
      {"box line then ideograph", {0xA2, 0x77, 0xA4, 0xA4}, "LTLT"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> r = row(c.chars);
    std::vector<uint8_t> k(c.chars.size());
    kob::pairRow(r.data(), static_cast<int>(c.chars.size()), k.data());
    std::string got;
    for (uint8_t x : k) got += x == kob::kLeadCell ? 'L' : x == kob::kTrailCell ? 'T' : 'S';
    EXPECT_EQ(got, c.kinds) << c.what;
  }
}

TEST(CellGlyphs, SingleCells) {
  struct Case {
    uint8_t ch, attr;
    bool wideAmb, mono;
    uint32_t cp;
    int look;
    bool sure;
  };
  const Case cases[] = {
      {'A', 0x1E, false, false, 'A', 0x1E, true},
      {0, 0x07, false, false, ' ', 0x07, true},
      {27, 0x07, false, false, 0x2190, 0x07, false},    // ESC: left arrow, width not sure
      {27, 0x07, true, false, 0xFFE9, 0x07, false},     // its halfwidth stand-in
      {3, 0x07, true, false, '*', 0x07, true},          // heart: ASCII stand-in
      {1, 0x07, true, false, 0x263A, 0x07, false},      // neutral glyph kept
      {127, 0x07, false, false, 0x2302, 0x07, false},
      {0x80, 0x4F, false, false, '?', kob::kPlaceholderLook, true},
      {0xA4, 0x07, false, false, '?', kob::kPlaceholderLook, true},  // lone lead byte
      {'A', 0x00, false, true, ' ', 0x00, true},        // invisible in mono
      {0x80, 0x80, false, true, ' ', 0x80, true},       // invisible beats the placeholder
  };
  for (const Case& c : cases) {
    kob::CellGlyph g = kob::singleGlyph(c.ch, c.attr, {c.wideAmb, c.mono});
    SCOPED_TRACE(testing::Message() << "byte " << int(c.ch) << " wide " << c.wideAmb << " mono " << c.mono);
    EXPECT_EQ(g.cp, c.cp);
    EXPECT_EQ(g.look, c.look);
    EXPECT_EQ(g.sureWidth, c.sure);
  }
}

TEST(CellGlyphs, PairsWidthsFillersAndTwoColours) {
  struct Case {
    uint8_t lead, trail, attr1, attr2;
    bool wideAmb, mono;
    PairGlyphs::Form form;
    uint32_t first, second;
    int look2;
  };
  const Case cases[] = {
      // ideograph: one wide glyph in the first half's colours, whatever the second's
      {0xA4, 0xA4, 0x1E, 0x4F, false, false, PairGlyphs::Wide, 0x4E2D, 0, 0x1E},
      {0xA4, 0xA4, 0x1E, 0x4F, true, false, PairGlyphs::Wide, 0x4E2D, 0, 0x1E},
      // box lines: the glyph and the stroke that joins it to the next cell, each half its colour
      {0xA2, 0x77, 0x1E, 0x4F, false, false, PairGlyphs::Halves, 0x2500, 0x2500, 0x4F},
      {0xA2, 0xA4, 0x07, 0x07, false, false, PairGlyphs::Halves, 0x2550, 0x2550, 0x07},
      {0xA2, 0x7A, 0x07, 0x07, false, false, PairGlyphs::Halves, 0x250C, 0x2500, 0x07},
      {0xF9, 0xDD, 0x07, 0x07, false, false, PairGlyphs::Halves, 0x2554, 0x2550, 0x07},
      // the double curved corner shares its Unicode glyph with the single one
      {0xA2, 0x7E, 0x07, 0x07, false, false, PairGlyphs::Halves, 0x256D, 0x2500, 0x07},
      {0xF9, 0xFA, 0x07, 0x07, false, false, PairGlyphs::Halves, 0x256D, 0x2550, 0x07},
      // blocks repeat or spread; other ambiguous characters get a blank beside them
      {0xA2, 0x69, 0x07, 0x07, false, false, PairGlyphs::Halves, 0x2588, 0x2588, 0x07},
      {0xA2, 0x6D, 0x07, 0x07, false, false, PairGlyphs::Halves, 0x2588, ' ', 0x07},
      {0xA1, 0xB4, 0x07, 0x07, false, false, PairGlyphs::Halves, 0x25CF, ' ', 0x07},
      // two columns wide where ambiguous characters are, except the neutral ones
      {0xA2, 0x77, 0x07, 0x07, true, false, PairGlyphs::Alone, 0x2500, 0, 0x07},
      {0xA1, 0xC2, 0x07, 0x07, true, false, PairGlyphs::Halves, 0x00AF, ' ', 0x07},
      // mono: an invisible first half blanks the pair; an invisible second keeps the first look
      {0xA4, 0xA4, 0x00, 0x07, false, true, PairGlyphs::Blank, ' ', ' ', 0x00},
      {0xA2, 0x77, 0x07, 0x00, false, true, PairGlyphs::Halves, 0x2500, 0x2500, 0x07},
  };
  for (const Case& c : cases) {
    PairGlyphs g = kob::pairGlyphs(c.lead, c.attr1, c.trail, c.attr2, {c.wideAmb, c.mono});
    SCOPED_TRACE(testing::Message() << std::hex << int(c.lead) << ' ' << int(c.trail) << " wide "
                                    << c.wideAmb << " mono " << c.mono);
    EXPECT_EQ(g.form, c.form);
    EXPECT_EQ(g.first, c.first);
    if (c.form == PairGlyphs::Halves || c.form == PairGlyphs::Blank) {
      EXPECT_EQ(g.second, c.second);
      EXPECT_EQ(g.look2, c.look2);
    }
    EXPECT_EQ(g.look1, c.attr1);
  }
}

TEST(CellGlyphs, LooksAsSgrAndColours) {
  struct Case {
    int look;
    bool mono;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, false, "\x1b[0;37;40m"},    {0x1E, false, "\x1b[0;93;44m"},
      {0xCF, false, "\x1b[0;97;41;5m"},  {0x70, false, "\x1b[0;30;47m"},
      {kob::kPlaceholderLook, false, "\x1b[0;30;43m"},
      {0x70, true, "\x1b[0;7m"},         {0x09, true, "\x1b[0;1;4m"},
      {0x00, true, "\x1b[0m"},           {kob::kPlaceholderLook, true, "\x1b[0;4;7m"},
  };
  for (const Case& c : cases) {
    std::string s;
    kob::appendSgr(s, c.look, c.mono);
    EXPECT_EQ(s, c.sgr) << c.look << " mono " << c.mono;
  }
  kob::CellColours col = kob::lookColours(0xCE);
  EXPECT_EQ(col.fg, 14);
  EXPECT_EQ(col.bg, 4);
  EXPECT_TRUE(col.blink);
  EXPECT_EQ(kob::kPcPalette[col.fg], 0xFFFF55u);
  EXPECT_EQ(kob::kPcPalette[6], 0xAA5500u);  // brown, not dark yellow
}

}  // namespace
