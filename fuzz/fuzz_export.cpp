// Arbitrary bytes as art: the picture they draw written as utf8 and html, the utf8 converted back
// to Big5, the SAUCE reading of their end, and the UTF-8-to-Big5 conversion of the bytes
// themselves fed whole and split at a point the data chooses, which must give the same output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/ansi_console.h"
#include "files/art_file.h"
#include "files/export_formats.h"
#include "files/html_page.h"

namespace {

std::string convert(std::string_view a, std::string_view b, long& ascii, long& missing) {
  kob::Utf8ToBig5 conv;
  std::string out;
  conv.feed(a, out);
  conv.feed(b, out);
  conv.finish(out);
  ascii = conv.boxesMadeAscii();
  missing = conv.missing();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const size_t cut = size ? data[0] % (size + 1) : 0;
  long a1 = 0, m1 = 0, a2 = 0, m2 = 0;
  if (convert(in, {}, a1, m1) != convert(in.substr(0, cut), in.substr(cut), a2, m2) || a1 != a2 || m1 != m2)
    std::abort();

  kob::SauceInfo info;
  if (kob::sauceLength(in, &info) > size) std::abort();

  kob::ArtPicture pic;
  kob::AnsiConsole con(pic.screen);
  con.open();
  con.write(in);
  con.close();
  pic.rows = kob::rowUsed(pic.screen, 25) ? 25 : 24;
  for (bool wide : {false, true}) {
    std::string utf8;
    kob::writeUtf8(pic, wide, utf8);
    long a = 0, m = 0;
    convert(utf8, {}, a, m);
  }
  std::string html;
  kob::writeHtml(pic, in.substr(0, 16), html);
  return 0;
}
