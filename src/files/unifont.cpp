/*
 * Loads a .hex font in one read and turns its lines into bitmaps on demand. Loading keeps the
 * whole text and builds a sorted index of offsets into it; a lookup searches that index, decodes
 * the digits and caches the result. Text, index and cache belong together, so each load rebuilds
 * the first two and empties the cache.
 */
#include "files/unifont.h"

#include <algorithm>
#include <fstream>
#include <string_view>

#include "console/text_append.h"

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
  std::ifstream in(hexFile, std::ios::binary);
  if (!in) {
    error = "cannot read the font '" + hexFile.string() + "' (package unifont)";
    return false;
  }
  in.seekg(0, std::ios::end);
  // tellg gives -1 on failure, which becomes size 0; gcount below then trims the text to the bytes
  // really read.
  text_.resize(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(text_.data(), static_cast<std::streamsize>(text_.size()));
  text_.resize(static_cast<size_t>(in.gcount()));
  index_.clear();
  decoded_.clear();
  // Each line: the code point in hex, a colon, 32 or 64 hex digits. Only the line's shape is
  // checked here; its digits are read when the glyph is first asked for.
  for (size_t at = 0; at < text_.size();) {
    size_t end = text_.find('\n', at);
    if (end == std::string::npos) end = text_.size();
    const size_t stop = at + textBeforeLf(std::string_view(text_).substr(at, end - at)).size();
    const size_t colon = text_.find(':', at);
    // The colon search can run into a later line or find nothing, and colon < stop rejects both.
    // For "0041:" and 32 digits at offset 0, colon is 4, stop is 37 and 37 - 4 - 1 = 32.
    if (colon < stop && colon > at && colon - at <= 6 && (stop - colon - 1 == 32 || stop - colon - 1 == 64)) {
      uint32_t cp = 0;
      bool ok = true;
      for (size_t i = at; i < colon; ++i) {
        const int d = hexDigit(text_[i]);
        ok = ok && d >= 0;
        cp = cp * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
      }
      if (ok) index_.push_back({cp, static_cast<uint32_t>(colon + 1), static_cast<uint8_t>(stop - colon - 1)});
    }
    at = end + 1;
  }
  if (index_.empty()) {
    error = "no glyphs in the font '" + hexFile.string() + "'";
    return false;
  }
  // A later line for a character replaces an earlier one.
  std::stable_sort(index_.begin(), index_.end(), [](const Entry& a, const Entry& b) { return a.cp < b.cp; });
  // Run backwards, unique keeps the last of equal entries, which the stable sort left in file
  // order. The survivors gather at the back, so the front up to last.base() is erased.
  auto last = std::unique(index_.rbegin(), index_.rend(), [](const Entry& a, const Entry& b) { return a.cp == b.cp; });
  index_.erase(index_.begin(), last.base());
  return true;
}

const Glyph16& Unifont::glyph(uint32_t cp) const {
  if (auto it = decoded_.find(cp); it != decoded_.end()) return it->second;
  const auto e = std::lower_bound(index_.begin(), index_.end(), cp, [](const Entry& a, uint32_t c) { return a.cp < c; });
  if (e == index_.end() || e->cp != cp) return none_;
  Glyph16 g;
  g.width = e->digits == 32 ? 8 : 16;
  const int perRow = g.width / 4;
  bool ok = true;
  for (int r = 0; r < 16; ++r) {
    uint32_t v = 0;
    for (int k = 0; k < perRow; ++k) {
      const int d = hexDigit(text_[e->offset + static_cast<size_t>(r * perRow + k)]);
      ok = ok && d >= 0;
      v = v * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
    }
    // An 8-pixel row moves to the high byte, so 0x18 becomes 0x1800 and bit 15 stays leftmost.
    g.rows[static_cast<size_t>(r)] = static_cast<uint16_t>(g.width == 8 ? v << 8 : v);
  }
  if (!ok) g = Glyph16{};  // a line with a bad digit gives no glyph
  // Blank results are cached too; map references survive later insertions, until load clears the
  // map.
  return decoded_.emplace(cp, g).first->second;
}

}  // namespace kob
