// The BBS movie of a 10,000-record trace buffer at the default line speed, at three frame
// lengths: the export's time, the movie's size and frames; and the article of its picture.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_common.h"
#include "bench_trace_art.h"
#include "console/pacer.h"
#include "files/art_file.h"
#include "files/bbs_article.h"
#include "files/bbs_movie.h"

// The trace art is opened once and shared by both measurements: the movie is sampled from it anew
// in each round, while the article is written from a single picture drawn beforehand.
int main() {
  namespace fs = std::filesystem;
  bench::TraceArt opened;
  if (!bench::openTraceArt("kob-bench-bbs", opened)) return 1;
  const fs::path& dir = opened.dir;
  const kob::ArtFile& art = opened.art;
  std::string err;
  const int bps = kob::DefaultLineSpeed;
  for (int64_t frame : {100'000, 200'000, 1'000'000}) {
    bench::Figures t;
    size_t bytes = 0;
    int frames = 0;
    for (int r = 0; r < bench::rounds(5); ++r) {
      const auto t0 = bench::Clock::now();
      std::ostringstream out;
      // A new stream and writer each round, so the bytes and frames printed below describe one
      // movie, the last, and not a sum over rounds.
      kob::BbsMovieWriter writer(out, kob::LineEnd::CrLf, kob::MovieEnd::End);
      kob::sampleBbsMovie(art, bps, frame, writer, err);
      t.add(bench::secondsSince(t0));
      bytes = out.str().size();
      frames = writer.frames();
    }
    std::printf("movie, frames of %s s: %d frames, %zu bytes (%.0f bytes a frame)\n", kob::bbsSeconds(frame).c_str(),
                frames, bytes, static_cast<double>(bytes) / frames);
    bench::printFigures("export time", t, "s", "%.3f");
    bench::printGoal("under a second", t.median(), t.median() < 1.0, "%.3f");
  }
  kob::ArtPicture pic;
  // Drawn once, outside the clock, so the article time leaves out the drawing.
  kob::drawArt(art, pic, err);
  bench::Figures t;
  std::string out;
  // KOB_BENCH_ROUNDS, when above zero, replaces this 200 as well as the 5 above.
  for (int r = 0; r < bench::rounds(200); ++r) {
    out.clear();
    const auto t0 = bench::Clock::now();
    kob::writeBbsArticle(pic.screen, 1, pic.rows, kob::LineEnd::CrLf, out);
    // Seconds to microseconds: 0.00005 s is recorded as 50.
    t.add(bench::secondsSince(t0) * 1e6);
  }
  std::printf("article of its picture: %zu bytes\n", out.size());
  bench::printFigures("article time", t, "us", "%.1f");
  fs::remove_all(dir);
  return 0;
}
