#include "console/big5.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace kob {

namespace {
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

std::string toBig5(std::string_view utf8, bool* ok) { return convert(utf8, "CP950", "UTF-8", ok, "", 0); }

std::string fromBig5(std::string_view big5) {
  return convert(big5, "UTF-8", "CP950", nullptr, "\xEF\xBF\xBD", 1);
}

}  // namespace kob
