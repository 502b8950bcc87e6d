#include "console/big5.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace kob {

// Generated at build time from glibc's CP950: (character << 16) | code, sorted by character.
extern const uint32_t kUnicodeBig5[];
extern const int kUnicodeBig5Count;

namespace {

// UTF-8 to CP950 by the generated table, as iconv converts it, for text that is well-formed
// UTF-8 with a code for every character (all the program's own texts); false for any other
// text, which goes through iconv itself.
bool toBig5ByTable(std::string_view utf8, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = p + utf8.size();
  const uint32_t* const first = kUnicodeBig5;
  const uint32_t* const last = kUnicodeBig5 + kUnicodeBig5Count;
  out.reserve(utf8.size());
  while (p < end) {
    uint32_t cp = *p;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      ++p;
      continue;
    }
    if (cp >= 0xC2 && cp <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      cp = ((cp & 0x1F) << 6) | (p[1] & 0x3Fu);
      p += 2;
    } else if (cp >= 0xE0 && cp <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      cp = ((cp & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
      p += 3;
    } else {
      return false;  // malformed, or beyond the BMP (CP950 has nothing there)
    }
    const uint32_t* at = std::lower_bound(first, last, cp << 16);
    if (at == last || (*at >> 16) != cp) return false;
    const uint32_t code = *at & 0xFFFF;
    if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
  }
  return true;
}

std::string convert(std::string_view in, const char* to, const char* from, bool* ok,
                    const std::string& replacement, size_t skipOnError) {
  if (ok) *ok = true;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (ok) *ok = false;
    return {};
  }
  std::string out;
  std::vector<char> buf(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buf.data();
    size_t room = buf.size();
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf.data(), static_cast<size_t>(dst - buf.data()));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      if (ok) *ok = false;
      out += replacement;
      size_t skip = skipOnError;
      if (skip == 0) {  // skip one UTF-8 character
        skip = 1;
        while (skip < left && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
      }
      if (skip > left) skip = left;
      src += skip;
      left -= skip;
    }
  }
  iconv_close(cd);
  return out;
}
}  // namespace

std::string toBig5(std::string_view utf8, bool* ok) {
  std::string out;
  if (toBig5ByTable(utf8, out)) {
    if (ok) *ok = true;
    return out;
  }
  return convert(utf8, "CP950", "UTF-8", ok, "", 0);
}

std::string fromBig5(std::string_view big5) {
  return convert(big5, "UTF-8", "CP950", nullptr, "\xEF\xBF\xBD", 1);
}

}  // namespace kob
