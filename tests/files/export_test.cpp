// Export: the picture a file leaves (SAUCE, Ctrl-Z, line ends, snapshots), each format on one
// small picture with Chinese, single and double box lines, bright, blink and reverse cells and a
// two-colour character, the big5 round trip, and every bad input of the command line.
#include <gif_lib.h>
#include <png.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "console/cell_glyphs.h"
#include "console/text_append.h"
#include "console/pacer.h"
#include "console/term_render.h"
#include "console/timeline.h"
#include "files/art_file.h"
#include "files/cell_raster.h"
#include "app/export_command.h"
#include "files/export_formats.h"
#include "files/html_page.h"
#include "export_rig.h"
#include "test_support.h"

using kobtest::CmdResult;
using kobtest::exportCmd;
using kobtest::TempFolder;
using kobtest::readFile;
using kobtest::writeFile;

namespace {

// Row 2: a single box with 中文 inside on row 3 (bright yellow) and a double box from column 20
// with blinking red AB; row 6: reverse REV, then 中 whose halves are green on blue and red on white.
const std::string kFixture =
    "\x1b[2;3H\xa2\x7a\xa2\x77\xa2\x77\xa2\x7b"
    "\x1b[3;3H\xa2\x78\x1b[1;33m\xa4\xa4\xa4\xe5\x1b[0m\xa2\x78"
    "\x1b[4;3H\xa2\x7c\xa2\x77\xa2\x77\xa2\x7d"
    "\x1b[2;20H\x1b[36m\xf9\xdd\xf9\xf9\xf9\xdf"
    "\x1b[3;20H\xf9\xf8\x1b[5;31mAB\x1b[0;36m\xf9\xf8"
    "\x1b[4;20H\xf9\xe3\xf9\xf9\xf9\xe5"
    "\x1b[6;1H\x1b[7mREV\x1b[0m \x1b[32;44m\xa4\x1b[31;47m\xa4\x1b[0m end\r\n";

std::string sauce(const std::string& title, const std::string& author, const std::string& group,
                  int comments = 0) {
  std::string r = "SAUCE00";
  auto pad = [&](const std::string& s, size_t n) { r += s + std::string(n - s.size(), ' '); };
  pad(title, 35);
  pad(author, 20);
  pad(group, 20);
  r += std::string(128 - r.size(), '\0');
  r[104] = static_cast<char>(comments);
  return r;
}

kob::ArtPicture picture(const TempFolder& dir, const std::string& bytes, const char* name = "a.ans") {
  writeFile(dir / name, bytes);
  kob::ArtFile art;
  std::string err;
  EXPECT_TRUE(kob::openArtFile(dir / name, art, err)) << err;
  // The formats on the editor's screen (the fixture's last line end would make it a canvas).
  kob::applyArtChoice(art, {"", "screen"});
  kob::ArtPicture pic;
  EXPECT_TRUE(kob::drawArt(art, pic, err)) << err;
  return pic;
}

std::string utf8Rows(const kob::ArtPicture& pic, bool wide = false) {
  std::string s;
  kob::writeUtf8(pic, wide, s);
  return s;
}

// One row of the utf8 export.
std::string utf8Row(const std::string& all, int row) {
  std::istringstream in(all);
  std::string line;
  for (int r = 1; r <= row; ++r) std::getline(in, line);
  return line;
}

bool haveFont() { return !kob::Unifont::findInstalled().empty(); }

TEST(ArtFile, SauceCtrlZAndLineEnds) {
  TempFolder dir;
  struct Case {
    const char* what;
    std::string bytes;
    std::string row1;  // the picture's first 6 cells as text
    bool sauce;
  };
  const std::string rec = sauce("Title", "Me", "Crew");
  const std::string comment = "COMNT" + std::string(64, 'c');
  const Case cases[] = {
      {"record and the Ctrl-Z before it are cut", "AB\x1a" + rec, "AB    ", true},
      {"a comment block goes with the record", "AB\x1a" + comment + sauce("T", "A", "G", 1), "AB    ", true},
      {"no Ctrl-Z: the record alone is cut", "AB" + rec, "AB    ", true},
      {"without a record a Ctrl-Z is a byte like any other", "A\x1a" "B", "A\x1a" "B   ", false},
      {"a record not at the end is picture", "A" + rec + "Z", "ASAUCE", false},
      {"line ends are dropped, a lone CR reaches the console", "A\r\nB\nC\rD", "DBC   ", false},
  };
  for (const Case& c : cases) {
    writeFile(dir / "s.ans", c.bytes);
    kob::ArtFile art;
    std::string err;
    ASSERT_TRUE(kob::openArtFile(dir / "s.ans", art, err)) << err;
    kob::applyArtChoice(art, {"", "screen"});
    kob::ArtPicture pic;
    ASSERT_TRUE(kob::drawArt(art, pic, err)) << err;
    EXPECT_EQ(kobtest::cells(pic.screen, 1, 1, 6), c.row1) << c.what;
    EXPECT_EQ(art.sauce.present, c.sauce) << c.what;
  }
  writeFile(dir / "s.ans", "X\x1a" + rec);
  kob::ArtFile art;
  std::string err;
  ASSERT_TRUE(kob::openArtFile(dir / "s.ans", art, err));
  EXPECT_EQ(art.sauce.title, "Title");
  EXPECT_EQ(art.sauce.author, "Me");
  EXPECT_EQ(art.sauce.group, "Crew");
  EXPECT_EQ(art.pictureBytes, 1u);

  // A CR at the end of one chunk still pairs with the LF that opens the next.
  kob::LineEndDropper d;
  std::string out;
  d.feed("A\r", out);
  d.feed("\nB\r", out);
  d.finish(out);
  EXPECT_EQ(out, "AB\r");
}

// Every comment count the record can give: the picture ends at the Ctrl-Z before the block; a
// count the file cannot hold is no block at all.
TEST(ArtFile, SauceCommentBlocksOfEveryLength) {
  TempFolder dir;
  for (int n = 0; n <= 255; ++n) {
    const std::string block = n ? "COMNT" + std::string(static_cast<size_t>(n) * 64, 'c') : "";
    writeFile(dir / "s.ans", "ART\x1a" + block + sauce("T", "A", "G", n));
    kob::ArtFile art;
    std::string err;
    ASSERT_TRUE(kob::openArtFile(dir / "s.ans", art, err)) << err;
    EXPECT_EQ(art.pictureBytes, 3u) << n << " lines";
    EXPECT_TRUE(art.sauce.present) << n;
  }
  for (const int n : {1, 2, 255}) {
    const std::string bytes = "AB\x1a" + sauce("T", "A", "G", n);  // the count says more than there is
    EXPECT_EQ(kob::sauceLength(bytes, nullptr), 129u) << n;
    writeFile(dir / "s.ans", bytes);
    kob::ArtFile art;
    std::string err;
    ASSERT_TRUE(kob::openArtFile(dir / "s.ans", art, err)) << err;
    EXPECT_EQ(art.pictureBytes, 2u) << n;
  }
}

TEST(ArtFile, RowTwentyFiveAndSnapshots) {
  TempFolder dir;
  EXPECT_EQ(picture(dir, "\x1b[24;80Hx").rows, 24);
  EXPECT_EQ(picture(dir, "\x1b[25;1Hstatus").rows, 25);
  // A 4007-byte snapshot is the screen it holds, row 25 included.
  kob::TextScreen s;
  s.setCell(1, 1, 0xA4, 0x1E);
  s.setCell(1, 2, 0xA4, 0x1E);
  s.setCell(25, 80, 'z', 0x70);
  std::string snap("\xFD\x00\xB0\x00\x00\xA0\x0F", 7);
  snap.append(reinterpret_cast<const char*>(s.data()), kob::TextScreen::Bytes);
  kob::ArtPicture pic = picture(dir, snap, "Screen1.sav");
  EXPECT_EQ(pic.rows, 25);
  EXPECT_EQ(std::memcmp(pic.screen.data(), s.data(), kob::TextScreen::Bytes), 0);
}

// What a UTF-8 terminal shows of one exported row: the glyphs column by column, the colour
// codes in force at each column, and whether a move after a glyph went anywhere but to the
// column the glyph's width led to.
struct ShownRow {
  std::string text;
  std::vector<std::string> sgr = std::vector<std::string>(81);
  bool drift = false;
};

ShownRow show(const std::string& line, bool wideAmb) {
  ShownRow s;
  std::vector<std::string> cells(81);
  std::string sgr;
  int col = 1, beforeReturn = 1;
  for (size_t i = 0; i < line.size();) {
    const auto b = static_cast<uint8_t>(line[i]);
    if (b == '\r') {
      beforeReturn = col;
      col = 1;
      ++i;
    } else if (b == 0x1b) {
      size_t j = i + 2;
      while (j < line.size() && !(line[j] >= 0x40 && line[j] <= 0x7e)) ++j;
      const std::string seq = line.substr(i, j - i + 1);
      if (line[j] == 'm') sgr = seq;
      if (line[j] == 'C') {
        const int target = 1 + std::stoi(seq.substr(2));
        s.drift |= col != 1 || target != beforeReturn;
        col = target;
      }
      i = j + 1;
    } else {
      int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      uint32_t cp = n == 1 ? b : b & (0xFF >> (n + 1));
      for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<uint8_t>(line[i + k]) & 0x3F);
      const int w = kob::isWideChar(cp) || (wideAmb && cp >= 0x80 && !kob::isNeutralChar(cp)) ? 2 : 1;
      if (col <= 80) {
        cells[static_cast<size_t>(col)] = line.substr(i, static_cast<size_t>(n));
        s.sgr[static_cast<size_t>(col)] = sgr;
      }
      col += w;
      i += static_cast<size_t>(n);
    }
  }
  for (int c = 1; c <= 80; ++c) s.text += cells[static_cast<size_t>(c)];
  return s;
}

TEST(ExportUtf8, RowsShowTheCellsWithJoinedBoxesAndColours) {
  TempFolder dir;
  const std::string all = utf8Rows(picture(dir, kFixture));
  // Every row ends in a reset, all but the last in CR LF: the cursor stays on row 24.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 23);
  EXPECT_EQ(utf8Row(all, 23).substr(utf8Row(all, 23).size() - 5), "\x1b[0m\r");
  EXPECT_EQ(all.substr(all.size() - 4), "\x1b[0m");
  const std::string pad(55, ' ');
  struct Case {
    int row;
    bool wideAmb;
    std::string text;
    std::vector<std::pair<int, std::string>> colours;  // column, codes in force
  };
  const Case cases[] = {
      {2, false, "  ┌─────┐          ╔═══╗ " + pad, {{3, "\x1b[0;37;40m"}, {20, "\x1b[0;36;40m"}, {25, "\x1b[0;36;40m"}}},
      {3, false, "  │ 中文│          ║ AB║ " + pad,
       {{5, "\x1b[0;93;40m"}, {9, "\x1b[0;37;40m"}, {22, "\x1b[0;31;40;5m"}, {24, "\x1b[0;36;40m"}}},
      // reverse as the console sets it; a two-colour ideograph in its first half's colours
      {6, false, "REV 中 end" + std::string(70, ' '), {{1, "\x1b[0;30;47m"}, {5, "\x1b[0;32;44m"}}},
      // for terminals that draw box lines two columns wide: no fillers
      {2, true, "  ┌──┐         ╔═╗" + pad, {{20, "\x1b[0;36;40m"}}},
  };
  const std::string wide = utf8Rows(picture(dir, kFixture), true);
  for (const Case& c : cases) {
    const ShownRow s = show(utf8Row(c.wideAmb ? wide : all, c.row), c.wideAmb);
    EXPECT_EQ(s.text, c.text) << "row " << c.row;
    EXPECT_FALSE(s.drift) << "row " << c.row;
    for (const auto& [col, sgr] : c.colours) EXPECT_EQ(s.sgr[static_cast<size_t>(col)], sgr) << "row " << c.row << " column " << col;
  }
}

TEST(ExportBig5, RoundTripOfTheUtf8Export) {
  TempFolder dir;
  const kob::ArtPicture pic = picture(dir, kFixture);
  kob::Utf8ToBig5 conv;
  std::string big5;
  conv.feed(utf8Rows(pic), big5);
  conv.finish(big5);
  EXPECT_EQ(conv.boxesMadeAscii(), 0);
  EXPECT_EQ(conv.missing(), 0);
  const kob::ArtPicture back = picture(dir, big5, "b.ans");
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(back.screen.readChar(r, c), pic.screen.readChar(r, c)) << r << "," << c;
      // The utf8 text keeps one colour for a wide character: its second half's is lost.
      if (!(r == 6 && c == 6)) {
        EXPECT_EQ(back.screen.readAttr(r, c), pic.screen.readAttr(r, c)) << r << "," << c;
      }
    }

  // Art from other programs: lone box lines, a character Big5 lacks, a wide one and bright
  // background and 256-colour codes.
  kob::Utf8ToBig5 other;
  std::string out;
  other.feed("─x┌y│\n\x1b[1;94m한字\x1b[38;5;9m!", out);
  other.feed("─", out);  // split across chunks: still waiting for a filler at the end
  other.finish(out);
  EXPECT_EQ(other.boxesMadeAscii(), 4);
  EXPECT_EQ(other.missing(), 1);
  const kob::ArtPicture p2 = picture(dir, out, "c.ans");
  EXPECT_EQ(kobtest::cells(p2.screen, 1, 1, 5), "-x+y|");
  EXPECT_EQ(kobtest::cells(p2.screen, 2, 1, 6), "??\xa6r!-");
  EXPECT_EQ(p2.screen.readAttr(2, 3), 0x09);
  EXPECT_EQ(p2.screen.readAttr(2, 5), 0x0C);
}

namespace {

// The rows of a page: each row's elements as (tag, class, text), text unescaped.
struct PageRun {
  char tag;
  std::string cls, text;
};
std::vector<std::vector<PageRun>> pageRows(const std::string& html) {
  std::vector<std::vector<PageRun>> rows;
  const std::string open = "<div class=\"r\">";
  for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at)) {
    at += open.size();
    const size_t end = html.find("</div>", at);
    std::vector<PageRun> row;
    for (size_t p = at; p < end;) {
      PageRun run{html[p + 1], "", ""};
      const size_t gt = html.find('>', p);
      const size_t cls = html.find("class=", p);
      if (cls < gt) {
        run.cls = html.substr(cls + 6, gt - cls - 6);
        run.cls.erase(std::remove(run.cls.begin(), run.cls.end(), '"'), run.cls.end());
      }
      const size_t close = html.find("</", gt);
      std::string t = html.substr(gt + 1, close - gt - 1);
      for (auto [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
        for (size_t q; (q = t.find(from)) != std::string::npos;) t.replace(q, from.size(), to);
      run.text = t;
      row.push_back(run);
      p = html.find('>', close) + 1;
    }
    rows.push_back(row);
  }
  return rows;
}

size_t codePoints(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string rowText(const std::vector<PageRun>& row) {
  std::string s;
  for (const PageRun& r : row) s += r.text;
  return s;
}

// The content of the first element named tag, and the hash the page's policy gives it.
void expectPolicyNames(const std::string& html, const std::string& tag) {
  const size_t a = html.find("<" + tag + ">") + tag.size() + 2;
  const size_t b = html.find("</" + tag + ">", a);
  const std::string want = (tag == "style" ? "style-src 'sha256-" : "script-src 'sha256-") +
                           kob::sha256Base64(std::string_view(html).substr(a, b - a)) + "'";
  EXPECT_NE(html.substr(0, html.find("<title>")).find(want), std::string::npos) << tag;
}

}  // namespace

TEST(ExportHtml, RowsAreTextOfEightyCellsWithBothHalvesOfATwoColourCharacter) {
  TempFolder dir;
  std::string html;
  kob::writeHtml(picture(dir, kFixture), "a <b>", html);
  EXPECT_NE(html.find("<title>a &lt;b&gt;</title>"), std::string::npos);
  EXPECT_EQ(html.find("http:", html.find("</style>")), std::string::npos);  // nothing to fetch
  EXPECT_NE(html.find("default-src 'none'; img-src data:; style-src 'sha256-"), std::string::npos);
  expectPolicyNames(html, "style");
  expectPolicyNames(html, "script");
  const auto rows = pageRows(html);
  ASSERT_EQ(rows.size(), 24u);
  for (size_t r = 0; r < rows.size(); ++r) {
    size_t cells = 0;
    for (const PageRun& run : rows[r]) cells += codePoints(run.text) * (run.tag == 'i' ? 1 : 2);
    EXPECT_EQ(cells, 80u) << "row " << r + 1;
  }
  // The row's text is its characters: box lines as Unicode, each wide character once.
  EXPECT_EQ(rowText(rows[2]).find("  │中文│" + std::string(9, ' ') + "║AB║ "), 0u);
  EXPECT_EQ(rowText(rows[1]).find("┌──┐"), 2u);
  EXPECT_EQ(rowText(rows[5]), "REV 中 end" + std::string(70, ' '));
  // 中文 is one run; the two-colour 中 one element of its own with both halves' colours.
  const auto& r3 = rows[2];
  EXPECT_TRUE(std::any_of(r3.begin(), r3.end(), [](const PageRun& p) { return p.tag == 'b' && p.text == "中文"; }));
  const auto& r6 = rows[5];
  const auto two = std::find_if(r6.begin(), r6.end(), [](const PageRun& p) { return p.text == "中"; });
  ASSERT_NE(two, r6.end());
  const std::string rule = html.substr(html.find(".r ." + two->cls + "{"), 200);
  EXPECT_NE(rule.find("linear-gradient(90deg,#00aa00 50%,#aa0000 50%),linear-gradient(90deg,#0000aa 50%,#aaaaaa 50%)"),
            std::string::npos)
      << rule;
  // Box lines are masks over text that is not painted; blink an animation of the text.
  const auto box = std::find_if(r3.begin(), r3.end(), [](const PageRun& p) { return p.text == "║"; });
  ASSERT_NE(box, r3.end());
  EXPECT_EQ(box->tag, 's');
  EXPECT_NE(html.find("@keyframes k"), std::string::npos);
}

TEST(ExportHtml, ThePlayersFramesRebuildTheTimelinesPictures) {
  TempFolder dir;
  // Records of a position, a colour and a pair, then the picture of the still test.
  std::string art;
  for (int i = 0; i < 60; ++i) {
    char rec[32];
    std::snprintf(rec, sizeof rec, "\x1b[%02d;%02dH\x1b[3%dm\xa4\xa4", 8 + i % 16, 1 + (i * 7) % 78, i % 8);
    art += rec;
  }
  art += kFixture;
  writeFile(dir / "p.ans", art);
  kob::ArtFile f;
  std::string err, page;
  ASSERT_TRUE(kob::openArtFile(dir / "p.ans", f, err));
  kob::applyArtChoice(f, {"", "screen"});  // the records' layout, whatever the last line end says
  ASSERT_TRUE(kob::writeHtmlPlayer(f, 24, 9600, "p", page, err)) << err;
  expectPolicyNames(page, "style");
  expectPolicyNames(page, "script");
  // The frames: [bytes due, then for each changed cell: cells skipped, character, code]; a
  // character over two cells covers the next.
  const size_t at = page.find("const F=[") + 9;
  const std::string data = page.substr(at, page.find("];", at) - at);
  std::vector<std::vector<int64_t>> frames;
  for (size_t p = 0; (p = data.find('[', p)) != std::string::npos;) {
    const size_t e = data.find(']', p);
    std::vector<int64_t> fr;
    std::istringstream in(data.substr(p + 1, e - p - 1));
    for (std::string v; std::getline(in, v, ',');) fr.push_back(std::stoll(v));
    frames.push_back(fr);
    p = e;
  }
  ASSERT_GT(frames.size(), 20u);
  const std::string text = art.substr(0, art.size() - 2);  // without the line end, as played
  EXPECT_EQ(frames.back()[0], static_cast<int64_t>(text.size()));
  for (int64_t t = 0; t <= 1000000; t += 5 * kob::Pacer::FrameMicros) {
    SCOPED_TRACE(t);
    std::vector<uint32_t> cp(24 * 80, ' ');
    for (const auto& fr : frames) {
      if (fr[0] > t * 9600 / 10000000) break;
      int64_t cell = -1;
      for (size_t i = 1; i + 2 < fr.size() + 1; i += 3) {
        cell += fr[i] + 1;
        cp[static_cast<size_t>(cell)] = static_cast<uint32_t>(fr[i + 1]);
        if ((fr[i + 2] & 2) && cell % 80 < 79) cp[static_cast<size_t>(cell + 1)] = 0;  // covered by the pair
      }
    }
    kob::ArtPicture want;
    want.screen = kob::Timeline::frameAt(text, 9600, t);
    std::string still;
    kob::writeHtml(want, "w", still);
    const auto rows = pageRows(still);
    for (int r = 0; r < 24; ++r) {
      std::string got;
      for (int c = 0; c < 80; ++c)
        if (cp[static_cast<size_t>(r * 80 + c)]) kob::appendUtf8(got, cp[static_cast<size_t>(r * 80 + c)]);
      ASSERT_EQ(got, rowText(rows[static_cast<size_t>(r)])) << "row " << r + 1;
    }
  }
}

TEST(ExportHtml, Sha256OfKnownTexts) {
  EXPECT_EQ(kob::sha256Base64(""), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  EXPECT_EQ(kob::sha256Base64("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
  EXPECT_EQ(kob::sha256Base64(std::string(1000, 'a')), "Qe3s5C1j6Nm/UVqbppMuHCDLyfWl0TRkWttdsblzfqM=");
}

// Decodes a PNG into colour numbers.
kob::Raster readPng(const std::string& bytes) {
  kob::Raster r;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return r;
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr);
  r.width = static_cast<int>(img.width);
  r.height = static_cast<int>(img.height);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    const uint32_t v = static_cast<uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    int idx = -1;
    for (int k = 0; k < 16; ++k)
      if (kob::kPcPalette[k] == v) idx = k;
    r.px.push_back(static_cast<uint8_t>(idx));
  }
  return r;
}

TEST(ExportPng, SizeAndChosenPixels) {
  if (!haveFont()) GTEST_SKIP() << "GNU Unifont not installed";
  TempFolder dir;
  kob::Unifont font;
  std::string err;
  ASSERT_TRUE(font.load(kob::Unifont::findInstalled(), err)) << err;
  const kob::ArtPicture pic = picture(dir, kFixture);
  std::string bytes;
  ASSERT_TRUE(kob::writePng(pic, 1, font, bytes, err)) << err;
  const kob::Raster r = readPng(bytes);
  ASSERT_EQ(r.width, 640);
  ASSERT_EQ(r.height, 384);
  // The top line of the single box runs unbroken from ┌ (columns 3-4) to ┐ (9-10), row 2.
  for (int x = 2 * 8 + 7; x <= 8 * 8 + 7; ++x) EXPECT_EQ(r.at(x, 16 + 7), 7) << x;
  // The double box's two lines across ═ (columns 22-23) in cyan.
  for (int x = 21 * 8; x < 23 * 8; ++x) {
    EXPECT_EQ(r.at(x, 16 + 5), 3) << x;
    EXPECT_EQ(r.at(x, 16 + 9), 3) << x;
    EXPECT_EQ(r.at(x, 16 + 7), 0) << x;
  }
  // 中 in bright yellow: its middle stroke at the character's centre.
  EXPECT_EQ(r.at(4 * 8 + 7, 2 * 16 + 8), 14);
  // Reverse cells: black on light grey; the two-colour 中: blue behind its left half, light grey
  // behind the right, and its strokes green on the left, red on the right.
  EXPECT_EQ(r.at(0, 5 * 16), 7);
  EXPECT_EQ(r.at(4 * 8, 5 * 16), 1);
  EXPECT_EQ(r.at(5 * 8 + 7, 5 * 16), 7);
  EXPECT_EQ(r.at(4 * 8 + 7, 5 * 16 + 8), 2);
  EXPECT_EQ(r.at(5 * 8 + 4, 5 * 16 + 8), 4);

  ASSERT_TRUE(kob::writePng(pic, 2, font, bytes = "", err));
  const kob::Raster big = readPng(bytes);
  EXPECT_EQ(big.width, 1280);
  EXPECT_EQ(big.height, 768);
  EXPECT_EQ(big.at(2 * (4 * 8 + 7), 2 * (2 * 16 + 8)), 14);
}

namespace {

// A string as a JSON string, as the cast writes it.
void appendJson(std::string& out, const std::string& s) {
  out.push_back('"');
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
}

// A decoded GIF frame: the whole picture it leaves (transparent pixels showing the picture before)
// and when it begins and ends, in hundredths of a second.
struct ShownGif {
  int from, to;
  std::vector<uint8_t> px;
  int stored = 0;     // pixels the frame stores
  int sameAsAbove = 0;  // of those, pixels not transparent that show what was there already
};

std::vector<ShownGif> decodeGif(const std::filesystem::path& p, int& width, int& height) {
  int e = 0;
  GifFileType* g = DGifOpenFileName(p.c_str(), &e);
  std::vector<ShownGif> frames;
  if (!g || DGifSlurp(g) != GIF_OK) {
    ADD_FAILURE() << "not a GIF";
    return frames;
  }
  width = g->SWidth, height = g->SHeight;
  std::vector<uint8_t> screen(static_cast<size_t>(width * height), 0);
  int t = 0;
  for (int i = 0; i < g->ImageCount; ++i) {
    const SavedImage& im = g->SavedImages[i];
    GraphicsControlBlock gcb;
    DGifSavedExtensionToGCB(g, i, &gcb);
    ShownGif f{t, t + gcb.DelayTime, {}};
    for (int y = 0; y < im.ImageDesc.Height; ++y)
      for (int x = 0; x < im.ImageDesc.Width; ++x) {
        const uint8_t v = im.RasterBits[y * im.ImageDesc.Width + x];
        ++f.stored;
        if (v == gcb.TransparentColor) continue;
        uint8_t& px = screen[static_cast<size_t>((im.ImageDesc.Top + y) * width + im.ImageDesc.Left + x)];
        if (i > 0 && px == v) ++f.sameAsAbove;
        px = v;
      }
    f.px = screen;
    t = f.to;
    frames.push_back(std::move(f));
  }
  DGifCloseFile(g, &e);
  return frames;
}

}  // namespace

TEST(ExportGif, FramesShowTheTimelinesPicturesAndStoreOnlyWhatChanged) {
  if (!haveFont()) GTEST_SKIP() << "GNU Unifont not installed";
  TempFolder dir;
  // 1200 bytes at 2400 bits a second: five seconds, with colours, pairs and box lines.
  std::string art;
  for (int i = 0; i < 15; ++i)
    art += "\x1b[" + std::to_string(i + 1) + ";1H\x1b[3" + std::to_string(i % 8) + "m\xa4\xa4\xf9\xf9" +
           std::string(66, static_cast<char>('a' + i));
  art.resize(1200, 'z');
  writeFile(dir / "m.ans", art);
  kob::ArtFile f;
  std::string err;
  ASSERT_TRUE(kob::openArtFile(dir / "m.ans", f, err));
  kob::Unifont font;
  ASSERT_TRUE(font.load(kob::Unifont::findInstalled(), err));

  for (int fps : {20, 10}) {  // frame times in whole hundredths
    SCOPED_TRACE(fps);
    std::ostringstream gifOut;
    ASSERT_TRUE(kob::writeGif(f, 24, 2400, font, gifOut, err, kob::GifOptions{fps, 50'000'000, {}})) << err;
    writeFile(dir / "m.gif", gifOut.str());
    int w = 0, h = 0;
    const auto frames = decodeGif(dir / "m.gif", w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 384);
    ASSERT_GE(frames.size(), 4u * fps);  // less when only codes came
    EXPECT_LE(frames.size(), 5u * fps + 2);
    EXPECT_EQ(frames.back().to - frames.back().from, 200);  // the end held two seconds
    EXPECT_NEAR(frames.back().from, 500, 1);
    kob::Raster want;
    for (size_t i = 0; i < frames.size(); ++i) {
      // Each frame is the timeline's picture at the time it begins.
      kob::rasterize(kob::Timeline::frameAt(art, 2400, frames[i].from * 10'000LL), 24, font, want);
      ASSERT_TRUE(frames[i].px == want.px) << "frame " << i << " of " << frames.size() << " at " << frames[i].from;
      if (i > 0) {
        // Pixels that stay are transparent, but where their own colour continues a run.
        EXPECT_LE(frames[i].sameAsAbove * 4, frames[i].stored) << "frame " << i;
        EXPECT_LT(frames[i].stored, 640 * 48) << "frame " << i << " stores only what changed";
      }
    }
  }
}

TEST(ExportGif, BlinkingTextBlinksWhileHeldAndEndsShown) {
  if (!haveFont()) GTEST_SKIP() << "GNU Unifont not installed";
  TempFolder dir;
  kob::Unifont font;
  std::string err;
  ASSERT_TRUE(font.load(kob::Unifont::findInstalled(), err));
  writeFile(dir / "b.ans", "\x1b[5;31mBLINK");
  kob::ArtFile bf;
  ASSERT_TRUE(kob::openArtFile(dir / "b.ans", bf, err));
  std::ostringstream blinkOut;
  ASSERT_TRUE(kob::writeGif(bf, 24, 2400, font, blinkOut, err)) << err;
  writeFile(dir / "b.gif", blinkOut.str());
  int w = 0, h = 0;
  const auto frames = decodeGif(dir / "b.gif", w, h);
  ASSERT_GE(frames.size(), 4u);
  auto redPixels = [&](const ShownGif& g) { return std::count(g.px.begin(), g.px.end(), 4); };
  EXPECT_EQ(redPixels(frames[0]), 0);  // the start, before the text came
  EXPECT_GT(redPixels(frames[1]), 0);
  bool hidden = false;
  for (size_t i = 2; i + 1 < frames.size(); ++i) hidden = hidden || redPixels(frames[i]) == 0;
  EXPECT_TRUE(hidden);
  EXPECT_EQ(redPixels(frames.back()), redPixels(frames[1]));  // the last frame shows it
  EXPECT_GE(frames.back().to - frames[1].from, 200);
}

TEST(ExportGif, ALargeFileIsToldWithItsExpectedSize) {
  if (!haveFont()) GTEST_SKIP() << "GNU Unifont not installed";
  TempFolder dir;
  kob::Unifont font;
  std::string err;
  ASSERT_TRUE(font.load(kob::Unifont::findInstalled(), err));
  std::string art;
  for (int i = 0; i < 200; ++i) art += "\x1b[" + std::to_string(i % 24 + 1) + ";1H\x1b[3" + std::to_string(i % 8) + "m" + std::string(70, static_cast<char>('A' + i % 26));
  writeFile(dir / "l.ans", art);
  kob::ArtFile f;
  ASSERT_TRUE(kob::openArtFile(dir / "l.ans", f, err));
  int calls = 0;
  uint64_t expected = 0;
  std::ostringstream out;
  kob::GifOptions opt;
  opt.warnBytes = 20'000;
  opt.warn = [&](uint64_t written, uint64_t exp) {
    ++calls;
    EXPECT_GT(written, 20'000u);
    expected = exp;
  };
  ASSERT_TRUE(kob::writeGif(f, 24, 9600, font, out, err, opt)) << err;
  EXPECT_EQ(calls, 1);
  EXPECT_GT(static_cast<double>(expected), 0.5 * static_cast<double>(out.str().size()));
  EXPECT_LT(static_cast<double>(expected), 2.0 * static_cast<double>(out.str().size()));
}

TEST(ExportCast, EachEventIsTheTimelinesFrameAtItsTime) {
  TempFolder dir;
  std::string art;
  for (int i = 0; i < 80; ++i)
    art += "\x1b[" + std::to_string(1 + i % 24) + ";" + std::to_string(1 + (i * 11) % 78) + "H\x1b[3" +
           std::to_string(i % 8) + "m" + (i % 2 ? "\xa4\xa4" : "y");
  writeFile(dir / "c.ans", art);
  kob::ArtFile f;
  std::string err;
  ASSERT_TRUE(kob::openArtFile(dir / "c.ans", f, err));
  std::ostringstream cast;
  ASSERT_TRUE(kob::writeCast(f, 4800, cast, err)) << err;
  std::istringstream lines(cast.str());
  std::string line;
  std::getline(lines, line);
  // The renderer, shown the timeline's frame at each event's time, writes what the event holds.
  kob::TermRenderer renderer;
  int events = 0;
  while (std::getline(lines, line)) {
    const size_t comma = line.find(',');
    const int64_t us = std::llround(std::stod(line.substr(1, comma - 1)) * 1e6);
    std::string text, want;
    renderer.render(kob::Timeline::frameAt(art, 4800, us), text);
    appendJson(want, text);
    EXPECT_EQ(line.substr(line.find("\"o\", ") + 5), want + "]") << "event at " << us;
    ++events;
  }
  EXPECT_GT(events, 20);
}

TEST(ExportCast, TimedOutputWithThePcPaletteAsItsTheme) {
  TempFolder dir;
  std::string art(1200, 'z');
  writeFile(dir / "m.ans", art);
  kob::ArtFile f;
  std::string err;
  ASSERT_TRUE(kob::openArtFile(dir / "m.ans", f, err));
  std::ostringstream cast;
  ASSERT_TRUE(kob::writeCast(f, 2400, cast, err)) << err;
  std::istringstream lines(cast.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("{\"version\": 2, \"width\": 80, \"height\": 25", 0), 0u);
  // Blue is the PC's dark blue, terminal colour 4; bright red is colour 9.
  EXPECT_NE(line.find("\"theme\": {\"fg\": \"#aaaaaa\", \"bg\": \"#000000\", \"palette\": "
                      "\"#000000:#aa0000:#00aa00:#aa5500:#0000aa:#aa00aa:#00aaaa:#aaaaaa:"
                      "#555555:#ff5555:#55ff55:#ffff55:#5555ff:#ff55ff:#55ffff:#ffffff\"}}"),
            std::string::npos)
      << line;
  double last = -1;
  int events = 0;
  while (std::getline(lines, line)) {
    const double t = std::stod(line.substr(1));
    EXPECT_GT(t, last);
    last = t;
    ++events;
  }
  EXPECT_NEAR(last, 5.0, 0.001);
  EXPECT_GT(events, 100);
}

TEST(ExportCommand, BadInputsFailWithoutLeavingFiles) {
  TempFolder dir;
  writeFile(dir / "a.ans", kFixture);
  mkdir((dir / "folder").c_str(), 0755);
  mkfifo((dir / "fifo").c_str(), 0644);
  writeFile(dir / "locked.ans", "x");
  chmod((dir / "locked.ans").c_str(), 0);
  const bool root = geteuid() == 0;
  const std::string a = (dir / "a.ans").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string named;  // the file the message names
  };
  const Case cases[] = {
      {"missing file", {"--to=utf8", (dir / "none.ans").string()}, 1, "none.ans"},
      {"folder", {"--to=utf8", (dir / "folder").string()}, 1, "folder"},
      {"FIFO", {"--to=utf8", (dir / "fifo").string()}, 1, "fifo"},
      {"device", {"--to=utf8", "-o", (dir / "x").string(), "/dev/null"}, 1, "/dev/null"},
      {"unknown format", {"--to=bmp", a}, 2, "bmp"},
      {"no format", {a}, 2, "--to"},
      {"infinite speed for an animation", {"--to=gif", "--baud=0", a}, 2, "--baud"},
      {"speed that is no step", {"--to=cast", "--baud=300", a}, 2, "300"},
      {"no frame rate", {"--to=gif", "--fps=0", a}, 2, "--fps"},
      {"frame rate for a still", {"--to=png", "--fps=10", a}, 2, "--fps"},
      {"output folder missing", {"--to=png", "-o", (dir / "no/x.png").string(), a}, 1, "x.png"},
      {"output is a folder", {"--to=utf8", "-o", (dir / "folder").string(), a}, 1, "folder"},
      {"output would replace the input", {"--to=big5", a}, 1, "a.ans"},
      {"a value missing at the end", {a, "--to"}, 2, "--to"},
      {"a speed that is no step, spaced", {"--to=cast", "--baud", "300", a}, 2, "300"},
  };
  for (const Case& c : cases) {
    const CmdResult r = exportCmd(c.args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 2 ? 2 : 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.what << ": " << r.err;
  }
  if (!root) {
    const CmdResult r = exportCmd({"--to=utf8", (dir / "locked.ans").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("locked.ans"), std::string::npos);
  }
  // Nothing but what was there: no output, no temporary file.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.ans", "fifo", "folder", "locked.ans"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));

  // A good run: next to the input, named after it; --info reads the SAUCE record.
  EXPECT_EQ(exportCmd({"--to=utf8", a}).status, 0);
  EXPECT_EQ(readFile(dir / "a.utf8").substr(0, 11), "\x1b[0;37;40m ");
  // Values also as the next argument, -o also joined to its value.
  EXPECT_EQ(exportCmd({"--to", "utf8", "--ambiwidth", "single", "-o", (dir / "b.utf8").string(), a}).status, 0);
  EXPECT_EQ(exportCmd({"--to", "utf8", "-o" + (dir / "c.utf8").string(), a}).status, 0);
  EXPECT_EQ(readFile(dir / "b.utf8"), readFile(dir / "a.utf8"));
  EXPECT_EQ(readFile(dir / "c.utf8"), readFile(dir / "a.utf8"));
  writeFile(dir / "s.ans", "x\x1a" + sauce("Night \xa4\xa4", "Me", "Crew"));
  const CmdResult info = exportCmd({"--info", (dir / "s.ans").string()});
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("\nTitle: Night 中\nAuthor: Me\nGroup: Crew\n"), std::string::npos) << info.out;
  chmod((dir / "locked.ans").c_str(), 0644);
}

}  // namespace
