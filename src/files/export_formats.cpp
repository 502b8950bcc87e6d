#include "files/export_formats.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "console/big5.h"
#include "console/cell_glyphs.h"
#include "console/exit_picture.h"
#include "console/term_render.h"
#include "console/text_append.h"
#include "console/text_screen.h"
#include "files/cell_raster.h"
#include "files/html_page.h"

namespace kob {

namespace {

struct PngSink {
  std::string* out;
};

void pngWrite(png_structp png, png_bytep data, png_size_t len) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->out->append(reinterpret_cast<const char*>(data), len);
}
void pngFlush(png_structp) {}

void appendJsonString(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out.push_back("0123456789abcdef"[c >> 4]);
      out.push_back("0123456789abcdef"[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
}

}  // namespace

void writeUtf8(const ArtPicture& picture, bool wideAmbiguous, std::string& out) {
  // The same lines the editor leaves on the terminal at its end.
  CellOptions opt = picture.look;
  opt.wideAmbiguous = wideAmbiguous;
  const size_t start = out.size();
  appendCellLines(picture.cells(), picture.rows, opt, out);
  // No line end after the last row of a picture that fits the screen: under cat in an 80x25
  // terminal the 25th row would scroll row 1 away. Taller canvases scroll anyway.
  if (picture.rows <= TextScreen::Rows && out.size() >= start + 2) out.resize(out.size() - 2);
}

bool writePng(const ArtPicture& picture, int scale, const Unifont& font, std::string& out,
              std::string& error) {
  Raster ras;
  rasterizeCells(picture.cells(), picture.rows, font, ras, false, picture.look);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "cannot make the PNG";
    return false;
  }
  const int w = ras.width * scale, h = ras.height * scale;
  std::vector<png_byte> line(static_cast<size_t>(w));
  PngSink sink{&out};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot make the PNG";
    return false;
  }
  png_set_write_fn(png, &sink, pngWrite, pngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color pal[16];
  for (int i = 0; i < 16; ++i) {
    pal[i].red = static_cast<png_byte>(kPcPalette[i] >> 16);
    pal[i].green = static_cast<png_byte>((kPcPalette[i] >> 8) & 0xFF);
    pal[i].blue = static_cast<png_byte>(kPcPalette[i] & 0xFF);
  }
  png_set_PLTE(png, info, pal, 16);
  png_write_info(png, info);
  png_set_packing(png);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = ras.px.data() + static_cast<size_t>((y / scale) * ras.width);
    for (int x = 0; x < w; ++x) line[static_cast<size_t>(x)] = src[x / scale];
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

namespace {

// A GIF stream of 16-colour frames in the PC palette, written as it goes. Each frame's pixels go
// through an LZW encoder that knows which pixels may be shown either way (the ones a frame does
// not change: its transparent colour or their own colour show the same), and takes whichever
// continues the string it is matching, so unchanged pixels cost next to nothing.
class GifStream {
 public:
  static constexpr uint8_t kAny = 0x80;  // a pixel flag: the frame leaves this pixel as it was

  GifStream(std::ostream& out, int w, int h) : out_(out) {
    std::string head = "GIF89a";
    word(head, w), word(head, h);
    head.push_back(static_cast<char>(0xF3));  // a global table of 16 colours, 4 bits a colour
    head.push_back(0), head.push_back(0);
    for (uint32_t rgb : kPcPalette)
      for (int shift : {16, 8, 0}) head.push_back(static_cast<char>((rgb >> shift) & 0xFF));
    head += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";  // loop for ever
    head.push_back(0), head.push_back(0), head.push_back(0);
    put(head);
  }
  uint64_t written() const { return written_; }
  bool good() const { return static_cast<bool>(out_); }

  // A frame at x, y of w by h pixels (colour numbers, kAny set on pixels it leaves as they were;
  // transparent: the colour number they take, or -1; 16 gives the frame a table of 32 colours,
  // the sixteenth transparent), shown for delay hundredths of a second.
  void frame(int x, int y, int w, int h, const uint8_t* px, int transparent, int delay) {
    const int codeSize = transparent >= 16 ? 5 : 4;
    std::string b = "\x21\xF9\x04";
    b.push_back(static_cast<char>(transparent >= 0 ? 0x05 : 0x04));  // keep the picture; transparency
    word(b, std::clamp(delay, 0, 65535));
    b.push_back(static_cast<char>(transparent >= 0 ? transparent : 0));
    b.push_back(0);
    b.push_back(',');
    word(b, x), word(b, y), word(b, w), word(b, h);
    if (codeSize == 5) {
      b.push_back(static_cast<char>(0x84));
      for (int i = 0; i < 32; ++i)
        for (int shift : {16, 8, 0}) b.push_back(static_cast<char>((kPcPalette[i & 15] >> shift) & 0xFF));
    } else {
      b.push_back(0);
    }
    b.push_back(static_cast<char>(codeSize));
    put(b);
    encode(px, static_cast<size_t>(w) * static_cast<size_t>(h), transparent, codeSize);
  }
  void close() { put(";"); }

 private:
  static void word(std::string& b, int v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  void put(std::string_view b) {
    out_.write(b.data(), static_cast<std::streamsize>(b.size()));
    written_ += b.size();
  }
  void code(int c) {
    bits_ |= static_cast<uint32_t>(c) << nbits_;
    nbits_ += width_;
    while (nbits_ >= 8) {
      byte(static_cast<uint8_t>(bits_ & 0xFF));
      bits_ >>= 8;
      nbits_ -= 8;
    }
  }
  void byte(uint8_t v) {
    block_[1 + blockLen_++] = v;
    if (blockLen_ == 255) flushBlock();
  }
  void flushBlock() {
    if (blockLen_ == 0) return;
    block_[0] = static_cast<uint8_t>(blockLen_);
    put(std::string_view(reinterpret_cast<const char*>(block_), static_cast<size_t>(blockLen_) + 1));
    blockLen_ = 0;
  }
  void reset() {
    std::fill(next_.begin(), next_.end(), uint16_t{0});
    width_ = codeSize_ + 1;
    last_ = (1 << codeSize_) + 1;
  }
  void encode(const uint8_t* px, size_t n, int transparent, int codeSize) {
    bits_ = 0, nbits_ = 0, blockLen_ = 0;
    codeSize_ = codeSize;
    const int clear = 1 << codeSize, eoi = clear + 1;
    reset();
    code(clear);
    int cur = -1;
    for (size_t i = 0; i < n; ++i) {
      const int own = px[i] & 15;
      const bool any = transparent >= 0 && (px[i] & kAny);
      if (cur < 0) {
        cur = any ? transparent : own;
        continue;
      }
      const size_t at = static_cast<size_t>(cur) * 32;
      if (any && next_[at + static_cast<size_t>(transparent)]) {
        cur = next_[at + static_cast<size_t>(transparent)];
        continue;
      }
      if (next_[at + static_cast<size_t>(own)]) {
        cur = next_[at + static_cast<size_t>(own)];
        continue;
      }
      code(cur);
      const int sym = any ? transparent : own;
      next_[at + static_cast<size_t>(sym)] = static_cast<uint16_t>(++last_);
      if (last_ >= (1 << width_)) ++width_;
      if (last_ == 4095) {  // the table is full: start a new one
        code(clear);
        reset();
      }
      cur = sym;
    }
    if (cur >= 0) code(cur);
    code(eoi);
    if (nbits_ > 0) byte(static_cast<uint8_t>(bits_ & 0xFF));
    flushBlock();
    put(std::string_view("\0", 1));
  }

  std::ostream& out_;
  uint64_t written_ = 0;
  std::array<uint16_t, 4096 * 32> next_{};  // the string table: code and colour to code
  int codeSize_ = 4, width_ = 5, last_ = 17;
  uint32_t bits_ = 0;
  int nbits_ = 0;
  uint8_t block_[256] = {};
  int blockLen_ = 0;
};

// The frames of the GIF: each the rectangle of pixels that differ from the picture before it,
// the pixels in it that do not differ transparent (a colour the changed pixels do not use).
class GifFrames {
 public:
  GifFrames(GifStream& gif, int w, int h) : gif_(gif), w_(w), h_(h) {}
  // The picture ras, shown from time t (microseconds) until the next one.
  void add(Raster& ras, int64_t t) {
    int x0 = 0, y0 = 0, x1 = w_, y1 = h_;
    if (havePrev_) {
      x0 = w_, y0 = h_, x1 = 0, y1 = 0;
      for (int y = 0; y < h_; ++y) {
        const uint8_t* a = ras.px.data() + static_cast<size_t>(y * w_);
        const uint8_t* b = prev_.px.data() + static_cast<size_t>(y * w_);
        if (std::memcmp(a, b, static_cast<size_t>(w_)) == 0) continue;
        int l = 0, r = w_;
        while (a[l] == b[l]) ++l;
        while (a[r - 1] == b[r - 1]) --r;
        x0 = std::min(x0, l), x1 = std::max(x1, r);
        y0 = std::min(y0, y), y1 = y + 1;
      }
      if (x1 == 0) return;  // nothing changed: the frame before runs on
    }
    flush(t);
    bool used[16] = {};
    rect_ = {x0, y0, x1, y1};
    pixels_.resize(static_cast<size_t>((x1 - x0) * (y1 - y0)));
    size_t i = 0;
    for (int y = y0; y < y1; ++y) {
      const uint8_t* a = ras.px.data() + static_cast<size_t>(y * w_);
      const uint8_t* b = prev_.px.data() + static_cast<size_t>(y * w_);
      for (int x = x0; x < x1; ++x, ++i) {
        const bool same = havePrev_ && a[x] == b[x];
        pixels_[i] = static_cast<uint8_t>(a[x] | (same ? GifStream::kAny : 0));
        if (!same) used[a[x] & 15] = true;
      }
    }
    transparent_ = -1;
    for (int c = 0; c < 16 && havePrev_ && transparent_ < 0; ++c)
      if (!used[c]) transparent_ = c;
    if (havePrev_ && transparent_ < 0) transparent_ = 16;  // every colour changes somewhere
    std::swap(prev_, ras);
    pendingTime_ = t;
    pending_ = havePrev_ = true;
  }
  // Writes the frame waiting for its delay, shown until time t.
  void flush(int64_t t) {
    if (!pending_) return;
    pending_ = false;
    gif_.frame(rect_[0], rect_[1], rect_[2] - rect_[0], rect_[3] - rect_[1], pixels_.data(), transparent_,
               static_cast<int>(t / 10'000 - pendingTime_ / 10'000));
  }

 private:
  GifStream& gif_;
  int w_, h_;
  bool havePrev_ = false, pending_ = false;
  Raster prev_;
  std::array<int, 4> rect_{};
  std::vector<uint8_t> pixels_;
  int transparent_ = -1;
  int64_t pendingTime_ = 0;
};

}  // namespace

bool writeGif(const ArtFile& art, int rows, int bitsPerSecond, const Unifont& font,
              std::ostream& out, std::string& error, const GifOptions& options) {
  const int64_t frameMicros = 1'000'000 / std::clamp(options.fps, 1, 100);
  const CellOptions look = artCellOptions(art);
  const int w = TextScreen::Cols * kCellWidth, h = rows * kCellHeight;
  auto gif = std::make_unique<GifStream>(out, w, h);
  GifStream& sink = *gif;
  GifFrames frames(sink, w, h);
  Raster ras;
  // Blinking text: shown, then hidden, each for this long (the html export's rhythm).
  constexpr int64_t kBlinkHalf = 535'000;
  constexpr int64_t kHold = 2'000'000;
  auto hiddenAt = [](int64_t t) { return (t / kBlinkHalf) % 2 == 1; };
  auto add = [&](const TextScreen& screen, int64_t t, bool hidden) {
    rasterize(screen, rows, font, ras, hidden, look);
    frames.add(ras, t);
  };
  TextScreen last;
  bool lastBlinks = false, warned = false;
  int64_t lastTime = 0, nextBlink = 0;
  // The blink phases of the last picture up to (not including) time t.
  auto blinkUntil = [&](int64_t t) {
    for (; lastBlinks && nextBlink < t; nextBlink += kBlinkHalf) add(last, nextBlink, hiddenAt(nextBlink));
  };
  // How long the whole playback takes, line ends counted: for the size expected.
  const double duration = static_cast<double>(art.pictureBytes) * 10.0 / bitsPerSecond;
  const bool played = animateArt(
      art, bitsPerSecond, frameMicros,
      [&](const TextScreen& screen, int64_t t) {
        if (t > 0 && std::memcmp(last.data(), screen.data(), TextScreen::Bytes) == 0) return;
        blinkUntil(t);
        last = screen;
        lastBlinks = !look.iceColours && hasBlink(screen, rows);
        lastTime = t;
        nextBlink = (t / kBlinkHalf + 1) * kBlinkHalf;
        add(screen, t, hiddenAt(t));
        if (!warned && sink.written() > options.warnBytes && options.warn && t > 0) {
          warned = true;
          options.warn(sink.written(), static_cast<uint64_t>(static_cast<double>(sink.written()) * duration * 1e6 /
                                                            static_cast<double>(t)));
        }
      },
      error);
  // The final picture held for two seconds; when it blinks, it ends in the phase that shows the
  // blinking text, held another half period.
  blinkUntil(lastTime + kHold);
  int64_t end = lastTime + kHold;
  if (lastBlinks && hiddenAt(nextBlink - kBlinkHalf)) {
    add(last, end, false);
    end += kBlinkHalf;
  }
  frames.flush(end);
  sink.close();
  if (!played) return false;
  if (!sink.good()) {
    error = "cannot write the GIF";
    return false;
  }
  return true;
}

bool writeCast(const ArtFile& art, int bitsPerSecond, std::ostream& out, std::string& error) {
  constexpr int64_t kFrameMicros = 1'000'000 / 30;
  // The theme: the PC colours in the order of the terminal's sixteen (black, red, green, yellow,
  // blue, magenta, cyan, white, then the bright ones), so players show the editor's colours.
  std::string palette;
  for (int i = 0; i < 16; ++i) {
    if (i > 0) palette += ':';
    palette += cssColour((i & 8) | kPcAnsiColour[i & 7]);
  }
  out << "{\"version\": 2, \"width\": 80, \"height\": 25, \"env\": {\"TERM\": \"xterm-256color\"}, "
         "\"theme\": {\"fg\": \"" << cssColour(7) << "\", \"bg\": \"" << cssColour(0) << "\", \"palette\": \""
      << palette << "\"}}\n";
  const CellOptions look = artCellOptions(art);
  TermRenderer renderer(RenderOptions{false, false, false, look.cp437, look.iceColours});
  std::string text, line;
  const bool ok = animateArt(
      art, bitsPerSecond, kFrameMicros,
      [&](const TextScreen& screen, int64_t t) {
        text.clear();
        renderer.render(screen, text);
        if (text.empty()) return;
        line.assign(1, '[');
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%lld.%06lld", static_cast<long long>(t / 1'000'000),
                      static_cast<long long>(t % 1'000'000));
        line += stamp;
        line += ", \"o\", ";
        appendJsonString(line, text);
        line += "]\n";
        out << line;
      },
      error);
  if (!ok) return false;
  if (!out) {
    error = "cannot write the asciicast";
    return false;
  }
  return true;
}

// ---- UTF-8 ANSI to Big5 ----

namespace {

struct ReverseTables {
  std::unordered_map<uint32_t, uint16_t> wide;      // two-column character -> Big5 code
  std::unordered_map<uint64_t, uint16_t> halves;    // glyph and joining filler -> Big5 code
  // The double-line style's code of a light arc (╮ ╯) that it draws like the single-line one,
  // for a glyph whose left neighbour joins it with a double line.
  std::unordered_map<uint64_t, uint16_t> halvesAfterDouble;
  std::unordered_map<uint32_t, bool> firstOfHalves;
};

// The Big5 code iconv's CP950 gives a character (one byte or lead << 8 | trail), 0 for none.
uint16_t iconvCode(uint32_t cp) {
  std::string u;
  appendUtf8(u, cp);
  bool ok = false;
  const std::string b = toBig5(u, &ok);
  if (!ok || b.empty() || b.size() > 2) return 0;
  return static_cast<uint16_t>(b.size() == 1 ? static_cast<uint8_t>(b[0])
                                             : static_cast<uint8_t>(b[0]) << 8 | static_cast<uint8_t>(b[1]));
}

// Box characters with a double stroke (═ ║ and the joints of double lines, U+2550..U+256C).
bool doubleStrokeBox(uint32_t cp) { return cp >= 0x2550 && cp <= 0x256C; }
bool isBoxChar(uint32_t cp) { return cp >= 0x2500 && cp <= 0x257F; }

// A character whose right half joins the next cell with a double line (═ ╔ ╦ ...), as the
// utf8 export draws it: glyph or filler.
bool joinsRightDouble(uint32_t cp) {
  if (cp == 0x2550) return true;
  uint32_t first = 0, second = 0;
  narrowHalves(cp, 0, 0, first, second);
  return second == 0x2550;
}

// Of the codes of one character, the one it converts to: iconv's, but for the box characters,
// whose codes are those of the editor's line styles: a double-stroke character takes its code
// of lead F9 (the double-line styles'), a light one iconv's (the single-line styles').
bool preferredCode(uint32_t cp, uint16_t code) {
  if (doubleStrokeBox(cp)) return code >> 8 == 0xF9;
  return code == iconvCode(cp);
}

const ReverseTables& reverseTables() {
  static const ReverseTables t = [] {
    ReverseTables r;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        const uint32_t cp = big5PairChar(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
        if (cp == 0) continue;
        const auto code = static_cast<uint16_t>(lead << 8 | trail);
        const bool preferred = preferredCode(cp, code);
        if (isWideChar(cp)) {
          if (preferred) r.wide.insert_or_assign(cp, code);
          else r.wide.emplace(cp, code);
          continue;
        }
        uint32_t first, second;
        narrowHalves(cp, static_cast<uint8_t>(lead), static_cast<uint8_t>(trail), first, second);
        const uint64_t key = static_cast<uint64_t>(first) << 32 | second;
        if (preferred) r.halves.insert_or_assign(key, code);
        else r.halves.emplace(key, code);
        if (r.halves.at(key) != code && isBoxChar(cp) && lead == 0xF9) r.halvesAfterDouble.emplace(key, code);
        r.firstOfHalves.emplace(first, true);
      }
    return r;
  }();
  return t;
}

// The ASCII character nearest to a box character drawn one column wide (0 for none).
char boxAscii(uint32_t cp) {
  static constexpr uint32_t kHorizontal[] = {0x2500, 0x2501, 0x2504, 0x2505, 0x2508, 0x2509, 0x254C,
                                             0x254D, 0x2550, 0x2574, 0x2576, 0x2578, 0x257A, 0x257C, 0x257E};
  static constexpr uint32_t kVertical[] = {0x2502, 0x2503, 0x2506, 0x2507, 0x250A, 0x250B, 0x254E,
                                           0x254F, 0x2551, 0x2575, 0x2577, 0x2579, 0x257B, 0x257D, 0x257F};
  if (cp < 0x2500 || cp > 0x257F) return 0;
  if (std::find(std::begin(kHorizontal), std::end(kHorizontal), cp) != std::end(kHorizontal)) return '-';
  if (std::find(std::begin(kVertical), std::end(kVertical), cp) != std::end(kVertical)) return '|';
  if (cp == 0x2571) return '/';
  if (cp == 0x2572) return '\\';
  if (cp == 0x2573) return 'X';
  return '+';
}

void appendPair(std::string& out, uint16_t code) {
  out.push_back(static_cast<char>(code >> 8));
  out.push_back(static_cast<char>(code & 0xFF));
}

}  // namespace

Utf8ToBig5::Utf8ToBig5() { (void)reverseTables(); }

void Utf8ToBig5::startRow(std::string& out) {
  ++row_;
  lastCp_ = 0;
  // Playback drops line ends, so each row is placed where it belongs.
  if (row_ <= TextScreen::Rows) out += "\x1b[" + std::to_string(row_) + ";1H";
}

void Utf8ToBig5::flushHeld(std::string& out) {
  if (held_ == 0) return;
  const char a = held_ < 0x80 ? static_cast<char>(held_) : boxAscii(held_);
  if (held_ < 0x80) {
    out.push_back(a);  // a blank that was no left half of a block after all
  } else if (a) {
    out.push_back(a);
    ++boxesAscii_;
  } else {
    out.push_back('?');
    ++missing_;
  }
  lastCp_ = held_;
  held_ = 0;
  out += heldAll_;
  heldSgr_.clear();
  heldAll_.clear();
}

// Codes between a glyph and its filler are held only so far: a glyph followed by endless codes
// is written without its filler, and memory stays bounded whatever the input.
void Utf8ToBig5::holdNoMore(std::string& out) {
  constexpr size_t kMaxHeld = 4096;
  if (heldAll_.size() > kMaxHeld) flushHeld(out);
}

void Utf8ToBig5::character(uint32_t cp, std::string& out) {
  const ReverseTables& t = reverseTables();
  if (cp == '\r') {  // a return within the row, before a move to the next cell
    if (held_ >= 0x80) {
      heldAll_ += '\r';
      return;
    }
    flushHeld(out);
    pendingCr_ = true;  // or the first half of a line end
    return;
  }
  if (pendingCr_) {
    pendingCr_ = false;
    if (cp != '\n') {
      out += '\r';
      lastCp_ = 0;  // back at the row's start
    }
  }
  if (held_ != 0) {
    const uint64_t key = static_cast<uint64_t>(held_) << 32 | cp;
    auto it = t.halves.find(key);
    if (it != t.halves.end()) {
      if (joinsRightDouble(heldLeft_)) {
        const auto styled = t.halvesAfterDouble.find(key);
        if (styled != t.halvesAfterDouble.end()) it = styled;
      }
      // The cursor moves between glyph and filler are not needed inside one pair; the
      // colours are: the second half keeps its own.
      out.push_back(static_cast<char>(it->second >> 8));
      out += heldSgr_;
      out.push_back(static_cast<char>(it->second & 0xFF));
      held_ = 0;
      heldSgr_.clear();
      heldAll_.clear();
      lastCp_ = cp;
      return;
    }
    flushHeld(out);
  }
  if (cp == '\n') {
    out += "\r\n";
    startRow(out);
    return;
  }
  if (t.firstOfHalves.count(cp)) {  // a left half: what follows tells which pair it begins
    heldLeft_ = lastCp_;
    held_ = cp;
    return;
  }
  lastCp_ = cp;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
    return;
  }
  if (isWideChar(cp)) {
    auto it = t.wide.find(cp);
    if (it != t.wide.end()) {
      appendPair(out, it->second);
    } else {
      out += "??";  // both columns kept, so the rest of the row stays in place
      ++missing_;
    }
    return;
  }
  held_ = cp;
  flushHeld(out);
}

void Utf8ToBig5::passSequence(std::string& out) {
  flushHeld(out);
  lastCp_ = 0;  // a move: the next character's left neighbour is not known
  if (pendingCr_) out += '\r';
  pendingCr_ = false;
  out += seq_;
}

void Utf8ToBig5::sequence(std::string& out) {
  const bool afterCr = pendingCr_;
  if (pendingCr_) {
    pendingCr_ = false;
    out += '\r';
  }
  if (seq_.size() < 2 || seq_[1] != '[' || seq_.back() != 'm') {
    const bool forward = seq_.size() >= 3 && seq_[1] == '[' && seq_.back() == 'C';
    // A move to the next cell may stand between a glyph and its filler.
    if (held_ != 0 && forward) {
      heldAll_ += seq_;
      holdNoMore(out);
      return;
    }
    const uint32_t left = lastCp_;
    passSequence(out);
    // A return and a move forward: how the utf8 export goes back to where it stands after a
    // one-column glyph, so the left neighbour is still the one before.
    if (afterCr && forward) lastCp_ = left;
    return;
  }
  // Colours: parsed into a PC attribute and written in the codes the console knows.
  std::vector<int> ps;
  int v = -1;
  for (size_t i = 2; i + 1 < seq_.size(); ++i) {
    const char ch = seq_[i];
    if (ch >= '0' && ch <= '9') {
      v = (v < 0 ? 0 : v) * 10 + (ch - '0');
      if (v > 9999) v = 9999;
    } else if (ch == ';' || ch == ':') {
      ps.push_back(v < 0 ? 0 : v);
      v = -1;
    }
  }
  ps.push_back(v < 0 ? 0 : v);
  int fg = attr_ & 0x0F, bg = (attr_ >> 4) & 7;
  bool blink = attr_ & 0x80;
  for (size_t i = 0; i < ps.size(); ++i) {
    const int p = ps[i];
    if (p == 0) fg = 7, bg = 0, blink = false;
    else if (p == 1) fg |= 8;
    else if (p == 22) fg &= 7;
    else if (p == 5 || p == 6) blink = true;
    else if (p == 25) blink = false;
    else if (p == 7) { const int f = fg & 7; fg = (fg & 8) | bg; bg = f; }
    else if (p >= 30 && p <= 37) fg = (fg & 8) | kPcAnsiColour[p - 30];
    else if (p == 39) fg = (fg & 8) | 7;
    else if (p >= 40 && p <= 47) bg = kPcAnsiColour[p - 40];
    else if (p == 49) bg = 0;
    else if (p >= 90 && p <= 97) fg = 8 | kPcAnsiColour[p - 90];
    else if (p >= 100 && p <= 107) bg = kPcAnsiColour[p - 100];
    else if ((p == 38 || p == 48) && i + 1 < ps.size()) {
      if (ps[i + 1] == 5 && i + 2 < ps.size()) {
        const int n = ps[i + 2];
        if (n < 16) {
          if (p == 38) fg = kPcAnsiColour[n & 7] | (n >= 8 ? 8 : 0);
          else bg = kPcAnsiColour[n & 7];
        }
        i += 2;
      } else if (ps[i + 1] == 2) {
        i += 4;
      }
    }
  }
  attr_ = static_cast<uint8_t>(fg | bg << 4 | (blink ? 0x80 : 0));
  if (attr_ == sentAttr_) return;
  sentAttr_ = attr_;
  std::string s = "\x1b[0";
  if (fg & 8) s += ";1";
  if (blink) s += ";5";
  s += ";3" + std::to_string(kPcAnsiColour[fg & 7]) + ";4" + std::to_string(kPcAnsiColour[bg]) + "m";
  if (held_ != 0) {
    heldSgr_ += s;
    heldAll_ += s;
    holdNoMore(out);
  } else {
    out += s;
  }
}

void Utf8ToBig5::feed(std::string_view bytes, std::string& out) {
  if (row_ == 0) startRow(out);
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    if (state_ != State::Text) {
      seq_.push_back(ch);
      if (state_ == State::Esc) {
        if (ch == '[') {
          state_ = State::Csi;
        } else {
          state_ = State::Text;
          passSequence(out);
        }
      } else if (b >= 0x40 && b <= 0x7E) {
        state_ = State::Text;
        sequence(out);
      } else if (seq_.size() > 64) {  // no sequence is this long: pass it on as it is
        state_ = State::Text;
        passSequence(out);
      }
      continue;
    }
    if (need_ > 0) {
      if (isUtf8Continuation(b)) {
        cp_ = cp_ << 6 | (b & 0x3F);
        if (--need_ == 0) character(cp_, out);
        continue;
      }
      need_ = 0;
      character(0xFFFD, out);
    }
    if (b == 0x1B) {
      state_ = State::Esc;
      seq_.assign(1, ch);
    } else if (b < 0x80) {
      character(b, out);
    } else if (const size_t n = utf8Length(b); n >= 2) {
      need_ = static_cast<int>(n - 1);
      cp_ = utf8FirstBits(b, n);
    } else {
      character(0xFFFD, out);
    }
  }
}

void Utf8ToBig5::finish(std::string& out) {
  if (row_ == 0) startRow(out);
  if (need_ > 0) character(0xFFFD, out);
  need_ = 0;
  if (state_ != State::Text) {
    passSequence(out);
  } else {
    flushHeld(out);
    if (pendingCr_) out += '\r';
  }
  pendingCr_ = false;
  state_ = State::Text;
}

}  // namespace kob
