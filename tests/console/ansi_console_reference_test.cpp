// The fast console interpreter against the plain byte-at-a-time one kept for the fuzz target:
// the same screen, cursor, attribute and bells on generated streams cut at random places.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "../../fuzz/ansi_console_reference.h"
#include "console/ansi_console.h"
#include "console/text_screen.h"

namespace {

using kob::TextScreen;

struct Rng {
  uint64_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 16);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// Pieces that reach every state and bound: long and overflowing numbers, too many parameters,
// markers, quoted strings, broken-off sequences, controls, column 80 and row 24 and 25.
std::string makeStream(Rng& rng, size_t bytes) {
  static const char* const pieces[] = {
      "\x1b[", ";", "0", "1", "9", "99999999", "m", "H", "f", "A", "B", "C", "D", "s", "u", "J",
      "K", "?", "\"", "\x1b", "\a", "\b", "\t", "\n", "\r", "\x1b[25;80H", "\x1b[24;1H",
      "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;31;42m", "\x1b[=7h", "\x1b[0\"abc\"p",
      "x", "\xA4\x40", "\x80", "\xFF", "\x01", "\x7F", "#"};
  std::string out;
  while (out.size() < bytes) {
    if (rng.below(4) == 0) {
      const int len = 1 + rng.below(120);
      for (int i = 0; i < len; ++i) out.push_back(static_cast<char>(' ' + rng.below(95)));
    } else {
      out += pieces[rng.below(static_cast<int>(sizeof pieces / sizeof pieces[0]))];
    }
  }
  // A quoted string longer than the longest one skipped.
  out += "\x1b[\"" + std::string(300, 'q') + "\"p";
  return out;
}

TEST(AnsiConsoleReference, SameResultAsThePlainInterpreterAtEveryCut) {
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    Rng rng{seed * 0x9E3779B97F4A7C15ull};
    const std::string stream = makeStream(rng, 6000);
    TextScreen fast, plain;
    int fastBells = 0, plainBells = 0;
    kob::AnsiConsole con(fast, [&] { ++fastBells; });
    kobref::RefConsole ref(plain, [&] { ++plainBells; });
    const int startRow = 1 + rng.below(TextScreen::Rows), startCol = 1 + rng.below(TextScreen::Cols);
    fast.setCursor(startRow, startCol);
    plain.setCursor(startRow, startCol);
    con.open();
    ref.open();
    const std::string_view all(stream);
    for (size_t at = 0; at < all.size();) {
      // Single bytes, short writes, and long ones in which whole sequences are read at once.
      const size_t n = seed % 3 == 0   ? 1
                       : seed % 3 == 1 ? 1 + static_cast<size_t>(rng.below(64))
                                       : 64 + static_cast<size_t>(rng.below(2000));
      con.write(all.substr(at, n));
      ref.write(all.substr(at, n));
      at += n;
      ASSERT_EQ(0, std::memcmp(fast.data(), plain.data(), TextScreen::Bytes)) << "seed " << seed << " at " << at;
      ASSERT_EQ(fast.cursorRow(), plain.cursorRow()) << "seed " << seed << " at " << at;
      ASSERT_EQ(fast.cursorCol(), plain.cursorCol()) << "seed " << seed << " at " << at;
      ASSERT_EQ(fast.waiting(), plain.waiting()) << "seed " << seed << " at " << at;
      ASSERT_EQ(con.attribute(), ref.attribute()) << "seed " << seed << " at " << at;
    }
    EXPECT_EQ(fastBells, plainBells) << "seed " << seed;
  }
}

}  // namespace
