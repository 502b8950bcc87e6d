// Export times: a 64 MiB buffer to utf8, html, png and big5 (from UTF-8 art of the same size),
// and a 64 KiB buffer to gif and cast at the default line speed. Files in a temporary folder,
// read and written as the command does. Then `kobaltine export --to=png` of a 10,000-line
// article (a canvas) and of the 64 MiB buffer, each in a process of its own, with its peak memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "console/pacer.h"
#include "files/art_file.h"
#include "app/export_command.h"
#include "files/export_formats.h"
#include "files/html_page.h"
#include "files/unifont.h"

namespace {

void write(const std::filesystem::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

// The command run in a child: its time and the child's peak resident memory.
void timedCommand(const char* what, std::vector<std::string> args) {
  const auto t0 = bench::Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    _exit(kob::runExportCommand(static_cast<int>(argv.size()), argv.data()));
  }
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  const double s = bench::secondsSince(t0);
  std::printf("%-30s %6.2f s  peak %6.1f MiB%s\n", what, s, static_cast<double>(ru.ru_maxrss) / 1024,
              WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  (failed)");
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "kob-bench-export-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  const size_t big = 64u << 20, small = 64u << 10;
  write(dir / "big.ans", bench::makeArt(big));
  write(dir / "small.ans", bench::makeArt(small));

  kob::Unifont font;
  std::string err;
  const auto tf = bench::Clock::now();
  const bool haveFont = font.load(kob::Unifont::findInstalled(), err);
  if (haveFont) std::printf("reading GNU Unifont     %6.2f s  (once for png and gif)\n", bench::secondsSince(tf));
  kob::ArtFile bigArt, smallArt;
  if (!kob::openArtFile(dir / "big.ans", bigArt, err) || !kob::openArtFile(dir / "small.ans", smallArt, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }

  auto still = [&](const char* name, auto&& writeOut) {
    const auto t0 = bench::Clock::now();
    kob::ArtPicture pic;
    kob::drawArt(bigArt, pic, err);
    std::string out;
    writeOut(pic, out);
    const double s = bench::secondsSince(t0);
    std::printf("export 64 MiB to %-5s %6.2f s  %6.1f MiB/s  (%zu bytes out)\n", name, s, 64 / s, out.size());
    return out;
  };
  const std::string utf8 = still("utf8", [](const kob::ArtPicture& p, std::string& o) { kob::writeUtf8(p, false, o); });
  still("html", [](const kob::ArtPicture& p, std::string& o) { kob::writeHtml(p, "bench", o); });
  if (haveFont) {
    still("png", [&](const kob::ArtPicture& p, std::string& o) { kob::writePng(p, 1, font, o, err); });
  } else {
    std::printf("export to png: skipped, %s\n", err.c_str());
  }

  // big5: UTF-8 art of 64 MiB, the utf8 picture over and over.
  {
    std::string u;
    u.reserve(big + utf8.size());
    while (u.size() < big) u += utf8;
    u.resize(big);
    const auto t0 = bench::Clock::now();
    kob::Utf8ToBig5 conv;
    std::string out;
    size_t total = 0;
    for (size_t at = 0; at < u.size(); at += 64 * 1024) {
      out.clear();
      conv.feed(std::string_view(u).substr(at, 64 * 1024), out);
      total += out.size();
    }
    conv.finish(out);
    const double s = bench::secondsSince(t0);
    std::printf("export 64 MiB to big5  %6.2f s  %6.1f MiB/s  (%zu bytes out)\n", s, 64 / s, total);
  }

  const int bps = kob::DefaultLineSpeed;
  const double playSeconds = static_cast<double>(small) * 10 / bps;
  if (haveFont) {
    const auto t0 = bench::Clock::now();
    std::ostringstream out;
    kob::writeGif(smallArt, 24, bps, font, out, err);
    const double s = bench::secondsSince(t0);
    std::printf("export 64 KiB to gif   %6.2f s  (%.1f s of playback at %d bit/s, %zu bytes out)\n", s, playSeconds,
                bps, out.str().size());
  }
  {
    const auto t0 = bench::Clock::now();
    std::ostringstream out;
    kob::writeCast(smallArt, bps, out, err);
    const double s = bench::secondsSince(t0);
    std::printf("export 64 KiB to cast  %6.2f s  (%.1f s of playback at %d bit/s, %zu bytes out)\n", s, playSeconds,
                bps, out.str().size());
  }
  if (haveFont) {
    std::string article;
    for (int i = 1; i <= 10000; ++i)
      article += "\x1b[1;3" + std::to_string(i % 8) + "m\xb2\xc4" + std::to_string(i) + " \xa4\xe5\xa6\x72\x1b[m\r\n";
    write(dir / "article.ans", article);
    timedCommand("--to=png 10,000-line article", {"export", "--to=png", "-f", (dir / "article.ans").string()});
    timedCommand("--to=png 64 MiB buffer", {"export", "--to=png", "-f", (dir / "big.ans").string()});
  }
  fs::remove_all(dir);
  return 0;
}
