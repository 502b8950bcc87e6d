#include "console/big5.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "console/text_append.h"

namespace kob {

// Generated at build time from glibc's CP950: (character << 16) | code, sorted by character.
extern const uint32_t kUnicodeBig5[];
extern const int kUnicodeBig5Count;

namespace {

// UTF-8 to CP950 by the generated table, as iconv converts it, for text that is well-formed
// UTF-8 with a code for every character (all the program's own texts); false for any other
// text, which goes through iconv itself.
bool toBig5ByTable(std::string_view utf8, std::string& out) {
  const uint32_t* const first = kUnicodeBig5;
  const uint32_t* const last = kUnicodeBig5 + kUnicodeBig5Count;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    if (static_cast<uint8_t>(utf8[i]) < 0x80) {
      out.push_back(utf8[i++]);
      continue;
    }
    // Malformed, or beyond the BMP (CP950 has nothing there): left to iconv.
    const Utf8Start u = utf8Start(utf8, i);
    if (!u.whole() || u.length > 3) return false;
    const uint32_t cp = utf8Value(utf8, i, u.length);
    if (cp < 0x800 && u.length == 3) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    i += u.length;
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
        while (skip < left && isUtf8Continuation(static_cast<uint8_t>(src[skip]))) ++skip;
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
