/*
 * Turns pairs of character and attribute bytes into Unicode glyphs and the looks they are drawn
 * in. A caller first has pairRow mark which cells belong together, then asks singleGlyph or
 * pairGlyphs what each cell or pair shows. The look that comes back is either written as a
 * terminal sequence by appendSgr or split into palette numbers by lookColours. Everything works
 * from constant tables and the arguments, so calls do not affect one another.
 */
#include "console/cell_glyphs.h"

#include <array>

#include "console/big5.h"
#include "console/text_screen.h"

namespace kob {

extern const uint16_t kBig5Unicode[126 * 157];  // generated at build time from glibc's CP950

namespace {

// 63 trail bytes in the low range and 94 in the high one.
constexpr int kTrails = 157;  // 0x40..0x7E and 0xA1..0xFE

// A trail byte's place in its lead's row of the table, or -1.
constexpr std::array<int16_t, 256> makeTrailIndex() {
  // Closes the gap between the two ranges: 0x40 gives 0, 0x7E gives 62, 0xA1 gives 63 and 0xFE
  // gives 156.
  std::array<int16_t, 256> t{};
  for (int b = 0; b < 256; ++b)
    t[static_cast<size_t>(b)] = static_cast<int16_t>(!isBig5Trail(static_cast<uint8_t>(b)) ? -1
                                                     : b <= 0x7E                            ? b - 0x40
                                                                                            : 63 + (b - 0xA1));
  return t;
}
constexpr std::array<int16_t, 256> kTrailIndex = makeTrailIndex();

constexpr uint32_t kDelGlyph = 0x2302;  // 127

}  // namespace

bool isWideChar(uint32_t cp) {
  // Both ends of each range are included.
  static constexpr uint32_t kRanges[][2] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
      {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6F},
      {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD}};
  for (const auto& r : kRanges)
    if (cp >= r[0] && cp <= r[1]) return true;
  return false;
}

uint32_t cp437Char(uint8_t b) {
  static constexpr uint16_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
      0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
      0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
      0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
      0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
      0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
      0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  if (b >= 0x80) return kHigh[b - 0x80];
  if (b < 32 || b == 127) return controlGlyph(b);
  return b;
}

bool isNeutralChar(uint32_t cp) { return cp == 0x00AF || cp == 0x2574; }

namespace {

// The PC's glyphs for 0..31 and their one-column stand-ins on a terminal that draws ambiguous
// characters two columns wide (halfwidth forms where Unicode has them, else ASCII).
struct ControlGlyph {
  uint32_t glyph;
  bool ambiguous;
  // Read only when ambiguous is true; the zeros in the other rows are never shown.
  uint32_t narrow;
};
constexpr ControlGlyph kControl[32] = {
    {' ', false, ' '},       {0x263A, false, 0},      {0x263B, false, 0},      {0x2665, true, '*'},
    {0x2666, false, 0},      {0x2663, true, '*'},     {0x2660, true, '*'},     {0x2022, true, 0xFF65},
    {0x25D8, false, 0},      {0x25CB, true, 0xFFEE},  {0x25D9, false, 0},      {0x2642, true, 'm'},
    {0x2640, true, 'f'},     {0x266A, true, 'd'},     {0x266B, false, 0},      {0x263C, false, 0},
    {0x25BA, false, 0},      {0x25C4, false, 0},      {0x2195, true, '|'},     {0x203C, false, 0},
    {0x00B6, true, 'P'},     {0x00A7, true, 'S'},     {0x25AC, false, 0},      {0x21A8, false, 0},
    {0x2191, true, 0xFFEA},  {0x2193, true, 0xFFEC},  {0x2192, true, 0xFFEB},  {0x2190, true, 0xFFE9},
    {0x221F, true, 'L'},     {0x2194, true, '-'},     {0x25B2, true, '^'},     {0x25BC, true, 'v'},
};
}  // namespace

// The Big5 code tells the double-line curved corners
// (F9 FA, F9 FC) from the single ones: Unicode has one glyph for both.
void narrowHalves(uint32_t cp, uint8_t lead, uint8_t trail, uint32_t& first, uint32_t& second) {
  first = cp;
  second = ' ';
  // Decided from the code before the switch, because the switch sees only cp, which both kinds of
  // corner share.
  if (lead == 0xF9 && (trail == 0xFA || trail == 0xFC)) {
    second = 0x2550;
    return;
  }
  // A character that matches no case keeps the blank filler set above: a vertical line, 0x2502,
  // has no arm to carry into the second cell.
  switch (cp) {
    // single horizontal arm to the right
    case 0x2500: case 0x250C: case 0x2514: case 0x251C: case 0x252C: case 0x2534: case 0x253C:
    case 0x256D: case 0x2570: case 0x2553: case 0x2559: case 0x255F: case 0x2565: case 0x2568:
    case 0x256B:
      second = 0x2500;
      return;
    // double horizontal arm to the right
    case 0x2550: case 0x2554: case 0x255A: case 0x2560: case 0x2566: case 0x2569: case 0x256C:
    case 0x2552: case 0x2558: case 0x255E: case 0x2564: case 0x2567: case 0x256A:
      second = 0x2550;
      return;
    // blocks that fill the width repeat
    case 0x2588: case 0x2581: case 0x2582: case 0x2583: case 0x2584: case 0x2585: case 0x2586:
    case 0x2587: case 0x2594: case 0x2591: case 0x2592: case 0x2593:
      second = cp;
      return;
    // left blocks: the fraction of two cells spread over the two
    case 0x2589: first = 0x2588; second = 0x258A; return;  // 7/8
    // Counted in eighths of one cell, 6/8 of two cells is 12: a full block of 8, then a half block
    // of 4.
    case 0x258A: first = 0x2588; second = 0x258C; return;  // 6/8
    case 0x258B: first = 0x2588; second = 0x258E; return;  // 5/8
    case 0x258C: first = 0x2588; return;                   // 4/8
    // 3/8 of two cells is 6 eighths, which fits in the first cell, so the second stays blank.
    case 0x258D: first = 0x258A; return;                   // 3/8
    case 0x258E: first = 0x258C; return;                   // 2/8
    case 0x258F: first = 0x258E; return;                   // 1/8
    // The bar touches the right edge of the character, so here it is the first cell that is blank.
    case 0x2595: first = ' '; second = 0x2595; return;     // right 1/8
    default:
      return;
  }
}

// Any two bytes may be passed; those outside the lead and trail ranges give 0 before the table is
// read. The table has 157 entries for each lead from 0x81: A4 40 reads entry 35 * 157 + 0 = 5495,
// and FE FE reads the last, 19781.
uint32_t big5PairChar(uint8_t lead, uint8_t trail) {
  const int ti = kTrailIndex[trail];
  if (!isBig5Lead(lead) || ti < 0) return 0;
  return kBig5Unicode[static_cast<size_t>((lead - 0x81) * kTrails + ti)];
}

uint32_t controlGlyph(uint8_t b) {
  if (b == 127) return kDelGlyph;
  return b < 32 ? kControl[b].glyph : b;
}

void pairRow(const uint8_t* row, int cols, uint8_t* kinds, bool cp437) {
  if (cp437) {
    for (int c = 0; c < cols; ++c) kinds[c] = kSingleCell;
    return;
  }
  for (int c = 0; c < cols; ++c) {
    uint8_t ch = row[c * 2];
    // A lead byte in the last column has no partner and stays single. When two bytes name no
    // character only the first is settled, and the second is tried next as a possible lead.
    if (c + 1 < cols && isBig5Lead(ch) && big5PairChar(ch, row[(c + 1) * 2]) != 0) {
      kinds[c] = kLeadCell;
      kinds[c + 1] = kTrailCell;
      // Steps over the trail cell, which could itself pass for a lead: in A4 A4 40 the second A4
      // must not pair with 40.
      ++c;
    } else {
      kinds[c] = kSingleCell;
    }
  }
}

CellGlyph singleGlyph(uint8_t ch, uint8_t attr, const CellOptions& opt) {
  // Comes first so that an invisible cell hides even a byte that would otherwise show as the
  // placeholder.
  if (opt.mono && monoInvisible(attr)) return {' ', attr, true};
  // A CP437 glyph above 0x7F: box lines, blocks and Greek are ambiguous in width.
  if (ch >= 0x80) return opt.cp437 ? CellGlyph{cp437Char(ch), attr, false} : CellGlyph{'?', kPlaceholderLook, true};
  if (ch >= 32 && ch < 127) return {ch, attr, true};
  if (ch == 127) return {kDelGlyph, attr, false};
  const ControlGlyph& g = kControl[ch];
  // Byte 27 gives the arrow 0x2190, or its halfwidth form 0xFFE9 where ambiguous characters are
  // wide.
  uint32_t cp = (g.ambiguous && opt.wideAmbiguous) ? g.narrow : g.glyph;
  return {cp, attr, cp < 0x80};
}

PairGlyphs pairGlyphs(uint8_t lead, uint8_t attr1, uint8_t trail, uint8_t attr2,
                      const CellOptions& opt) {
  // Expects a pair that pairRow has marked, for which cp is not 0.
  const uint32_t cp = big5PairChar(lead, trail);
  // The first half decides for both: if it is invisible the whole character is blank, even when
  // the second half has a visible attribute.
  if (opt.mono && monoInvisible(attr1)) return {PairGlyphs::Blank, ' ', ' ', attr1, attr1};
  if (isWideChar(cp)) return {PairGlyphs::Wide, cp, 0, attr1, attr1};
  // Neutral characters stay one column wide on such terminals too, so they go on to the two-cell
  // form with a filler.
  if (opt.wideAmbiguous && !isNeutralChar(cp)) return {PairGlyphs::Alone, cp, 0, attr1, attr1};
  PairGlyphs g{PairGlyphs::Halves, cp, ' ', attr1, attr2};
  narrowHalves(cp, lead, trail, g.first, g.second);
  // A second half invisible in mono keeps the first half's look.
  if (opt.mono && monoInvisible(attr2)) g.look2 = attr1;
  return g;
}

void appendSgr(std::string& out, int look, bool mono, bool iceColours) {
  // Must be tested before the mask below, which would turn 256 into attribute 0.
  if (look == kPlaceholderLook) {
    out += mono ? "\x1b[0;4;7m" : "\x1b[0;30;43m";
    return;
  }
  const int a = look & 0xFF;
  // Each sequence starts with a reset, so it does not depend on the look set before it.
  out += "\x1b[0";
  if (mono) {
    // An invisible attribute adds nothing and leaves a plain reset; the caller is given blanks for
    // such cells by singleGlyph and pairGlyphs.
    if (!monoInvisible(static_cast<uint8_t>(a))) {
      if (a & 0x08) out += ";1";
      if ((a & 0x07) == 1) out += ";4";
      if (a & 0x80) out += ";5";
      if ((a & 0x70) == 0x70) out += ";7";
    }
  } else {
    int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    out += ';';
    // Colours 8..15 use the codes from 90 up, so brightness does not rely on bold. Attribute 0x1E
    // has foreground 14, which is 90 plus entry 6, and background 1, which is 40 plus entry 1.
    appendNumber(out, fg < 8 ? 30 + kPcAnsiColour[fg] : 90 + kPcAnsiColour[fg - 8]);
    out += ';';
    if (iceColours && (a & 0x80)) {
      appendNumber(out, 100 + kPcAnsiColour[bg]);
    } else {
      appendNumber(out, 40 + kPcAnsiColour[bg]);
      if (a & 0x80) out += ";5";
    }
  }
  out += 'm';
}

// In attribute order, where 1 is blue and 4 is red; SGR numbers these two the other way round, so
// kPcAnsiColour must not be applied to an index here.
const uint32_t kPcPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

CellColours lookColours(int look, bool iceColours) {
  if (look == kPlaceholderLook) return {0, 6, false};
  if (iceColours) return {look & 0x0F, (look >> 4) & 0x0F, false};
  // 0x9E gives foreground 14 on background 1, blinking; with iCE colours the same byte gives 14 on
  // 9 without blink.
  return {look & 0x0F, (look >> 4) & 0x07, (look & 0x80) != 0};
}

}  // namespace kob
