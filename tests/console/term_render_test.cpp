// The renderer: the bytes sent for Big5 text, ambiguous glyphs in both widths, placeholders,
// control glyphs, attributes, the cursor, and frames that send only what changed.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "console/term_render.h"
#include "console/text_screen.h"

using kob::RenderOptions;
using kob::TermRenderer;
using kob::TextScreen;

namespace {

// A small terminal that understands what the renderer sends: CUP, SGR, ED 2, cursor modes and
// UTF-8 text of width 1 or 2 (ambiguous characters as configured); no line wrap.
struct MiniTerm {
  explicit MiniTerm(bool wideAmbiguous) : wideAmb(wideAmbiguous) { clear(); }
  struct Cell {
    uint32_t cp = ' ';
    std::string sgr;
    bool cont = false;  // right half of a wide glyph
  };
  bool wideAmb;
  std::array<std::array<Cell, 81>, 26> cells;
  int row = 1, col = 1;
  std::string sgr = "";
  std::string error;

  void clear() {
    for (auto& r : cells)
      for (auto& c : r) c = Cell{};
  }
  static bool isWide(uint32_t cp) { return cp >= 0x2E80 && cp != 0xFF65 && (cp < 0xFFE8 || cp > 0xFFEE); }
  // Everything else beyond ASCII that the renderer sends is ambiguous, except these.
  static bool isAmbiguous(uint32_t cp) {
    static const uint32_t kNeutral[] = {0xAF,   0x2574, 0x263A, 0x263B, 0x2666, 0x25D8, 0x25D9, 0x266B,
                                        0x263C, 0x25BA, 0x25C4, 0x203C, 0x25AC, 0x21A8, 0x2302};
    if (cp < 0x80 || isWide(cp) || cp == 0xFF65 || (cp >= 0xFFE8 && cp <= 0xFFEE)) return false;
    for (uint32_t n : kNeutral)
      if (cp == n) return false;
    return true;
  }
  void put(uint32_t cp) {
    int w = isWide(cp) || (wideAmb && isAmbiguous(cp)) ? 2 : 1;
    if (col < 1 || col + w - 1 > 80 || row < 1 || row > 25) {
      error += "glyph outside the screen; ";
      return;
    }
    auto& line = cells[static_cast<size_t>(row)];
    // Writing over half of a wide glyph wipes the other half, as real terminals do.
    for (int c = col; c < col + w; ++c) {
      if (line[static_cast<size_t>(c)].cont && c > 1) line[static_cast<size_t>(c - 1)] = Cell{};
      if (c < 80 && line[static_cast<size_t>(c + 1)].cont) line[static_cast<size_t>(c + 1)] = Cell{};
    }
    line[static_cast<size_t>(col)] = Cell{cp, sgr, false};
    if (w == 2) line[static_cast<size_t>(col + 1)] = Cell{0, sgr, true};
    col += w;
    if (col > 80) col = 80;
  }
  void feed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      auto b = static_cast<uint8_t>(s[i]);
      if (b == 0x1b) {
        if (i + 1 >= s.size() || s[i + 1] != '[') {
          error += "ESC not followed by [; ";
          ++i;
          continue;
        }
        size_t j = i + 2;
        while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
        std::string params = s.substr(i + 2, j - i - 2);
        char f = s[j];
        if (f == 'H') {
          size_t semi = params.find(';');
          row = std::stoi(params.substr(0, semi));
          col = std::stoi(params.substr(semi + 1));
        } else if (f == 'm') {
          sgr = params;
        } else if (f == 'J') {
          clear();
        } else if (f == 'X') {  // ECH: erase n cells from the cursor, which stays
          int n = params.empty() ? 1 : std::stoi(params);
          auto& line = cells[static_cast<size_t>(row)];
          for (int c = col; c < col + n && c <= 80; ++c) line[static_cast<size_t>(c)] = Cell{' ', sgr, false};
        }
        i = j + 1;
        continue;
      }
      if (b < 0x20 || b == 0x7F) {
        error += "raw control byte " + std::to_string(b) + "; ";
        ++i;
        continue;
      }
      uint32_t cp;
      size_t len;
      if (b < 0x80) {
        cp = b;
        len = 1;
      } else if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F;
        len = 2;
      } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F;
        len = 3;
      } else if ((b & 0xF8) == 0xF0) {
        cp = b & 0x07;
        len = 4;
      } else {
        error += "byte not UTF-8; ";
        ++i;
        continue;
      }
      for (size_t k = 1; k < len; ++k) {
        if (i + k >= s.size() || (static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) {
          error += "broken UTF-8; ";
          len = k;
          break;
        }
        cp = (cp << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
      }
      put(cp);
      i += len;
    }
  }
  uint32_t at(int r, int c) const { return cells[static_cast<size_t>(r)][static_cast<size_t>(c)].cp; }
  bool contAt(int r, int c) const { return cells[static_cast<size_t>(r)][static_cast<size_t>(c)].cont; }
  const std::string& sgrAt(int r, int c) const { return cells[static_cast<size_t>(r)][static_cast<size_t>(c)].sgr; }
};

TextScreen blankScreen() {
  TextScreen s;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) s.setCell(r, c, ' ', 0x07);
  return s;
}

void put(TextScreen& s, int r, int c, const std::string& bytes, uint8_t attr = 0x07) {
  for (size_t i = 0; i < bytes.size(); ++i) s.setCell(r, c + static_cast<int>(i), static_cast<uint8_t>(bytes[i]), attr);
}

std::string frame(TermRenderer& tr, const TextScreen& s) {
  std::string out;
  tr.render(s, out);
  return out;
}

}  // namespace

TEST(TermRender, Big5TextInBothAmbiguousWidths) {
  TextScreen s = blankScreen();
  put(s, 1, 1, "\xA4\xA4x");  // 中 then x
  put(s, 2, 1, "\xA2\x77y");  // ─ then y
  put(s, 3, 1, "\xF9\xDD\xF9\xF9\xA2\x7B");  // ╔═┐ (extension double codes, then single)
  put(s, 4, 1, "\xA2\x69\xA1\xB3z");  // █ ○ z
  put(s, 5, 1, "\xA3\x44");  // Greek Alpha
  put(s, 6, 1, "\xF9\xFA\xA2\x7E\xF9\xFC\xA2\xA2");  // ╭ of the double style, of the single; ╰ likewise

  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide" : "narrow");
    TermRenderer tr(RenderOptions{wide, false});
    std::string out = frame(tr, s);
    EXPECT_NE(out.find("\xE4\xB8\xAD"), std::string::npos);  // 中 in UTF-8
    MiniTerm t(wide);
    t.feed(out);
    EXPECT_EQ(t.error, "");
    EXPECT_EQ(t.at(1, 1), 0x4E2Du);
    EXPECT_TRUE(t.contAt(1, 2));
    EXPECT_EQ(t.at(1, 3), static_cast<uint32_t>('x'));
    EXPECT_EQ(t.at(2, 1), 0x2500u);
    EXPECT_EQ(t.at(2, 3), static_cast<uint32_t>('y'));
    EXPECT_EQ(t.at(3, 1), 0x2554u);
    EXPECT_EQ(t.at(3, 3), 0x2550u);
    EXPECT_EQ(t.at(3, 5), 0x2510u);
    EXPECT_EQ(t.at(4, 1), 0x2588u);
    EXPECT_EQ(t.at(4, 3), 0x25CBu);
    EXPECT_EQ(t.at(4, 5), static_cast<uint32_t>('z'));
    EXPECT_EQ(t.at(5, 1), 0x391u);
    if (wide) {
      for (int r = 2; r <= 5; ++r) EXPECT_TRUE(t.contAt(r, 2)) << r;
    } else {
      // Fillers continue the glyph: strokes for right arms, the block again, else a blank.
      EXPECT_EQ(t.at(2, 2), 0x2500u);
      EXPECT_EQ(t.at(3, 2), 0x2550u);
      EXPECT_EQ(t.at(3, 4), 0x2550u);
      EXPECT_EQ(t.at(3, 6), static_cast<uint32_t>(' '));  // ┐ has no right arm
      EXPECT_EQ(t.at(4, 2), 0x2588u);
      EXPECT_EQ(t.at(4, 4), static_cast<uint32_t>(' '));
      // One Unicode glyph for both curved corners; the filler follows the Big5 code's style.
      const uint32_t row6[8] = {0x256D, 0x2550, 0x256D, 0x2500, 0x2570, 0x2550, 0x2570, 0x2500};
      for (int c = 1; c <= 8; ++c) EXPECT_EQ(t.at(6, c), row6[c - 1]) << c;
    }
  }
}

TEST(TermRender, PlaceholdersForBytesThatFormNoCharacter) {
  struct Case {
    const char* name;
    std::string bytes;  // at row 1, column 1
    std::vector<uint32_t> want;
  };
  const std::vector<Case> cases = {
      {"lead without trail", "\xA4 a", {'?', ' ', 'a'}},
      {"user-defined pair", "\x81\x40", {'?', '@'}},
      {"private-use pair", "\xC6\xA1", {'?', '?'}},
      {"0x80 alone", "\x80z", {'?', 'z'}},
      {"0xFF alone", "\xFFz", {'?', 'z'}},
      {"lead before a lead that pairs", "\xFF\xA4\xA4", {'?', 0x4E2D}},
  };
  for (const Case& c : cases) {
    TextScreen s = blankScreen();
    put(s, 1, 1, c.bytes);
    TermRenderer tr;
    std::string out = frame(tr, s);
    MiniTerm t(false);
    t.feed(out);
    EXPECT_EQ(t.error, "") << c.name;
    for (size_t i = 0; i < c.want.size(); ++i)
      EXPECT_EQ(t.at(1, 1 + static_cast<int>(i)), c.want[i]) << c.name << " col " << i + 1;
    EXPECT_EQ(t.sgrAt(1, 1), "0;30;43") << c.name;  // black on yellow marks it
  }
  // A lead byte in the last column has no trail in its row.
  TextScreen s = blankScreen();
  put(s, 1, 80, "\xA4");
  put(s, 2, 1, "\xA4");
  TermRenderer tr;
  MiniTerm t(false);
  t.feed(frame(tr, s));
  EXPECT_EQ(t.at(1, 80), static_cast<uint32_t>('?'));
  EXPECT_EQ(t.at(2, 1), static_cast<uint32_t>('?'));
}

TEST(TermRender, ControlBytesShowAsThePcGlyphsAndNeverRaw) {
  const uint32_t pc[32] = {' ',    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                           0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                           0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                           0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  TextScreen s = blankScreen();
  for (int b = 0; b < 32; ++b) s.setCell(1, b + 1, static_cast<uint8_t>(b), 0x07);
  s.setCell(1, 33, 127, 0x07);
  s.setCell(2, 1, 27, 0x07);  // ESC followed by what would make a sequence
  put(s, 2, 2, "[2J");
  TermRenderer tr;
  std::string out = frame(tr, s);
  // Every ESC on the wire starts one of our own sequences.
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b') {
      ASSERT_LT(i + 1, out.size());
      EXPECT_TRUE(out[i + 1] == '[' || out[i + 1] == ']') << "at " << i;
    } else {
      EXPECT_FALSE(static_cast<uint8_t>(out[i]) < 0x20 || out[i] == 0x7F) << "raw byte at " << i;
    }
  }
  MiniTerm t(false);
  t.feed(out);
  EXPECT_EQ(t.error, "");
  for (int b = 0; b < 32; ++b) EXPECT_EQ(t.at(1, b + 1), pc[b]) << "byte " << b;
  EXPECT_EQ(t.at(1, 33), 0x2302u);
  EXPECT_EQ(t.at(2, 1), 0x2190u);  // ESC shows as the left arrow
  EXPECT_EQ(t.at(2, 2), static_cast<uint32_t>('['));

  // On a terminal that draws ambiguous glyphs wide, one-cell glyphs use one-column stand-ins.
  TermRenderer wide(RenderOptions{true, false});
  MiniTerm tw(true);
  tw.feed(frame(wide, s));
  EXPECT_EQ(tw.error, "");
  EXPECT_EQ(tw.at(2, 1), 0xFFE9u);
  EXPECT_EQ(tw.at(2, 2), static_cast<uint32_t>('['));
  for (int c = 1; c <= 33; ++c) EXPECT_FALSE(tw.contAt(1, c)) << c;
}

TEST(TermRender, AttributesInColourAndMono) {
  TextScreen s = blankScreen();
  put(s, 1, 1, "A", 0x1E);      // yellow on blue
  put(s, 1, 2, "B", 0x87);      // light grey, blinking
  put(s, 1, 3, "C", 0x02);      // green
  put(s, 1, 4, "D", 0x70);      // reverse
  put(s, 1, 5, "E", 0x01);      // underline
  put(s, 1, 6, "F", 0x0A);      // bright
  put(s, 1, 7, "G", 0x00);      // invisible
  put(s, 1, 8, "\xA2\x77", 0x02);  // ─ whose halves differ
  s.setCell(1, 9, 0x77, 0x04);
  put(s, 1, 10, "\xA4\xA4", 0x02);  // 中 whose halves differ
  s.setCell(1, 11, 0xA4, 0x04);

  TermRenderer colour;
  MiniTerm t(false);
  t.feed(frame(colour, s));
  EXPECT_EQ(t.sgrAt(1, 1), "0;93;44");
  EXPECT_EQ(t.sgrAt(1, 2), "0;37;40;5");
  EXPECT_EQ(t.sgrAt(1, 3), "0;32;40");
  EXPECT_EQ(t.sgrAt(1, 4), "0;30;47");
  EXPECT_EQ(t.sgrAt(1, 6), "0;92;40");
  EXPECT_EQ(t.sgrAt(1, 8), "0;32;40");
  EXPECT_EQ(t.sgrAt(1, 9), "0;31;40");   // the narrow form keeps each half's colours
  EXPECT_EQ(t.sgrAt(1, 10), "0;32;40");  // a wide glyph takes the first half's

  TermRenderer mono(RenderOptions{false, true});
  MiniTerm m(false);
  m.feed(frame(mono, s));
  EXPECT_EQ(m.sgrAt(1, 1), "0;1");
  EXPECT_EQ(m.sgrAt(1, 2), "0;5");
  EXPECT_EQ(m.sgrAt(1, 4), "0;7");
  EXPECT_EQ(m.sgrAt(1, 5), "0;4");
  EXPECT_EQ(m.sgrAt(1, 6), "0;1");
  EXPECT_EQ(m.at(1, 7), static_cast<uint32_t>(' '));  // invisible shows nothing
}

TEST(TermRender, CursorPositionShapeAndVisibility) {
  TextScreen s = blankScreen();
  s.setCursor(5, 7);
  s.setCursorShape(true, 7, 15);
  TermRenderer tr;
  std::string out = frame(tr, s);
  EXPECT_NE(out.find("\x1b[2 q"), std::string::npos);
  EXPECT_EQ(out.substr(0, 6), "\x1b[?25l");  // hidden while painting
  EXPECT_EQ(out.substr(out.size() - 6), "\x1b[?25h");
  EXPECT_NE(out.rfind("\x1b[5;7H"), std::string::npos);

  s.setCursorShape(true, 13, 15);
  out = frame(tr, s);
  EXPECT_EQ(out, "\x1b[4 q");
  s.setCursor(6, 1);
  EXPECT_EQ(frame(tr, s), "\x1b[6;1H");
  s.setCursorShape(false, 13, 15);
  EXPECT_EQ(frame(tr, s), "\x1b[?25l");
  EXPECT_EQ(frame(tr, s), "");

  // The Linux console takes its own shape sequence (it would print the 'q' of the other).
  TermRenderer lx(RenderOptions{false, false, true});
  s.setCursorShape(true, 7, 15);
  out = frame(lx, s);
  EXPECT_NE(out.find("\x1b[?4c"), std::string::npos);
  EXPECT_EQ(out.find(" q"), std::string::npos);
  s.setCursorShape(true, 13, 15);
  EXPECT_EQ(frame(lx, s), "\x1b[?2c");
}

TEST(TermRender, OnlyChangedCellsAreSent) {
  TextScreen s = blankScreen();
  put(s, 3, 10, "\xA4\xA4\xA4\xE5");  // 中文
  TermRenderer tr;
  frame(tr, s);
  EXPECT_EQ(frame(tr, s), "");  // nothing changed

  put(s, 7, 40, "Q");
  std::string out = frame(tr, s);
  EXPECT_NE(out.find("\x1b[7;40HQ"), std::string::npos);
  EXPECT_EQ(out.find("\xE4\xB8\xAD"), std::string::npos);  // 中 not sent again

  // Breaking a pair redraws both of its cells.
  s.setCell(3, 11, ' ', 0x07);
  out = frame(tr, s);
  EXPECT_NE(out.find("\x1b[3;10H\x1b[0;30;43m?\x1b[0;37;40m "), std::string::npos);

  tr.invalidate();
  out = frame(tr, s);
  EXPECT_EQ(out.find("\x1b[?25l\x1b[0m\x1b[2J"), 0u);
}

// Frames after random changes leave the terminal as a fresh full frame would.
TEST(TermRender, IncrementalFramesMatchAFullRepaint) {
  std::mt19937 rng(7);
  const uint8_t pool[] = {' ', 'a', 27, 0, 0xA4, 0xA4, 0xE5, 0xA2, 0x77, 0xF9, 0xF9, 0xA1, 0xB3, 0x81, 0x40, 0xFF, 0x7F};
  for (bool wide : {false, true}) {
    TextScreen s = blankScreen();
    TermRenderer inc(RenderOptions{wide, false});
    MiniTerm ti(wide);
    ti.feed(frame(inc, s));
    for (int step = 0; step < 200; ++step) {
      int n = 1 + static_cast<int>(rng() % 12);
      for (int k = 0; k < n; ++k) {
        int r = 1 + static_cast<int>(rng() % 25), c = 1 + static_cast<int>(rng() % 80);
        s.setCell(r, c, pool[rng() % sizeof pool], static_cast<uint8_t>(rng() % 3 == 0 ? 0x1E : 0x07));
      }
      ti.feed(frame(inc, s));
      TermRenderer full(RenderOptions{wide, false});
      MiniTerm tf(wide);
      tf.feed(frame(full, s));
      ASSERT_EQ(ti.error, "");
      for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
          if (ti.at(r, c) != tf.at(r, c) || ti.sgrAt(r, c) != tf.sgrAt(r, c)) {
            std::string row;
            for (int k = 1; k <= 80; ++k) row += std::to_string(s.readChar(r, k)) + " ";
            ADD_FAILURE() << row;
          }
          ASSERT_EQ(ti.at(r, c), tf.at(r, c)) << "step " << step << " at " << r << "," << c;
          ASSERT_EQ(ti.sgrAt(r, c), tf.sgrAt(r, c)) << "step " << step << " at " << r << "," << c;
        }
    }
  }
}

// A renderer told that ambiguous glyphs are wide, on a terminal that draws them narrow after all:
// the cell beside each glyph shows a blank, never what stood there before.
TEST(TermRender, WideFormOnANarrowTerminalLeavesNoStaleCells) {
  TextScreen s = blankScreen();
  put(s, 1, 1, "abcdef");
  TermRenderer tr(RenderOptions{true, false});
  MiniTerm t(false);
  t.feed(frame(tr, s));
  put(s, 1, 1, "\xA2\x77\xA2\x77\xA1\xB3");  // ─ ─ ○
  t.feed(frame(tr, s));
  EXPECT_EQ(t.error, "");
  const uint32_t want[6] = {0x2500, ' ', 0x2500, ' ', 0x25CB, ' '};
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(t.at(1, c), want[c - 1]) << c;
}
