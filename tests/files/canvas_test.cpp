// Art laid out on a canvas (line ends kept, as tall as the art), CP437 glyphs and iCE colours in
// the formats.
#include <gtest/gtest.h>

#include "console/ansi_console.h"
#include "console/canvas_screen.h"
#include "console/cell_glyphs.h"
#include "files/art_file.h"
#include "files/cell_raster.h"
#include "files/export_formats.h"
#include "files/html_page.h"
#include "export_rig.h"
#include "test_support.h"

namespace {

using kobtest::TempFolder;
using kobtest::writeFile;

std::string rowText(const kob::CanvasScreen& s, int r, int from = 1, int len = 10) {
  std::string t;
  for (int c = from; c < from + len; ++c) t.push_back(static_cast<char>(s.readChar(r, c)));
  return t;
}

kob::CanvasScreen drawn(const std::string& bytes) {
  kob::CanvasScreen s;
  kob::CanvasConsole con(s);
  con.open();
  con.write(bytes);
  con.close();
  return s;
}

TEST(Canvas, LineEndsAndCursorCodesAsATerminalPlacesThem) {
  const std::string full(80, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    int rows;
    std::vector<std::pair<int, std::string>> expect;  // row, its first ten cells
  };
  const Case cases[] = {
      {"CR LF lines", "AB\r\nCD\r\nEF", 3, {{1, "AB        "}, {2, "CD        "}, {3, "EF        "}}},
      {"LF alone goes down in the same column", "AB\nCD", 2, {{1, "AB        "}, {2, "  CD      "}}},
      {"CR alone returns", "ABC\rX", 1, {{1, "XBC       "}}},
      {"a full row and its CR LF make no empty row", full + "\r\nB", 2, {{2, "B         "}}},
      {"a full row wraps by itself", full + "B", 2, {{2, "B         "}}},
      {"positions are the canvas's own, past row 25", "\x1b[40;3HZ\x1b[1;1HA", 40, {{1, "A         "}, {40, "  Z       "}}},
      {"down and up move freely", "A\x1b[30BB\x1b[29AC", 31, {{1, "A         "}, {2, "  C       "}, {31, " B        "}}},
      {"save and restore", "\x1b[s\r\n\r\nX\x1b[uY", 3, {{1, "Y         "}, {3, "X         "}}},
      {"clearing starts the canvas again", "A\r\nB\r\nC\x1b[2JD", 1, {{1, "D         "}, {2, "          "}}},
      {"an erase reaches its row", "\r\n\r\n\x1b[44m\x1b[K", 3, {{3, "          "}}},
      {"moves alone add no row", "A\r\n\r\n\r\n", 1, {{1, "A         "}}},
  };
  for (const Case& c : cases) {
    const kob::CanvasScreen s = drawn(c.bytes);
    EXPECT_EQ(s.rows(), c.rows) << c.what;
    for (const auto& [r, t] : c.expect) EXPECT_EQ(rowText(s, r), t) << c.what << " row " << r;
    EXPECT_FALSE(s.cut()) << c.what;
  }
  EXPECT_EQ(drawn("\r\n\r\n\x1b[44m\x1b[K").readAttr(3, 80), 0x17);
}

TEST(Canvas, ALongFileIsCutAtTheLimitWithoutGrowingFurther) {
  std::string text;
  for (int i = 1; i <= 12000; ++i) text += "line " + std::to_string(i) + "\r\n";
  const kob::CanvasScreen s = drawn(text + "\x1b[20000;1Hfar");
  EXPECT_EQ(s.rows(), kob::CanvasScreen::MaxRows);
  EXPECT_TRUE(s.cut());
  EXPECT_EQ(rowText(s, 10000), "line 10000");
  EXPECT_FALSE(drawn(text.substr(0, text.find("line 10001"))).cut());
}

// The export of a file through the command, laid out as it decides.
struct Exported {
  TempFolder dir;
  kob::ArtFile art;
  kob::ArtPicture pic;
  explicit Exported(const std::string& bytes, const char* name = "a.ans") {
    writeFile(dir / name, bytes);
    std::string err;
    EXPECT_TRUE(kob::openArtFile(dir / name, art, err)) << err;
    EXPECT_TRUE(kob::drawArt(art, pic, err)) << err;
  }
};

std::string article(int lines) {
  std::string a;
  for (int i = 1; i <= lines; ++i) a += "\x1b[1;3" + std::to_string(i % 8) + "m" + B5("第") + std::to_string(i) + B5("行文字") + "\x1b[m\r\n";
  return a;
}

TEST(Canvas, ExportsShowTheWholeHeight) {
  Exported e(article(60));
  ASSERT_TRUE(e.pic.onCanvas);
  EXPECT_EQ(e.pic.rows, 60);
  std::string utf8;
  kob::writeUtf8(e.pic, false, utf8);
  // Every row a line; a canvas taller than the terminal ends its last row too.
  EXPECT_EQ(std::count(utf8.begin(), utf8.end(), '\n'), 60);
  EXPECT_NE(utf8.find("第60行文字"), std::string::npos);
  std::string html;
  kob::writeHtml(e.pic, "t", html);
  size_t n = 0;
  for (size_t at = html.find("<div class=\"r\">"); at != std::string::npos; at = html.find("<div class=\"r\">", at + 1)) ++n;
  EXPECT_EQ(n, 60u);
  // A picture of 25 rows or fewer ends its last row without a line end.
  Exported small(article(3));
  std::string u3;
  kob::writeUtf8(small.pic, false, u3);
  EXPECT_EQ(std::count(u3.begin(), u3.end(), '\n'), 2);
}

TEST(Canvas, PngOfASixtyLineArticleIsSixtyRowsHigh) {
  TempFolder dir;
  writeFile(dir / "a.ans", article(60));
  const auto r = kobtest::exportCmd({"--to=png", "-o", "-", (dir / "a.ans").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_GT(r.out.size(), 24u);
  const auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(r.out[at + i]);
    return v;
  };
  EXPECT_EQ(be32(16), 640u);
  EXPECT_EQ(be32(20), 60u * 16u);
  EXPECT_NE(r.err.find("took"), std::string::npos);  // the guess is said
}

// A CP437 block picture: full, half and shaded blocks and lines in colour.
const std::string kCp437 =
    "\x1b[0;1;34m\xDB\xDC\xDF\xDD\xDE\x1b[0;36;44m\xB0\xB1\xB2\x1b[0m\xC4\xCD\xB3\xC9\r\n"
    "\x1b[33m\xDB\xDB\xDB\xDB\x1b[0m \xFE\r\n";

TEST(Cp437, EveryFormatShowsTheGlyphsNotBig5) {
  Exported e(kCp437);
  ASSERT_EQ(e.art.kind.encoding, kob::ArtEncoding::Cp437);
  std::string utf8;
  kob::writeUtf8(e.pic, false, utf8);
  for (const char* g : {"█", "▄", "▀", "▌", "▐", "░", "▒", "▓", "─", "═", "│", "╔", "■"})
    EXPECT_NE(utf8.find(g), std::string::npos) << g;
  EXPECT_EQ(utf8.find("\x1b[0;30;43m"), std::string::npos);  // no placeholder cell
  std::string html;
  kob::writeHtml(e.pic, "t", html);
  EXPECT_NE(html.find(" n\">"), std::string::npos);  // blocks and lines drawn as masks of one cell
  // Pixels: the full block is all foreground, the lower half block only in its lower half,
  // the light shade a quarter of its pixels.
  kob::Unifont font;
  kob::Raster ras;
  kob::rasterizeCells(e.pic.cells(), e.pic.rows, font, ras, false, e.pic.look);
  ASSERT_EQ(ras.height, 2 * 16);
  const auto count = [&](int cell, int row, int y0, int y1, uint8_t colour) {
    int n = 0;
    for (int y = (row - 1) * 16 + y0; y < (row - 1) * 16 + y1; ++y)
      for (int x = cell * 8; x < cell * 8 + 8; ++x) n += ras.at(x, y) == colour;
    return n;
  };
  EXPECT_EQ(count(0, 1, 0, 16, 9), 128);  // bright blue full block
  EXPECT_EQ(count(1, 1, 0, 8, 9), 0);
  EXPECT_EQ(count(1, 1, 8, 16, 9), 64);
  EXPECT_EQ(count(5, 1, 0, 16, 3), 32);   // light shade: cyan on a quarter
  EXPECT_GT(count(9, 1, 0, 16, 7), 0);    // the single line
}

TEST(IceColours, TheSauceFlagGivesBrightBackgroundsInsteadOfBlink) {
  std::string rec = "SAUCE00" + std::string(121, '\0');
  rec[94] = 1;   // character art
  rec[105] = 1;  // iCE colours
  const std::string art = "\x1b[5;44;33mAB\x1b[0m";
  for (bool ice : {false, true}) {
    Exported e(ice ? art + "\x1a" + rec : art);
    EXPECT_EQ(e.pic.look.iceColours, ice);
    std::string utf8, html;
    kob::writeUtf8(e.pic, false, utf8);
    kob::writeHtml(e.pic, "t", html);
    EXPECT_EQ(utf8.find("\x1b[0;33;104m") != std::string::npos, ice) << utf8;
    EXPECT_EQ(utf8.find(";5m") != std::string::npos, !ice) << utf8;
    EXPECT_EQ(html.find("background:#5555ff") != std::string::npos, ice);
    EXPECT_EQ(html.find("animation:k ") != std::string::npos, !ice);
    kob::Unifont font;
    kob::Raster ras;
    kob::rasterizeCells(e.pic.cells(), e.pic.rows, font, ras, true, e.pic.look);
    EXPECT_EQ(ras.at(0, 0), ice ? 9 : 1);  // bright blue or blue background; no blink phase with iCE
  }
}

}  // namespace

namespace {

// A pager movie's line ends are its own format's: it is taken for what it is, without a note.
TEST(Canvas, APagerMovieIsNoGuess) {
  TempFolder dir;
  writeFile(dir / "m.bbs", "\x1b[30;40m^L1\r\nframe one\r\n\x1b[30;40m^LE\r\nend\r\n");
  writeFile(dir / "a.ans", article(3));
  const auto movie = kobtest::exportCmd({"--to=utf8", "-o", "-", (dir / "m.bbs").string()});
  const auto art = kobtest::exportCmd({"--to=utf8", "-o", "-", (dir / "a.ans").string()});
  EXPECT_EQ(movie.err, "");
  EXPECT_NE(art.err.find("took"), std::string::npos);
}

}  // namespace

namespace {

TEST(Cp437, ConversionToBig5IsRefusedClearly) {
  TempFolder dir;
  writeFile(dir / "c.ans", kCp437);
  const std::string c = (dir / "c.ans").string(), out = (dir / "out.ans").string();
  for (const auto& args : {std::vector<std::string>{"--to=big5", "-o", out, c},
                           std::vector<std::string>{"--to=big5", "--from=cp437", "-o", out, c},
                           std::vector<std::string>{"--to=bbs", "-o", out, c}}) {
    const auto r = kobtest::exportCmd(args);
    EXPECT_EQ(r.status, 1) << args[1];
    EXPECT_NE(r.err.find("no sound mapping to Big5"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.ans"));
  // Its utf8 export is UTF-8 art like any other.
  ASSERT_EQ(kobtest::exportCmd({"--to=utf8", "-o", (dir / "c.utf8").string(), c}).status, 0);
  EXPECT_EQ(kobtest::exportCmd({"--to=big5", "-o", out, (dir / "c.utf8").string()}).status, 0);
}

}  // namespace
