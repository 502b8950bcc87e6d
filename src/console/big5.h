// Big5 (code page 950) text through glibc's iconv.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kob {

// CP950's byte ranges: a lead byte 0x81..0xFE, followed by a trail byte 0x40..0x7E or
// 0xA1..0xFE, may form a two-byte character (whether it names one, big5PairChar says).
constexpr bool isBig5Lead(uint8_t b) { return b >= 0x81 && b <= 0xFE; }
constexpr bool isBig5Trail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); }
constexpr bool isBig5Pair(uint8_t lead, uint8_t trail) { return isBig5Lead(lead) && isBig5Trail(trail); }

// The editor's own two readings of a byte, coarser than CP950's and each fixed where it is used:
// a cell's byte above 128 takes the next cell's byte along as its second half (the status line,
// the symbol picker, PgDn's capture, the cut of a message) ...
constexpr bool takesNextByte(uint8_t b) { return b > 128; }
// ... and a typed byte of 128 or more waits for the next typed byte before it is recorded.
constexpr bool waitsForNextByte(uint8_t b) { return b >= 128; }

// UTF-8 to CP950 bytes. A character without a Big5 code is dropped and *ok set false.
std::string toBig5(std::string_view utf8, bool* ok = nullptr);
// CP950 bytes to UTF-8; undecodable bytes become U+FFFD.
std::string fromBig5(std::string_view big5);

}  // namespace kob

// A user-interface text written in UTF-8 in the source, converted once to its Big5 bytes.
#define B5(lit)                                              \
  ([]() -> const std::string& {                              \
    static const std::string kob_big5_text = ::kob::toBig5(lit); \
    return kob_big5_text;                                    \
  }())
