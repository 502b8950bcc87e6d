// The console-channel interpreter on generated ANSI art and on escape sequences alone, fed in
// 4 KiB chunks, side by side in each round with libvterm's 80x25 screen layer on the same
// chunks and with a reader taking the same file from a pipe 4 KiB at a time and summing every
// byte. Each ratio is taken within a round; the figures given are the medians of the rounds.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#if defined(KOB_HAVE_VTERM)
#include <vterm.h>
#endif

#include "bench_common.h"
#include "console/ansi_console.h"
#include "console/text_screen.h"

extern char** environ;

namespace {

constexpr size_t Chunk = 4096;
unsigned gSink = 0;  // keeps the work from being optimised away

double oursMBs(const std::string& stream) {
  kob::TextScreen screen;
  kob::AnsiConsole con(screen);
  con.open();
  const std::string_view all(stream);
  const auto t0 = bench::Clock::now();
  for (size_t at = 0; at < all.size(); at += Chunk) con.write(all.substr(at, Chunk));
  const double s = bench::secondsSince(t0);
  con.close();
  for (int i = 0; i < kob::TextScreen::Bytes; ++i) gSink += screen.screenByte(i);
  return static_cast<double>(stream.size()) / 1e6 / s;
}

#if defined(KOB_HAVE_VTERM)
double vtermMBs(const std::string& stream) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);  // Big5 is no UTF-8: one byte, one character, as the editor reads it
  VTermScreen* vs = vterm_obtain_screen(vt);
  vterm_screen_reset(vs, 1);
  const auto t0 = bench::Clock::now();
  for (size_t at = 0; at < stream.size(); at += Chunk)
    vterm_input_write(vt, stream.data() + at, std::min(Chunk, stream.size() - at));
  const double s = bench::secondsSince(t0);
  VTermScreenCell cell;
  vterm_screen_get_cell(vs, VTermPos{12, 40}, &cell);
  gSink += cell.chars[0];
  vterm_free(vt);
  return static_cast<double>(stream.size()) / 1e6 / s;
}
#endif

// cat writes the file into a pipe; this process reads it 4 KiB at a time and sums every byte.
double pipeMBs(const std::filesystem::path& file, size_t size) {
  int fds[2];
  if (pipe(fds) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::string path = file.string();
  char cat[] = "cat";
  char* argv[] = {cat, path.data(), nullptr};
  const auto t0 = bench::Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "cat", &fa, nullptr, argv, environ) != 0) {
    std::perror("posix_spawnp cat");
    std::exit(1);
  }
  close(fds[1]);
  static char buf[Chunk];
  size_t got = 0;
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    // Every byte read is touched, as an interpreter must: the sum of the bytes.
    unsigned sum = 0;
    for (ssize_t i = 0; i < n; ++i) sum += static_cast<unsigned char>(buf[i]);
    gSink += sum;
  }
  const double s = bench::secondsSince(t0);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&fa);
  if (got != size) {
    std::fprintf(stderr, "pipe gave %zu of %zu bytes\n", got, size);
    std::exit(1);
  }
  return static_cast<double>(size) / 1e6 / s;
}

}  // namespace

int main(int argc, char** argv) {
  // --profile=art or --profile=escapes: the interpreter alone on one stream, once, for a
  // profiler (perf record, valgrind --tool=callgrind); 4 MiB unless KOB_PROFILE_MIB says more.
  if (argc > 1 && std::string_view(argv[1]).substr(0, 10) == "--profile=") {
    const char* mib = std::getenv("KOB_PROFILE_MIB");
    const size_t bytes = size_t{mib ? static_cast<size_t>(std::atoi(mib)) : 4} << 20;
    const bool art = std::string_view(argv[1]).substr(10) == "art";
    std::printf("%.1f MB/s\n", oursMBs(art ? bench::makeArt(bytes) : bench::makeEscapesOnly(bytes)));
    return 0;
  }
  const std::string art = bench::makeArt(size_t{64} << 20);
  const std::string escapes = bench::makeEscapesOnly(size_t{16} << 20);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("kobbench-art-" + std::to_string(getpid()));
  std::ofstream(file, std::ios::binary).write(art.data(), static_cast<std::streamsize>(art.size()));
  const int n = bench::rounds(5);

  bench::Figures ours, pipeR, oursEsc, vsPipe;
#if defined(KOB_HAVE_VTERM)
  bench::Figures peer, peerEsc, vsPeer, vsPeerEsc;
#endif
  // Each ratio's two figures are taken one right after the other, so that the machine's speed,
  // which moves on a shared machine, is much the same for both.
  for (int r = 0; r < n; ++r) {
    const double o = oursMBs(art);
    const double p = pipeMBs(file, art.size());
    ours.add(o);
    pipeR.add(p);
    vsPipe.add(o / p);
#if defined(KOB_HAVE_VTERM)
    const double v = vtermMBs(art);
    peer.add(v);
    vsPeer.add(o / v);
#endif
    const double oe = oursMBs(escapes);
    oursEsc.add(oe);
#if defined(KOB_HAVE_VTERM)
    const double ve = vtermMBs(escapes);
    peerEsc.add(ve);
    vsPeerEsc.add(oe / ve);
#endif
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);

  std::printf("interpreter, %zu MiB of ANSI art in 4 KiB chunks, %d rounds (min / median / max)\n",
              art.size() >> 20, n);
  bench::printFigures("kobaltine", ours, "MB/s");
#if defined(KOB_HAVE_VTERM)
  bench::printFigures("libvterm (peer)", peer, "MB/s");
#endif
  bench::printFigures("4 KiB pipe reader (peer)", pipeR, "MB/s");
#if defined(KOB_HAVE_VTERM)
  bench::printFigures("kobaltine / libvterm", vsPeer, "x", "%.2f");
  bench::printGoal(">= 10 x libvterm:", vsPeer.median(), vsPeer.median() >= 10);
#else
  std::printf("  libvterm not built in (make bench installs libvterm-dev)\n");
#endif
  bench::printFigures("kobaltine / pipe reader", vsPipe, "x", "%.2f");
  bench::printGoal(">= 0.8 x pipe reader:", vsPipe.median(), vsPipe.median() >= 0.8);

  std::printf("interpreter, %zu MiB of escape sequences alone\n", escapes.size() >> 20);
  bench::printFigures("kobaltine", oursEsc, "MB/s");
#if defined(KOB_HAVE_VTERM)
  bench::printFigures("libvterm (peer)", peerEsc, "MB/s");
  bench::printFigures("kobaltine / libvterm", vsPeerEsc, "x", "%.2f");
  bench::printGoal(">= 4 x libvterm:", vsPeerEsc.median(), vsPeerEsc.median() >= 4);
#endif
  std::fprintf(stderr, "(checksum %u)\n", gSink);
  return 0;
}
