// Small text rules shared by the renderer, the code builders, the exports and the key decoder:
// decimal numbers and UTF-8 appended without any temporary string, UTF-8 read, the line end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kob {

// The decimal digits of |n|.
inline void appendNumber(std::string& out, int n) {
  char buf[12];
  int len = 0;
  unsigned v = static_cast<unsigned>(n < 0 ? -n : n);
  do {
    buf[len++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (len > 0) out.push_back(buf[--len]);
}

// A UTF-8 character's length by its first byte: 1 to 4, or 0 for a byte no character begins
// with (a continuation byte, the overlong starts 0xC0 and 0xC1, 0xF5 and above).
constexpr size_t utf8Length(uint8_t first) {
  return first < 0x80                   ? 1
         : first >= 0xC2 && first <= 0xDF ? 2
         : first >= 0xE0 && first <= 0xEF ? 3
         : first >= 0xF0 && first <= 0xF4 ? 4
                                          : 0;
}
constexpr bool isUtf8Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }
// The bits a first byte gives the code point of a character n bytes long.
constexpr uint32_t utf8FirstBits(uint8_t first, size_t n) { return n == 1 ? first : first & (0x7Fu >> n); }

// How the bytes of s from i on begin a UTF-8 character: its length by the first byte (0: none
// begins there) and how many of its bytes s holds in good order (the first byte and the
// continuation bytes after it, up to the length or the end of s). Whole when both are equal.
struct Utf8Start {
  size_t length = 0, good = 0;
  constexpr bool whole() const { return length != 0 && good == length; }
};
inline Utf8Start utf8Start(std::string_view s, size_t i) {
  Utf8Start u{utf8Length(static_cast<uint8_t>(s[i])), 0};
  if (u.length == 0) return u;
  u.good = 1;
  while (u.good < u.length && i + u.good < s.size() && isUtf8Continuation(static_cast<uint8_t>(s[i + u.good])))
    ++u.good;
  return u;
}
// The code point of the whole character of n bytes at s[i].
inline uint32_t utf8Value(std::string_view s, size_t i, size_t n) {
  uint32_t cp = utf8FirstBits(static_cast<uint8_t>(s[i]), n);
  for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3Fu);
  return cp;
}

// The line end the text readers know: LF, or CR LF. The text of a line that a LF ended, without
// the CR that belongs to that end.
constexpr std::string_view textBeforeLf(std::string_view line) {
  return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// The UTF-8 form of code point c (1 to 4 bytes) into u; returns its length.
inline size_t encodeUtf8(uint32_t c, char* u) {
  if (c < 0x80) {
    u[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    u[0] = static_cast<char>(0xC0 | (c >> 6));
    u[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    u[0] = static_cast<char>(0xE0 | (c >> 12));
    u[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    u[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  u[0] = static_cast<char>(0xF0 | (c >> 18));
  u[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  u[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  u[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

inline void appendUtf8(std::string& out, uint32_t c) {
  char u[4];
  out.append(u, encodeUtf8(c, u));
}

}  // namespace kob
