// Exporters: plain functions from a picture (or the frames of a played file) to the bytes of a
// format other programs show. No terminal, no editor state; every cell goes through the cell
// layer (console/cell_glyphs.h), so each format shows what the editor shows.
#pragma once
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "files/art_file.h"
#include "files/html_page.h"  // the web pages
#include "files/unifont.h"

namespace kob {

// UTF-8 text with SGR colours, every row ending in a reset and CR LF; after a glyph whose width
// is not sure a return and a move right put the cursor on the next cell. wideAmbiguous: for
// terminals that draw ambiguous characters two columns wide.
void writeUtf8(const ArtPicture& picture, bool wideAmbiguous, std::string& out);


// PNG at 8x16 pixels a cell (times scale).
bool writePng(const ArtPicture& picture, int scale, const Unifont& font, std::string& out,
              std::string& error);

// Frames of a playback at a line speed (bits per second, more than 0), from its timeline.
// GIF: at most fps frames a second, each only the rectangle that changed, with the pixels in it
// that stay as they were transparent; the end held 2 s, blinking text ending in its shown phase.
// warn(written, expected) is called once when the file passes warnBytes.
struct GifOptions {
  int fps = 20;
  uint64_t warnBytes = 50'000'000;
  std::function<void(uint64_t written, uint64_t expected)> warn;
};
bool writeGif(const ArtFile& art, int rows, int bitsPerSecond, const Unifont& font,
              std::ostream& out, std::string& error, const GifOptions& options = {});
// asciicast v2, 80x25: the renderer's UTF-8 terminal output, timed.
bool writeCast(const ArtFile& art, int bitsPerSecond, std::ostream& out, std::string& error);

// UTF-8 ANSI art to a Big5 ANSI file the editor's import plays, fed in chunks.
class Utf8ToBig5 {
 public:
  Utf8ToBig5();
  void feed(std::string_view bytes, std::string& out);
  void finish(std::string& out);
  long boxesMadeAscii() const { return boxesAscii_; }  // lone one-column box characters
  long missing() const { return missing_; }            // characters without a Big5 code

 private:
  void character(uint32_t cp, std::string& out);
  void flushHeld(std::string& out);
  void holdNoMore(std::string& out);
  void sequence(std::string& out);
  void passSequence(std::string& out);  // a sequence other than colours, as it came
  void startRow(std::string& out);

  enum class State : uint8_t { Text, Esc, Csi };
  State state_ = State::Text;
  std::string seq_;          // the escape sequence being read
  uint32_t cp_ = 0;          // UTF-8 decoding
  int need_ = 0;
  uint32_t held_ = 0;        // an ambiguous character (or a blank) waiting for its joining filler
  uint32_t heldLeft_ = 0;    // the character before it in the row
  uint32_t lastCp_ = 0;      // the last character of the row so far (0 after a move)
  std::string heldSgr_;      // colour codes that came after it
  std::string heldAll_;      // those and the cursor moves, as they came
  int row_ = 0;              // rows begun
  bool pendingCr_ = false;   // a CR that may begin a line end
  uint8_t attr_ = 0x07, sentAttr_ = 0x07;
  long boxesAscii_ = 0, missing_ = 0;
};

}  // namespace kob
