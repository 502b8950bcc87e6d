// What the benchmarks in tmux share: a tmux control-mode client, started on its own server with
// an 80x25 session, that sends commands and timestamps the pane output tmux passes on.
#pragma once
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_common.h"

extern char** environ;

namespace bench {

inline constexpr int QuietMs = 400;

struct Control {
  pid_t pid = -1;
  int in = -1, out = -1;
  std::string pending;

  void send(const std::string& cmd) {
    const std::string line = cmd + "\n";
    if (write(in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      std::perror("write to tmux");
      std::exit(1);
    }
  }
  // Reads until nothing arrives for quietMs; returns the time of the last %output line (or the
  // start when none came) and the bytes of output seen.
  double readUntilQuiet(Clock::time_point t0, int quietMs, size_t& outputBytes) {
    double last = 0;
    outputBytes = 0;
    for (;;) {
      struct pollfd p = {out, POLLIN, 0};
      const int r = poll(&p, 1, quietMs);
      if (r <= 0) break;
      char buf[65536];
      const ssize_t n = read(out, buf, sizeof buf);
      if (n <= 0) break;
      const double t = secondsSince(t0);
      pending.append(buf, static_cast<size_t>(n));
      size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        if (pending.compare(0, 8, "%output ") == 0) {
          last = t;
          outputBytes += nl;
        }
        pending.erase(0, nl + 1);
      }
    }
    return last;
  }
};

inline Control startTmux(const std::string& socket) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&fa, fromChild[1], 1);
  posix_spawn_file_actions_addclose(&fa, toChild[1]);
  posix_spawn_file_actions_addclose(&fa, fromChild[0]);
  std::string args[] = {"tmux", "-L", socket, "-f", "/dev/null", "-C", "new-session",
                        "-x", "80", "-y", "25", "sleep 100000"};
  char* argv[13];
  for (int i = 0; i < 12; ++i) argv[i] = args[i].data();
  argv[12] = nullptr;
  Control c;
  if (posix_spawnp(&c.pid, "tmux", &fa, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "tmux could not be started (make bench installs it)\n");
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&fa);
  close(toChild[0]);
  close(fromChild[1]);
  c.in = toChild[1];
  c.out = fromChild[0];
  size_t ignored;
  c.readUntilQuiet(Clock::now(), 300, ignored);
  c.send("refresh-client -C 80x25");
  c.readUntilQuiet(Clock::now(), 100, ignored);
  return c;
}

inline std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

}  // namespace bench
