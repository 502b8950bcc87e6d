// Paced playback in the real binary: the editor runs in a pseudo-terminal of this program's own,
// Alt-P plays a 9,600-byte buffer at 9600, 38400 and 115200 bits per second, and the figures are
// printed: the time from the digit to the final picture against the nominal 10·S/B, the frames
// (bursts of terminal output more than 4 ms apart), the terminal bytes per frame and the
// editor's CPU time as a share of the wall time. Then the unlimited speed on a 6 MB buffer.
// Usage: bench_playback [path/to/kobaltine]   (default: the kobaltine beside this program)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "bench_common.h"

namespace {

int64_t nowUs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The CPU time a process has used, in microseconds (the scheduler's nanosecond figure where the
// kernel gives it, else user and system ticks).
int64_t cpuUs(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  if (sched >> ns) return ns / 1000;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), {});
  const size_t close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::string_view rest(all);
  rest.remove_prefix(close + 2);
  long long utime = 0, stime = 0;
  int field = 3;
  size_t pos = 0;
  while (field <= 15 && pos < rest.size()) {
    const size_t next = rest.find(' ', pos);
    const std::string item(rest.substr(pos, next - pos));
    if (field == 14) utime = std::atoll(item.c_str());
    if (field == 15) stime = std::atoll(item.c_str());
    pos = next == std::string_view::npos ? rest.size() : next + 1;
    ++field;
  }
  return (utime + stime) * 1000000 / ::sysconf(_SC_CLK_TCK);
}

// ANSI art of exactly `bytes` bytes without line ends: text runs (ASCII and Big5), colour codes
// and positions. No '~' anywhere but in the last byte, which marks the final picture.
std::string makeArt(size_t bytes) {
  bench::Rng rng{0x2545F4914F6CDD1Dull};
  std::string out;
  while (out.size() < bytes) {
    const int kind = rng.below(100);
    if (kind < 60) {
      const int len = 1 + rng.below(30);
      for (int i = 0; i < len; ++i) {
        if (rng.below(3) == 0) {
          out.push_back(static_cast<char>(0xA4 + rng.below(0xC6 - 0xA4)));
          out.push_back(static_cast<char>(0xA1 + rng.below(0x5E)));
        } else {
          out.push_back(static_cast<char>(' ' + rng.below(94)));  // '~' (0x7E) never
        }
      }
    } else if (kind < 85) {
      out += "\x1b[" + std::to_string(30 + rng.below(8)) + ";" + std::to_string(40 + rng.below(8)) + "m";
    } else {
      out += "\x1b[" + std::to_string(1 + rng.below(24)) + ";" + std::to_string(1 + rng.below(79)) + "H";
    }
  }
  // Cut to size; a cut sequence is broken off by the ESC of the closing move.
  out.resize(bytes - 10);
  out += "\x1b[12;39H ~";  // the blank keeps the '~' from pairing with a lead byte before it
  return out;
}

struct Editor {
  pid_t pid = -1;
  int fd = -1;
};

Editor start(const std::string& bin, const std::filesystem::path& folder, int baud) {
  struct winsize ws = {25, 80, 0, 0};
  Editor e;
  e.pid = ::forkpty(&e.fd, nullptr, nullptr, &ws);
  if (e.pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(99);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    const std::string speed = "--baud=" + std::to_string(baud);
    ::execl(bin.c_str(), bin.c_str(), "--blank", "--ambiwidth=single", speed.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return e;
}

// Read what the editor writes until it has been quiet for quietMs (or untilMs passed).
std::string drain(int fd, int quietMs, int untilMs) {
  std::string got;
  const int64_t end = nowUs() + int64_t{untilMs} * 1000;
  while (nowUs() < end) {
    struct pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, quietMs) <= 0) break;
    char buf[65536];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

void send(int fd, std::string_view s) {
  if (::write(fd, s.data(), s.size()) < 0) std::perror("write");
}

struct Result {
  double seconds = 0;
  int frames = 0;
  long long bytes = 0;
  double cpuShare = 0;
  bool ok = false;
};

Result run(const std::string& bin, const std::filesystem::path& folder, int baud, char digit = '1') {
  Result r;
  Editor e = start(bin, folder, baud);
  if (e.pid < 0) return r;
  const std::string startup = drain(e.fd, 300, 5000);
  if (startup.find("ALT-H") == std::string::npos) std::fprintf(stderr, "the editor did not start\n");
  send(e.fd, "\x1bp");  // Alt-P
  drain(e.fd, 300, 3000);

  const int64_t cpu0 = cpuUs(e.pid);
  const int64_t t0 = nowUs();
  send(e.fd, std::string_view(&digit, 1));
  int64_t lastRead = 0;
  for (;;) {
    struct pollfd p = {e.fd, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) break;
    char buf[65536];
    const ssize_t n = ::read(e.fd, buf, sizeof buf);
    if (n <= 0) break;
    const int64_t t = nowUs();
    if (lastRead == 0 || t - lastRead > 4000) ++r.frames;
    lastRead = t;
    r.bytes += n;
    if (std::memchr(buf, '~', static_cast<size_t>(n))) {
      r.seconds = static_cast<double>(t - t0) / 1e6;
      r.cpuShare = static_cast<double>(cpuUs(e.pid) - cpu0) / static_cast<double>(t - t0);
      r.ok = true;
      break;
    }
  }
  drain(e.fd, 200, 2000);
  send(e.fd, "x");
  drain(e.fd, 200, 2000);
  send(e.fd, "\x1bx");  // Alt-X, then y to the question
  drain(e.fd, 200, 2000);
  send(e.fd, "y");
  drain(e.fd, 200, 2000);
  int status = 0;
  if (::waitpid(e.pid, &status, WNOHANG) == 0) {
    ::kill(e.pid, SIGTERM);
    ::waitpid(e.pid, &status, 0);
  }
  ::close(e.fd);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::string bin = argc > 1 ? argv[1] : (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kobaltine").string();
  if (::access(bin.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "bench_playback: no editor at %s\n", bin.c_str());
    return 1;
  }
  char tmpl[] = "/tmp/kob-bench-playback-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  const std::filesystem::path folder = tmpl;
  const std::string init = "cd '" + folder.string() + "' && '" + bin + "' --init >/dev/null";
  if (std::system(init.c_str()) != 0) return 1;
  constexpr size_t S = 9600;
  {
    std::ofstream f(folder / "Logo1.Buf", std::ios::binary | std::ios::trunc);
    f << makeArt(S);
  }
  // A large buffer for the unlimited speed: drawn as fast as the interpreter goes, in frames.
  constexpr size_t Large = 6 * 1000 * 1000;
  {
    std::ofstream f(folder / "Logo2.Buf", std::ios::binary | std::ios::trunc);
    f << makeArt(Large);
  }

  std::printf("paced playback, Alt-P 1 on a %zu-byte buffer in the real binary (pseudo-terminal 80x25)\n", S);
  std::printf("%8s %10s %10s %8s %7s %12s %6s\n", "bit/s", "nominal s", "measured s", "off", "frames",
              "bytes/frame", "CPU");
  bool ok = true;
  for (int baud : {9600, 38400, 115200}) {
    const Result r = run(bin, folder, baud);
    const double nominal = static_cast<double>(S) * 10 / baud;
    if (!r.ok) {
      std::printf("%8d %10.3f  (the final picture never came)\n", baud, nominal);
      ok = false;
      continue;
    }
    std::printf("%8d %10.3f %10.3f %+7.2f%% %7d %12.0f %5.1f%%\n", baud, nominal, r.seconds,
                (r.seconds - nominal) / nominal * 100, r.frames,
                r.frames ? static_cast<double>(r.bytes) / r.frames : 0.0, r.cpuShare * 100);
  }
  const Result u = run(bin, folder, 0, '2');
  if (u.ok) {
    std::printf("unlimited, Alt-P 2 on a %zu-byte buffer: %.3f s, %d frames, %.0f bytes a frame, CPU %.0f%%\n",
                Large, u.seconds, u.frames, u.frames ? static_cast<double>(u.bytes) / u.frames : 0.0,
                u.cpuShare * 100);
  } else {
    std::printf("unlimited: the final picture never came\n");
    ok = false;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return ok ? 0 : 1;
}
