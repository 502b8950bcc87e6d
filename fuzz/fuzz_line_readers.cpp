// The line readers on arbitrary bytes: the chunked reader, with chunks as small as the data
// chooses, gives exactly the lines of the whole-line reader; the cut reader gives as many
// lines, each a prefix of that line no longer than its width.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "files/text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t chunk = 1 + data[0] % 16;
  const size_t width = data[1] % 90;
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  std::vector<std::string> whole;
  {
    std::istringstream in(bytes);
    std::string line;
    while (kob::readLine(in, line)) whole.push_back(line);
  }
  std::vector<std::string> pieces;
  bool open = false;
  {
    std::istringstream in(bytes);
    const bool ok = kob::readLinePieces(
        in,
        [&](std::string_view p) {
          if (p.empty() || p.size() > chunk || p.find('\n') != std::string_view::npos) std::abort();
          if (!open) pieces.emplace_back();
          open = true;
          pieces.back() += p;
        },
        [&] {
          if (!open) pieces.emplace_back();
          open = false;
        },
        chunk);
    if (!ok || open) std::abort();
  }
  if (pieces != whole) std::abort();

  std::istringstream in(bytes);
  std::string line;
  size_t n = 0;
  while (kob::readCutLine(in, line, width)) {
    if (n >= whole.size() || line.size() > width || whole[n].compare(0, line.size(), line) != 0) std::abort();
    ++n;
  }
  if (n != whole.size()) std::abort();
  return 0;
}
