// Big5 (code page 950) text through glibc's iconv.
#pragma once
#include <string>
#include <string_view>

namespace kob {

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
