// A paste of 100,000 letters while tracing in mode K, in tmux (80x25), beside the tree before
// this round of speed work (make bench builds it; KOB_BASELINE names its build folder), in the
// same rounds: from the paste to the last output before the editor falls quiet. Each editor
// starts in a fresh folder and is put into trace mode K on buffer 1 with its own dialog.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_common.h"
#include "bench_tmux.h"

namespace {

using bench::Control;
using bench::shellQuoted;

constexpr int Letters = 100000;

struct Paste {
  double ms = 0;
  long long bufferBytes = 0;  // what reached Logo1.Buf
};

Paste pasteMs(Control& c, const std::string& editor, const std::string& pasteFile) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kobbench-paste-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const std::string folder = tmpl;
  const std::string init = "cd " + shellQuoted(folder) + " && " + shellQuoted(editor) + " --init >/dev/null";
  if (std::system(init.c_str()) != 0) {
    std::fprintf(stderr, "%s --init failed\n", editor.c_str());
    std::exit(1);
  }
  size_t bytes = 0;
  c.send("new-window " + shellQuoted("cd " + shellQuoted(folder) + " && export TERM=tmux-256color && exec " + shellQuoted(editor)));
  c.readUntilQuiet(bench::Clock::now(), 400, bytes);
  // Alt-T, mode K, buffer 1, and yes to emptying it.
  for (const char* keys : {"M-t", "k Enter", "1 Enter", "y Enter"}) {
    c.send(std::string("send-keys ") + keys);
    c.readUntilQuiet(bench::Clock::now(), 300, bytes);
  }
  c.send("load-buffer " + shellQuoted(pasteFile));
  c.readUntilQuiet(bench::Clock::now(), 100, bytes);
  const auto t0 = bench::Clock::now();
  c.send("paste-buffer -p");
  // An editor may take in all waiting keys before it draws again: it is done when the trace
  // buffer stays as it is over a quiet spell; its last output then is the end.
  Paste p;
  const std::string buffer = folder + "/Logo1.Buf";
  auto bufferSize = [&buffer] {
    struct stat sb {};
    return ::stat(buffer.c_str(), &sb) == 0 ? static_cast<long long>(sb.st_size) : -1;
  };
  double last = 0;
  long long size = -2;
  for (;;) {
    last = std::max(last, c.readUntilQuiet(t0, 500, bytes));
    const long long now = bufferSize();
    if (now == size) break;
    size = now;
  }
  p.ms = last * 1000;
  p.bufferBytes = size;
  c.send("kill-window");
  c.readUntilQuiet(bench::Clock::now(), 150, bytes);
  std::filesystem::remove_all(folder);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string editor = argc > 1 ? argv[1] : (self.parent_path() / "kobaltine").string();
  const char* base = std::getenv("KOB_BASELINE");
  const std::string baseEditor = base ? std::string(base) + "/kobaltine" : "";
  const bool haveBase = !baseEditor.empty() && std::filesystem::exists(baseEditor);
  const std::string pasteFile = (std::filesystem::temp_directory_path() / ("kobbench-letters-" + std::to_string(getpid()))).string();
  {
    std::ofstream out(pasteFile, std::ios::binary);
    for (int i = 0; i < Letters; ++i) out.put(static_cast<char>('a' + i % 26));
  }
  const std::string socket = "kobbench-paste-" + std::to_string(getpid());
  Control c = bench::startTmux(socket);
  const int n = bench::rounds(3);
  bench::Figures ours, theirs, ratio;
  long long oursBytes = 0, theirBytes = 0;
  for (int r = 0; r < n; ++r) {
    const Paste o = pasteMs(c, editor, pasteFile);
    ours.add(o.ms);
    oursBytes = o.bufferBytes;
    if (haveBase) {
      const Paste b = pasteMs(c, baseEditor, pasteFile);
      theirs.add(b.ms);
      theirBytes = b.bufferBytes;
      ratio.add(o.ms / b.ms);
    }
  }
  c.send("kill-server");
  close(c.in);
  waitpid(c.pid, nullptr, 0);
  std::remove(pasteFile.c_str());
  std::printf("a paste of %d letters in trace mode K, tmux 80x25, %d rounds (min / median / max)\n", Letters, n);
  bench::printFigures("kobaltine", ours, "ms", "%.0f");
  if (haveBase) {
    bench::printFigures("the tree before this round", theirs, "ms", "%.0f");
    bench::printFigures("kobaltine / that tree", ratio, "x", "%.2f");
    bench::printGoal("<= 1.15 x that tree:", ratio.median(), ratio.median() <= 1.15);
    std::printf("  (trace buffer after the paste: kobaltine %lld bytes, that tree %lld bytes)\n", oursBytes, theirBytes);
  } else {
    std::printf("  no baseline tree (make bench builds it; KOB_BASELINE names its build folder)\n");
  }
  return 0;
}
