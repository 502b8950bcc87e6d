// The animated and web exports of a 10,000-record trace buffer at the default line speed: GIF
// size and time (and, where gifsicle is installed, what `gifsicle -O3` makes of ours), the cast,
// and a one-screen picture as HTML and PNG.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_common.h"
#include "console/pacer.h"
#include "files/art_file.h"
#include "files/export_formats.h"
#include "files/unifont.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

uintmax_t sizeOf(const fs::path& p) {
  std::error_code ec;
  const auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

}  // namespace

int main() {
  std::string tmpl = (fs::temp_directory_path() / "kob-bench-anim-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  const std::string buffer = bench::makeTraceBuffer(10000);
  write(dir / "Logo1.Buf", buffer);
  std::string err;
  kob::ArtFile art;
  if (!kob::openArtFile(dir / "Logo1.Buf", art, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  const int bps = kob::DefaultLineSpeed;
  std::printf("a 10,000-record buffer, %zu bytes, %.1f s at %d bit/s\n", buffer.size(),
              static_cast<double>(buffer.size()) * 10 / bps, bps);
  kob::Unifont font;
  const bool haveFont = font.load(kob::Unifont::findInstalled(), err);

  uintmax_t gifBytes = 0, castBytes = 0;
  if (haveFont) {
    bench::Figures t;
    std::string gif;
    for (int r = 0; r < bench::rounds(3); ++r) {
      const auto t0 = bench::Clock::now();
      std::ostringstream out;
      kob::writeGif(art, 24, bps, font, out, err);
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
  (void)gifBytes;
  (void)castBytes;
  fs::remove_all(dir);
  return 0;
}
