// The CP950 table generated at build time gives, for every lead and trail byte, what glibc's
// iconv gives for the pair now (private-use characters counting as none).
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>

#include "console/cell_glyphs.h"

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
