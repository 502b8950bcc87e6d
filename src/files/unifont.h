// Glyphs of GNU Unifont (8x16 and 16x16 bitmaps), read from its .hex file at run time: the
// font stays a package of the system rather than megabytes inside the program. Loading reads the
// file once and notes where each character's line is; a glyph is decoded the first time a
// picture uses it, so that a small picture does not pay for the whole font.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace kob {

struct Glyph16 {
  int width = 0;                  // 8 or 16; 0 when the font has no glyph
  std::array<uint16_t, 16> rows{};  // bit 15 is the leftmost pixel
};

class Unifont {
 public:
  // The installed font's file (the Debian package unifont), or an empty path.
  static std::filesystem::path findInstalled();
  bool load(const std::filesystem::path& hexFile, std::string& error);
  bool loaded() const { return !index_.empty(); }
  const Glyph16& glyph(uint32_t cp) const;

 private:
  struct Entry {
    uint32_t cp, offset;  // the glyph's hex digits start at offset in text_
    uint8_t digits;       // 32 or 64
  };
  std::string text_;
  std::vector<Entry> index_;  // in order of cp
  mutable std::unordered_map<uint32_t, Glyph16> decoded_;
  Glyph16 none_;
};

}  // namespace kob
