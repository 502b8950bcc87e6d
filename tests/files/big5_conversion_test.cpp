// Unicode to Big5 on every path gives the code glibc's iconv CP950 gives, checked against iconv
// itself over every character it maps; box characters with two codes take the code of the line
// style they were drawn in, so that a grid picture comes back byte for byte from its utf8 export.
#include <iconv.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/big5.h"
#include "console/term_keys.h"
#include "files/art_file.h"
#include "files/export_formats.h"
#include "grid/grid.h"

namespace {

std::string utf8Of(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// One conversion by iconv, "" when it fails.
std::string iconvOf(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  char buf[16];
  char* ip = const_cast<char*>(in.data());
  char* op = buf;
  size_t il = in.size(), ol = sizeof buf;
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r == static_cast<size_t>(-1) || il != 0 ? std::string() : std::string(buf, static_cast<size_t>(op - buf));
}

uint32_t codePointOf(const std::string& utf32le) {
  return static_cast<uint8_t>(utf32le[0]) | static_cast<uint8_t>(utf32le[1]) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(utf32le[2])) << 16;
}

// Every pair CP950 decodes to a character with a glyph (no private use): its character.
std::map<std::string, uint32_t> cp950Pairs() {
  std::map<std::string, uint32_t> pairs;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail > 0x7E && trail < 0xA1) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string u = iconvOf("UTF-32LE", "CP950", pair);
      if (u.size() != 4) continue;
      const uint32_t cp = codePointOf(u);
      if (cp >= 0xE000 && cp <= 0xF8FF) continue;
      pairs[pair] = cp;
    }
  return pairs;
}

// The Big5 bytes drawn as playback draws them: line ends dropped, the rest through the console.
kob::TextScreen drawn(const std::string& big5) {
  std::string bytes;
  kob::LineEndDropper drop;
  drop.feed(big5, bytes);
  drop.finish(bytes);
  kob::TextScreen s;
  kob::AnsiConsole con(s);
  con.open();
  con.write(bytes);
  con.close();
  return s;
}

// The pairs laid out on screens, each after a blank cell, and what the round trip through the
// utf8 export gives for each.
std::vector<std::string> throughUtf8Export(const std::vector<std::string>& pairs) {
  std::vector<std::string> back;
  constexpr int kPerRow = 26;
  for (size_t at = 0; at < pairs.size(); at += kPerRow * 24) {
    kob::ArtPicture pic;
    size_t n = 0;
    for (int r = 1; r <= 24; ++r)
      for (int k = 0; k < kPerRow && at + n < pairs.size(); ++k, ++n) {
        const std::string& p = pairs[at + n];
        pic.screen.setCell(r, 2 + 3 * k, static_cast<uint8_t>(p[0]), 0x07);
        pic.screen.setCell(r, 3 + 3 * k, static_cast<uint8_t>(p[1]), 0x07);
      }
    std::string utf8, big5;
    kob::writeUtf8(pic, false, utf8);
    kob::Utf8ToBig5 conv;
    conv.feed(utf8, big5);
    conv.finish(big5);
    EXPECT_EQ(conv.missing(), 0);
    const kob::TextScreen s = drawn(big5);
    for (size_t i = 0; i < n; ++i) {
      const int r = static_cast<int>(i) / kPerRow + 1, c = 2 + 3 * (static_cast<int>(i) % kPerRow);
      back.push_back(std::string{static_cast<char>(s.readChar(r, c)), static_cast<char>(s.readChar(r, c + 1))});
    }
  }
  return back;
}

bool isBox(uint32_t cp) { return cp >= 0x2500 && cp <= 0x257F; }

TEST(UnicodeToBig5, EveryCharacterGetsIconvsCode) {
  const std::map<std::string, uint32_t> pairs = cp950Pairs();
  ASSERT_GT(pairs.size(), 13000u);
  // The characters with more than one code, and which of them iconv gives.
  std::map<uint32_t, std::string> iconvCode;
  for (const auto& [pair, cp] : pairs) iconvCode[cp] = iconvOf("CP950", "UTF-8", utf8Of(cp));

  std::vector<std::string> order;
  for (const auto& [pair, cp] : pairs) order.push_back(pair);
  const std::vector<std::string> back = throughUtf8Export(order);
  ASSERT_EQ(back.size(), order.size());
  std::map<std::string, std::string> boxesByStyle;  // box pairs that do not come back as iconv's code
  for (size_t i = 0; i < order.size(); ++i) {
    const uint32_t cp = pairs.at(order[i]);
    const std::string& want = iconvCode.at(cp);
    // The text and names paths (typed keys, file names) go through toBig5.
    EXPECT_EQ(kob::toBig5(utf8Of(cp)), want) << std::hex << cp;
    if (isBox(cp) && back[i] != want) {
      boxesByStyle[order[i]] = back[i];
      continue;
    }
    EXPECT_EQ(back[i], want) << std::hex << cp;
  }
  // ═ ╞ ╪ ╡ take the double-line styles' code (F9), whichever code they had; ╭ and ╰ of F9FA
  // and F9FC are drawn with a double line's filler and keep their code. (╮ ╯ take F9FB, F9FD
  // only after a double line: the grid test below.)
  const std::map<std::string, std::string> rule = {
      {"\xA2\xA4", "\xF9\xF9"}, {"\xA2\xA5", "\xF9\xE9"}, {"\xA2\xA6", "\xF9\xEA"}, {"\xA2\xA7", "\xF9\xEB"},
      {"\xF9\xF9", "\xF9\xF9"}, {"\xF9\xE9", "\xF9\xE9"}, {"\xF9\xEA", "\xF9\xEA"}, {"\xF9\xEB", "\xF9\xEB"},
      {"\xF9\xFA", "\xF9\xFA"}, {"\xF9\xFC", "\xF9\xFC"},
  };
  EXPECT_EQ(boxesByStyle, rule);

  // Typed: the standard characters, not their duplicates in the symbol area.
  kob::KeyDecoder d;
  d.feed("十卅", 0);
  std::string typed;
  kob::Key k;
  while (d.next(k, 0)) typed += k.bytes();
  EXPECT_EQ(typed, "\xA4\x51\xA4\xCA");
}

// The frequently used characters (A440..C67E) and the symbols before them, in order, come back
// byte for byte: every code is the one iconv gives for its character but the symbol area's
// duplicates of 十 and 卅 and of ═ ╞ ╪ ╡ (A2CC A2CE, A2A4..A2A7).
TEST(UnicodeToBig5, CommonTextComesBackByteForByte) {
  std::vector<std::string> text;
  const std::map<std::string, uint32_t> pairs = cp950Pairs();
  for (const auto& [pair, cp] : pairs) {
    const int code = static_cast<uint8_t>(pair[0]) << 8 | static_cast<uint8_t>(pair[1]);
    if (code < 0xA140 || code > 0xC67E) continue;
    if (code == 0xA2CC || code == 0xA2CE || (code >= 0xA2A4 && code <= 0xA2A7)) continue;
    text.push_back(pair);
  }
  ASSERT_GT(text.size(), 5401u + 400u);
  EXPECT_EQ(throughUtf8Export(text), text);
}

// A grid in each of the six line styles: every joint and line, with text inside, comes back
// from the utf8 export byte for byte.
TEST(UnicodeToBig5, AGridPictureInEachStyleComesBack) {
  // Masks of a box of four cells with a cross (1 up, 2 down, 4 left, 8 right); 0 is blank.
  constexpr int kGrid[5][5] = {{10, 12, 14, 12, 6}, {3, 0, 3, 0, 3}, {11, 12, 15, 12, 7}, {3, 0, 3, 0, 3}, {9, 12, 13, 12, 5}};
  for (int style = 1; style <= 6; ++style) {
    const std::string items = kob::builtInGridStyle(style);
    kob::ArtPicture pic;
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c) {
        const int m = kGrid[r][c];
        const int col = 3 + 2 * c;
        if (m == 0) {
          pic.screen.setCell(3 + r, col, 0xA4, 0x07);  // 十 inside
          pic.screen.setCell(3 + r, col + 1, 0x51, 0x07);
          continue;
        }
        pic.screen.setCell(3 + r, col, static_cast<uint8_t>(items[2 * (m - 1)]), 0x07);
        pic.screen.setCell(3 + r, col + 1, static_cast<uint8_t>(items[2 * (m - 1) + 1]), 0x07);
      }
    std::string utf8, big5;
    kob::writeUtf8(pic, false, utf8);
    kob::Utf8ToBig5 conv;
    conv.feed(utf8, big5);
    conv.finish(big5);
    EXPECT_EQ(conv.boxesMadeAscii(), 0) << style;
    const kob::TextScreen back = drawn(big5);
    for (int r = 3; r <= 7; ++r)
      for (int c = 3; c <= 12; ++c)
        EXPECT_EQ(back.readChar(r, c), pic.screen.readChar(r, c)) << "style " << style << " at " << r << "," << c;
  }
}

}  // namespace
