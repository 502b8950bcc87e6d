// Start-up to the first complete screen in tmux (80x25), beside `vim -u NONE -N`, `nano -I` and
// a trivial C program that draws one screen, in the same tmux and the same rounds. A tmux
// control-mode client starts each program in a new window and timestamps the pane's output as
// tmux passes it on; the screen is complete at the last output before the program falls quiet,
// waiting for a key. Then one start under `strace -f` from the same folder, whose files are
// all there: it must rename nothing and write no file.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_common.h"
#include "bench_tmux.h"
#include "console/scripted_platform.h"
#include "console/term_render.h"
#include "core/editor.h"
#include "core/startup.h"

extern char** environ;

namespace {

using bench::Control;
using bench::QuietMs;
using bench::shellQuoted;
using bench::startTmux;

// Milliseconds from asking tmux for the window to the last output of its first screen; the
// window's shell runs `command` in the work folder.
double startupMs(Control& c, const std::string& folder, const std::string& command, size_t& bytes) {
  const std::string shell = "cd " + shellQuoted(folder) + " && export TERM=tmux-256color && " + command;
  const auto t0 = bench::Clock::now();
  c.send("new-window " + shellQuoted(shell));
  const double last = c.readUntilQuiet(t0, QuietMs, bytes);
  c.send("kill-window");
  size_t ignored;
  c.readUntilQuiet(bench::Clock::now(), 150, ignored);
  return last * 1000;
}

// Milliseconds of start-up inside a fresh process, as far as the editor's own work goes: the
// state, the tables, the files, the first frame rendered (no terminal, no program loading).
double inProcessMs(const std::string& folder) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const auto t0 = bench::Clock::now();
    double ms = -1;
    {
      kob::ScriptedPlatform plat(folder);
      kob::Editor ed(plat);
      kob::startUp(ed);
      std::string frame;
      kob::TermRenderer tr;
      tr.render(ed.con.screen(), frame);
      ms = bench::secondsSince(t0) * 1000;
      if (frame.empty()) ms = -1;
    }
    if (write(fds[1], &ms, sizeof ms) != sizeof ms) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  double ms = -1;
  if (read(fds[0], &ms, sizeof ms) != sizeof ms) ms = -1;
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  std::string editor = argc > 1 ? argv[1] : (self.parent_path() / "kobaltine").string();
  std::string tmpl = (std::filesystem::temp_directory_path() / "kobbench-start-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string folder = tmpl;
  const std::string init = "cd " + shellQuoted(folder) + " && " + shellQuoted(editor) + " --init >/dev/null";
  if (std::system(init.c_str()) != 0) {
    std::fprintf(stderr, "%s --init failed\n", editor.c_str());
    return 1;
  }
  struct Peer {
    const char* name;
    std::string command;
    bool there;
    bench::Figures ms, ratio;
    size_t bytes = 0;
  };
  const std::string floorProgram = (self.parent_path() / "peer_one_screen").string();
  Peer peers[] = {
      {"vim -u NONE -N", "exec vim -u NONE -N", std::system("command -v vim >/dev/null 2>&1") == 0, {}, {}},
      {"nano -I", "exec nano -I", std::system("command -v nano >/dev/null 2>&1") == 0, {}, {}},
      {"a C program drawing one screen", "exec " + shellQuoted(floorProgram), std::filesystem::exists(floorProgram), {}, {}},
      // Where the editor's own time goes: without the terminal's answer to the width question,
      // and the program loaded and ended with no screen at all.
      {"kobaltine --ambiwidth=single", "exec " + shellQuoted(editor) + " --ambiwidth=single", true, {}, {}},
      {"kobaltine --version (load only)", shellQuoted(editor) + " --version; exec sleep 60", true, {}, {}},
  };
  const std::string socket = "kobbench-" + std::to_string(getpid());
  Control c = startTmux(socket);
  const int n = bench::rounds(9);
  bench::Figures ours, floor;
  size_t oursBytes = 0, floorBytes = 0;
  // A first start makes the files a start needs (the nine buffers); the rounds start from a
  // folder where they are all there.
  startupMs(c, folder, "exec " + shellQuoted(editor), oursBytes);
  for (int r = 0; r < n; ++r) {
    const double o = startupMs(c, folder, "exec " + shellQuoted(editor), oursBytes);
    ours.add(o);
    // What any program pays here: tmux making the window and the shell starting.
    floor.add(startupMs(c, folder, "printf ready; exec sleep 60", floorBytes));
    for (Peer& p : peers) {
      if (!p.there) continue;
      const double v = startupMs(c, folder, p.command, p.bytes);
      p.ms.add(v);
      p.ratio.add(o / v);
    }
  }
  // One start under strace: the system calls that would change the folder.
  const std::string traceLog = folder + "/../" + std::filesystem::path(folder).filename().string() + ".strace";
  const bool haveStrace = std::system("command -v strace >/dev/null 2>&1") == 0;
  if (haveStrace) {
    size_t ignored;
    startupMs(c, folder,
              "exec strace -f -y -o " + shellQuoted(traceLog) +
                  " -e trace=write,pwrite64,writev,rename,renameat,renameat2,unlink,unlinkat,ftruncate,truncate " +
                  shellQuoted(editor),
              ignored);
  }
  c.send("kill-server");
  close(c.in);
  waitpid(c.pid, nullptr, 0);
  std::printf("start-up to the first complete screen in tmux 80x25, %d rounds (min / median / max)\n", n);
  bench::printFigures("kobaltine", ours, "ms", "%.1f");
  bench::printFigures("window and shell alone (floor)", floor, "ms", "%.1f");
  for (const Peer& p : peers) {
    if (!p.there) {
      std::printf("  %s not installed (make bench installs it)\n", p.name);
      continue;
    }
    bench::printFigures(p.name, p.ms, "ms", "%.1f");
    bench::printFigures((std::string("kobaltine / ") + p.name).c_str(), p.ratio, "x", "%.2f");
  }
  if (peers[0].there) bench::printGoal("<= 0.7 x vim:", peers[0].ratio.median(), peers[0].ratio.median() <= 0.7);
  if (peers[2].there) bench::printGoal("<= 1.3 x the C program:", peers[2].ratio.median(), peers[2].ratio.median() <= 1.3);
  if (haveStrace) {
    // Writes to the terminal are the screen; any other write, and any rename, changed a file.
    std::ifstream log(traceLog);
    std::string line;
    int renames = 0, fileWrites = 0, others = 0;
    while (std::getline(log, line)) {
      const size_t call = line.find_first_not_of("0123456789 ");
      if (call == std::string::npos) continue;
      const std::string_view rest = std::string_view(line).substr(call);
      if (rest.starts_with("rename")) {
        ++renames;
      } else if (rest.starts_with("write") || rest.starts_with("pwrite") || rest.starts_with("writev")) {
        if (rest.find("</dev/pts/") == std::string_view::npos && rest.find("<pipe:") == std::string_view::npos) ++fileWrites;
      } else if (rest.starts_with("unlink") || rest.starts_with("ftruncate") || rest.starts_with("truncate")) {
        ++others;
      }
    }
    std::remove(traceLog.c_str());
    std::printf("  strace -f of a start from a folder whose files are all there: %d rename, %d file write, %d unlink or truncate  %s\n",
                renames, fileWrites, others, renames + fileWrites + others == 0 ? "met" : "NOT met");
  } else {
    std::printf("  strace not installed (make bench installs it)\n");
  }
  bench::Figures inside;
  for (int r = 0; r < n; ++r) inside.add(inProcessMs(folder));
  bench::printFigures("kobaltine in-process start-up", inside, "ms", "%.2f");
  std::printf("  (first screen: kobaltine %zu bytes, vim %zu, nano %zu, the C program %zu bytes of pane output)\n", oursBytes,
              peers[0].bytes, peers[1].bytes, peers[2].bytes);
  std::filesystem::remove_all(folder);
  return 0;
}
