// The animated and web exports of a 10,000-record trace buffer at the default line speed: GIF
// size and time (and, where gifsicle is installed, what `gifsicle -O3` makes of ours), the cast,
// the player page against both, and the buffer's final screen as an HTML page and a PNG.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_common.h"
#include "bench_trace_art.h"
#include "console/pacer.h"
#include "files/art_file.h"
#include "files/export_formats.h"
#include "files/html_page.h"
#include "files/unifont.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the GIF, Big5 and escape bytes exactly as built. The temporary stream closes
// at the end of the statement, so the file is complete before gifsicle or openArtFile reads it.
void write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Takes the error_code overload so that a file that cannot be measured gives 0 instead of an
// exception.
uintmax_t sizeOf(const fs::path& p) {
  std::error_code ec;
  const auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

}  // namespace

// The blocks run in a fixed order: the GIF and cast sizes come first because the player page is
// measured against them. A missed goal is only printed; the exit status stays 0.
int main() {
  bench::TraceArt opened;
  if (!bench::openTraceArt("kob-bench-anim", opened)) return 1;
  const fs::path& dir = opened.dir;
  const kob::ArtFile& art = opened.art;
  std::string err;
  const int bps = kob::DefaultLineSpeed;
  kob::Unifont font;
  const bool haveFont = font.load(kob::Unifont::findInstalled(), err);

  // gifBytes stays 0 when no font loads, and the player block reads that as having no GIF to
  // compare with.
  uintmax_t gifBytes = 0, castBytes = 0;
  if (haveFont) {
    bench::Figures t;
    std::string gif;
    for (int r = 0; r < bench::rounds(3); ++r) {
      const auto t0 = bench::Clock::now();
      std::ostringstream out;
      kob::writeGif(art, 24, bps, font, out, err);
      // The clock stops before the stream's text is copied out, so only writeGif and the stream it
      // fills are timed.
      t.add(bench::secondsSince(t0));
      gif = out.str();
    }
    gifBytes = gif.size();
    write(dir / "ours.gif", gif);
    std::printf("gif: %zu bytes\n", gif.size());
    bench::printFigures("gif time", t, "s", "%.3f");
    bench::printGoal("gif in under a second", t.median(), t.median() < 1.0, "%.3f");
    if (std::system("command -v gifsicle >/dev/null 2>&1") == 0) {
      const std::string cmd = "gifsicle -O3 '" + (dir / "ours.gif").string() + "' -o '" + (dir / "peer.gif").string() + "'";
      if (std::system(cmd.c_str()) == 0) {
        // Ours over the peer's: 1,150,000 bytes against 1,000,000 gives 1.15, which meets the 1.2
        // goal.
        const double ratio = static_cast<double>(gifBytes) / static_cast<double>(sizeOf(dir / "peer.gif"));
        std::printf("gifsicle -O3 of ours: %ju bytes\n", sizeOf(dir / "peer.gif"));
        bench::printGoal("gif within 1.2x of gifsicle", ratio, ratio <= 1.2);
      }
    } else {
      std::printf("gifsicle not installed: no peer figure\n");
    }
  }
  {
    std::ostringstream out;
    kob::writeCast(art, bps, out, err);
    castBytes = out.str().size();
    std::printf("cast: %ju bytes\n", castBytes);
  }
  {
    const auto t0 = bench::Clock::now();
    std::string page;
    kob::writeHtmlPlayer(art, 24, bps, "bench", page, err);
    const double s = bench::secondsSince(t0);
    std::printf("player page: %zu bytes in %.3f s\n", page.size(), s);
    // Kept for the frame-time measure in a browser (make bench).
    if (const char* keep = std::getenv("KOB_PLAYER_PAGE")) write(keep, page);
    // Guards the division below. A page of 50,000 bytes beside a GIF of 600,000 gives 0.083,
    // within the goal of 0.1.
    if (gifBytes) {
      const double r = static_cast<double>(page.size()) / static_cast<double>(gifBytes);
      bench::printGoal("page at most 1/10 of the gif", r, r <= 0.1, "%.3f");
    }
    const double rc = static_cast<double>(page.size()) / static_cast<double>(castBytes);
    bench::printGoal("page at most 2x the cast", rc, rc <= 2.0, "%.3f");
  }
  // One screen: the final picture of the buffer.
  {
    // This picture serves the HTML figure here and the PNG rounds at the end of the block.
    kob::ArtPicture pic;
    kob::drawArt(art, pic, err);
    std::string html;
    kob::writeHtml(pic, "bench", html);
    std::printf("one-screen html of the buffer's last screen (nearly every cell its own look): %zu bytes\n", html.size());
    // A drawn screen: boxes of single and double lines in colours, with Chinese titles and text.
    std::string drawn;
    for (int b = 0; b < 12; ++b) {
      // Four boxes across and three down: box 5 starts at row 9, column 21. A box is 7 rows high
      // and 20 columns wide (ten two-column characters), so the last one ends at row 23, column
      // 80, inside an 80x25 screen.
      const int top = 1 + (b / 4) * 8, left = 1 + (b % 4) * 20;
      const char* h = b % 2 ? "\xf9\xf9" : "\xa2\x77";
      const char* v = b % 2 ? "\xf9\xf8" : "\xa2\x78";
      // The leading 0 clears the previous box's bold. The colour digit runs from 1 to 7, never
      // black: box 8 gets "0;1;32".
      drawn += "\x1b[" + std::to_string(top) + ";" + std::to_string(left) + "H\x1b[0;" + (b % 3 ? "1;" : "") + "3" +
               std::to_string(1 + b % 7) + "m" + (b % 2 ? "\xf9\xdd" : "\xa2\x7a");
      for (int i = 0; i < 8; ++i) drawn += h;
      drawn += b % 2 ? "\xf9\xdf" : "\xa2\x7b";
      for (int r = 1; r < 6; ++r) {
        // Each row is placed by its own cursor position, so boxes side by side need no line ends
        // between them.
        drawn += "\x1b[" + std::to_string(top + r) + ";" + std::to_string(left) + "H" + v + "\x1b[0;37m";
        drawn += r == 1 ? "\xa4\xa4\xa4\xe5\xbc\xd0\xc3\x44 " + std::to_string(b) + "     " : r == 3 ? " text, words  " : std::string(16, ' ');
        // The text inside was set to plain white, so the box's colour must be given again before
        // the right-hand side is drawn.
        drawn += "\x1b[0;" + std::string(b % 3 ? "1;" : "") + "3" + std::to_string(1 + b % 7) + "m" + v;
      }
      drawn += "\x1b[" + std::to_string(top + 6) + ";" + std::to_string(left) + "H" + (b % 2 ? "\xf9\xe3" : "\xa2\x7c");
      for (int i = 0; i < 8; ++i) drawn += h;
      drawn += b % 2 ? "\xf9\xe5" : "\xa2\x7d";
    }
    write(dir / "drawn.ans", drawn);
    kob::ArtFile drawnArt;
    kob::ArtPicture drawnPic;
    if (kob::openArtFile(dir / "drawn.ans", drawnArt, err) && kob::drawArt(drawnArt, drawnPic, err)) {
      std::string page;
      kob::writeHtml(drawnPic, "bench", page);
      std::printf("one-screen html of a drawn screen (12 boxes with titles): %zu bytes\n", page.size());
      // The limit works out at 40,857.6 bytes, so a page of 40,857 bytes passes and one of 40,858
      // does not. The figure shown is in units of 1,024 bytes.
      bench::printGoal("one screen at most 1.5 x 26.6 KB", static_cast<double>(page.size()) / 1024,
                       page.size() <= 1.5 * 26.6 * 1024, "%.1f");
    }
    if (haveFont) {
      bench::Figures t;
      for (int r = 0; r < bench::rounds(5); ++r) {
        const auto t0 = bench::Clock::now();
        // A fresh font each round puts the load inside the timed part; the font loaded at the
        // start would hide that cost.
        kob::Unifont f;
        f.load(kob::Unifont::findInstalled(), err);
        std::string png;
        kob::writePng(pic, 1, f, png, err);
        t.add(bench::secondsSince(t0) * 1000);
      }
      bench::printFigures("one-screen png, font read included", t, "ms");
      // The load alone, timed the same way, so that its share of the PNG figure above can be told
      // apart.
      bench::Figures load;
      for (int r = 0; r < bench::rounds(5); ++r) {
        const auto t0 = bench::Clock::now();
        kob::Unifont f;
        f.load(kob::Unifont::findInstalled(), err);
        load.add(bench::secondsSince(t0) * 1000);
      }
      bench::printFigures("reading the font (its index)", load, "ms");
    }
  }
  // Takes ours.gif, peer.gif and drawn.ans with it; dir refers into opened, which must still be
  // alive here.
  fs::remove_all(dir);
  return 0;
}
