// Small text builders shared by the renderer, the code builders, the exports and the key
// decoder: decimal numbers and UTF-8, appended without any temporary string.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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
