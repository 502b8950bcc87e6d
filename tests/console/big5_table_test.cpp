// The CP950 tables generated at build time give what glibc's iconv gives now: for every lead
// and trail byte (private-use characters counting as none), and for every BMP character.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>

#include "console/big5.h"
#include "console/cell_glyphs.h"
#include "console/text_append.h"

namespace {

uint32_t iconvPair(iconv_t cd, int lead, int trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  unsigned char out[8];
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  size_t il = 2, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0 || sizeof out - ol != 4)
    return 0;
  const uint32_t cp = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
  return cp >= 0xE000 && cp <= 0xF8FF ? 0 : cp;
}

TEST(Big5Table, EveryPairAsIconvGivesIt) {
  iconv_t cd = iconv_open("UTF-32LE", "CP950");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int named = 0, mismatches = 0;
  for (int lead = 0; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      // Only a lead 0x81..0xFE before a trail 0x40..0x7E or 0xA1..0xFE forms a pair.
      const bool pairBytes = lead >= 0x81 && lead <= 0xFE &&
                             ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE));
      const uint32_t want = pairBytes ? iconvPair(cd, lead, trail) : 0;
      const uint32_t got = kob::big5PairChar(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      if (got != want && ++mismatches <= 10)
        ADD_FAILURE() << std::hex << "pair " << lead << " " << trail << ": table U+" << got << ", iconv U+"
                      << want;
      if (want != 0) ++named;
    }
  }
  iconv_close(cd);
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(named, 13000);
  // A few well-known characters, so that a table and an iconv that are both empty fail.
  EXPECT_EQ(kob::big5PairChar(0xA4, 0x40), 0x4E00u);  // the ideograph one
  EXPECT_EQ(kob::big5PairChar(0xA2, 0x77), 0x2500u);  // a box line
  EXPECT_EQ(kob::big5PairChar(0xFA, 0x40), 0u);       // user-defined: none
}

}  // namespace

namespace {

std::string utf8Of(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return s;
}

// What iconv itself makes of one character: its bytes, or nothing and false.
std::string iconvToBig5(iconv_t cd, const std::string& in, bool& ok) {
  char* ip = const_cast<char*>(in.data());
  size_t il = in.size();
  char out[8];
  char* op = out;
  size_t ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0;
  return ok ? std::string(out, sizeof out - ol) : std::string();
}

TEST(Big5Table, TextToBig5AsIconvGivesIt) {
  iconv_t cd = iconv_open("CP950", "UTF-8");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int mismatches = 0;
  for (uint32_t cp = 1; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string in = utf8Of(cp);
    bool wantOk = false, gotOk = false;
    const std::string want = iconvToBig5(cd, in, wantOk);
    const std::string got = kob::toBig5(in, &gotOk);
    if ((got != want || gotOk != wantOk) && ++mismatches <= 10)
      ADD_FAILURE() << std::hex << "U+" << cp << ": " << got.size() << " bytes, iconv " << want.size();
  }
  iconv_close(cd);
  EXPECT_EQ(mismatches, 0);

  // Whole texts: mapped characters in a row, and the texts the table leaves to iconv.
  const struct {
    const char* in;
    const char* out;
    bool ok;
  } texts[] = {
      {"中文 ok", "\xA4\xA4\xA4\xE5 ok", true},
      {"a\xF0\x9F\x98\x80" "b", "ab", false},     // beyond the BMP: dropped
      {"a\xC3(b", "a(b", false},                 // malformed: one byte skipped
      {"\xE4\xB8", "", false},                   // cut short
      {"\xE0\x80\xAF", "", false},               // overlong
  };
  for (const auto& t : texts) {
    bool ok = !t.ok;
    EXPECT_EQ(kob::toBig5(t.in, &ok), t.out) << t.in;
    EXPECT_EQ(ok, t.ok) << t.in;
  }
}

}  // namespace

namespace {

// The byte tests against the ranges written out as CP950 defines them, for every byte value;
// beside them the editor's two coarser readings, whose bounds differ from CP950's at 128 and 255.
TEST(Big5Bytes, EveryByteAsItsRangeSays) {
  const struct {
    int from, to;
    bool lead, trail, takesNext, waits;
  } ranges[] = {
      {0x00, 0x3F, false, false, false, false}, {0x40, 0x7E, false, true, false, false},
      {0x7F, 0x7F, false, false, false, false}, {0x80, 0x80, false, false, false, true},
      {0x81, 0xA0, true, false, true, true},    {0xA1, 0xFE, true, true, true, true},
      {0xFF, 0xFF, false, false, true, true},
  };
  int covered = 0;
  for (const auto& r : ranges) {
    for (int v = r.from; v <= r.to; ++v, ++covered) {
      const auto b = static_cast<uint8_t>(v);
      EXPECT_EQ(kob::isBig5Lead(b), r.lead) << v;
      EXPECT_EQ(kob::isBig5Trail(b), r.trail) << v;
      EXPECT_EQ(kob::takesNextByte(b), r.takesNext) << v;
      EXPECT_EQ(kob::waitsForNextByte(b), r.waits) << v;
      for (int t = 0; t <= 0xFF; ++t)  // a pair is a lead before a trail, nothing else
        ASSERT_EQ(kob::isBig5Pair(b, static_cast<uint8_t>(t)), r.lead && kob::isBig5Trail(static_cast<uint8_t>(t)))
            << v << " " << t;
    }
  }
  EXPECT_EQ(covered, 256);
}

}  // namespace

namespace {

// How a character's bytes are read: its length by the first byte, the bytes that follow in good
// order, and its value when whole.
TEST(Utf8Start, LengthGoodBytesAndValue) {
  const struct {
    const char* bytes;
    size_t length, good;
    uint32_t value;  // when whole
  } cases[] = {
      {"a", 1, 1, 'a'},
      {"\xC3\xA9", 2, 2, 0xE9},
      {"\xE4\xB8\xAD", 3, 3, 0x4E2D},
      {"\xF0\x9F\x98\x80", 4, 4, 0x1F600},
      {"\xE4\xB8", 3, 2, 0},      // cut short by the end
      {"\xE4(\xAD", 3, 1, 0},     // broken after its first byte
      {"\x80", 0, 0, 0},           // a continuation byte begins nothing
      {"\xC1\x81", 0, 0, 0},      // overlong start
      {"\xF5\x80\x80\x80", 0, 0, 0},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    const std::string_view s(c.bytes);
    const kob::Utf8Start u = kob::utf8Start(s, 0);
    EXPECT_EQ(u.length, c.length) << s;
    EXPECT_EQ(u.good, c.good) << s;
    EXPECT_EQ(u.whole(), c.value != 0) << s;
    if (u.whole()) {
      EXPECT_EQ(kob::utf8Value(s, 0, u.length), c.value) << s;
    }
  }
}

}  // namespace
