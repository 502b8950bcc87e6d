#include "files/unifont.h"

#include <fstream>

namespace kob {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::filesystem::path Unifont::findInstalled() {
  for (const char* p : {"/usr/share/unifont/unifont.hex", "/usr/local/share/unifont/unifont.hex"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

bool Unifont::load(const std::filesystem::path& hexFile, std::string& error) {
  std::ifstream in(hexFile);
  if (!in) {
    error = "cannot read the font '" + hexFile.string() + "' (package unifont)";
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon > 6) continue;
    uint32_t cp = 0;
    bool ok = true;
    for (size_t i = 0; i < colon; ++i) {
      int d = hexDigit(line[i]);
      if (d < 0) ok = false;
      cp = cp * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
    }
    const size_t n = line.size() - colon - 1;
    if (!ok || (n != 32 && n != 64)) continue;
    Glyph16 g;
    g.width = n == 32 ? 8 : 16;
    const int perRow = g.width / 4;
    for (int r = 0; r < 16 && ok; ++r) {
      uint32_t v = 0;
      for (int k = 0; k < perRow; ++k) {
        int d = hexDigit(line[colon + 1 + static_cast<size_t>(r * perRow + k)]);
        if (d < 0) ok = false;
        v = v * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
      }
      g.rows[static_cast<size_t>(r)] = static_cast<uint16_t>(g.width == 8 ? v << 8 : v);
    }
    if (ok) glyphs_[cp] = g;
  }
  if (glyphs_.empty()) {
    error = "no glyphs in the font '" + hexFile.string() + "'";
    return false;
  }
  return true;
}

const Glyph16& Unifont::glyph(uint32_t cp) const {
  auto it = glyphs_.find(cp);
  return it == glyphs_.end() ? none_ : it->second;
}

}  // namespace kob
