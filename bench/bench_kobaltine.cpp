// Keys through the main loop, dispatcher and status line on the scripted platform, with tracing
// off and in trace mode K; and the bytes the terminal receives for a typed letter, a typed
// Chinese character and an arrow key, each frame rendered as the terminal platform does when
// the editor waits for the next key.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_common.h"
#include "console/key.h"
#include "console/platform.h"
#include "console/scripted_platform.h"
#include "console/term_render.h"
#include "console/text_screen.h"
#include "core/editor.h"
#include "core/main_loop.h"
#include "core/startup.h"

namespace {

// Today's bytes per key, as measured before this renderer (3baf29f).
constexpr double TodayLetter = 29, TodayChinese = 31, TodayArrow = 41;

// A scripted platform that renders the last presented screen whenever the editor waits for a
// key, as the terminal platform paints before it blocks.
struct RenderingPlatform : kob::ScriptedPlatform {
  using ScriptedPlatform::ScriptedPlatform;
  kob::TermRenderer renderer;
  const kob::TextScreen* last = nullptr;
  std::string frame;
  size_t bytes = 0;
  // Keys that arrive together (the two bytes of a Chinese character) are read without a
  // frame between them: a frame at every renderEvery-th wait.
  int renderEvery = 1;
  int waits = 0;
  void present(const kob::TextScreen& s) override {
    ScriptedPlatform::present(s);
    last = &s;
  }
  kob::Key waitKey() override {
    if (last && waits++ % renderEvery == 0) {
      frame.clear();
      renderer.render(*last, frame);
      bytes += frame.size();
    }
    return ScriptedPlatform::waitKey();
  }
};

std::filesystem::path workFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kobbench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const std::filesystem::path dir(tmpl);
  std::ofstream(dir / "Active.Cfg", std::ios::binary).flush();
  return dir;
}

template <typename Feed>
void runKeys(kob::Editor& ed, bool traceK, Feed feed) {
  try {
    kob::startUp(ed);
    if (traceK) {
      ed.st.traceMode = 'K';
      ed.st.traceBufferNo = 1;
      ed.st.traceFileName = "Logo1.Buf";
      ed.trace.file().open(ed.platform.resolveName("Logo1.Buf"), true);
    }
    feed();
    kob::mainLoop(ed);
  } catch (const kob::InputEnded&) {
  }
  ed.trace.file().close();
}

const kob::Key Moves[] = {kob::keys::Up,   kob::keys::Down, kob::keys::Left, kob::keys::Right,
                          kob::keys::Home, kob::keys::End,  kob::keys::Enter};

double keysPerSecond(int nKeys, bool traceK) {
  const std::filesystem::path dir = workFolder();
  double rate = 0;
  {
    kob::ScriptedPlatform plat(dir);
    kob::Editor ed(plat);
    bench::Rng rng;
    bench::Clock::time_point t0;
    runKeys(ed, traceK, [&] {
      for (int i = 0; i < nKeys; ++i) {
        if (rng.below(10) < 6)
          plat.feed(kob::Key::byte(static_cast<uint8_t>('a' + rng.below(26))));
        else
          plat.feed(Moves[rng.below(7)]);
      }
      t0 = bench::Clock::now();
    });
    rate = nKeys / bench::secondsSince(t0);
    if (!plat.exhausted()) {
      std::fprintf(stderr, "editor stopped early\n");
      std::exit(1);
    }
  }
  std::filesystem::remove_all(dir);
  return rate;
}

// Terminal bytes a key, over n keys of one kind after the first frame.
enum class KeyKind { Letter, Chinese, Arrow };
double bytesPerKey(KeyKind kind, int n) {
  const std::filesystem::path dir = workFolder();
  double per = 0;
  {
    RenderingPlatform plat(dir);
    kob::Editor ed(plat);
    size_t first = 0;
    if (kind == KeyKind::Chinese) plat.renderEvery = 2;
    runKeys(ed, false, [&] {
      // The first frame (the whole screen) is drawn at the first wait, before these keys.
      for (int i = 0; i < n; ++i) {
        if (kind == KeyKind::Letter) {
          plat.feed(kob::Key::byte(static_cast<uint8_t>('a' + i % 26)));
        } else if (kind == KeyKind::Chinese) {
          plat.feedTogether({kob::Key::byte(0xA4), kob::Key::byte(static_cast<uint8_t>(0x40 + i % 60))});
        } else {
          plat.feed(i % 40 < 20 ? kob::keys::Right : kob::keys::Left);
        }
      }
      plat.onPresent = [&](const kob::TextScreen&) {
        if (first == 0 && plat.bytes > 0) first = plat.bytes;
      };
    });
    // The last frame is drawn at the wait after the last key.
    if (plat.last) {
      plat.frame.clear();
      plat.renderer.render(*plat.last, plat.frame);
      plat.bytes += plat.frame.size();
    }
    per = static_cast<double>(plat.bytes - first) / n;
  }
  std::filesystem::remove_all(dir);
  return per;
}

// The baseline tree's own benchmark, one round: its medians of keys a second with tracing off
// and in trace mode K, read from its report; false when it did not run.
bool baselineRound(const std::string& program, double& off, double& k) {
  // Without KOB_BASELINE: a baseline tree that has this benchmark would otherwise run itself
  // again from every round, without end.
  const std::string cmd = "env -u KOB_BASELINE KOB_BENCH_ROUNDS=1 '" + program + "' 2>/dev/null";
  FILE* f = ::popen(cmd.c_str(), "r");
  if (!f) return false;
  char line[512];
  bool gotOff = false, gotK = false;
  while (std::fgets(line, sizeof line, f)) {
    double lo = 0, mid = 0;
    if (std::sscanf(line, " keys/s, tracing off %lf / %lf", &lo, &mid) == 2) {
      off = mid;
      gotOff = true;
    } else if (std::sscanf(line, " keys/s, trace mode K %lf / %lf", &lo, &mid) == 2) {
      k = mid;
      gotK = true;
    }
  }
  return ::pclose(f) == 0 && gotOff && gotK;
}

}  // namespace

int main() {
  const int n = bench::rounds(5);
  constexpr int Keys = 200000;
  // The tree before this round of speed work, built by `make bench` from its commit; each round
  // runs it right after this tree, so that both see the same machine.
  const char* base = std::getenv("KOB_BASELINE");
  const std::string baseProgram = base ? std::string(base) + "/bench_kobaltine" : "";
  const bool haveBase = !baseProgram.empty() && std::filesystem::exists(baseProgram);
  bench::Figures off, k, baseOff, baseK, ratioOff, ratioK;
  for (int r = 0; r < n; ++r) {
    const double o = keysPerSecond(Keys, false) / 1e6;
    const double kk = keysPerSecond(Keys / 4, true) / 1e6;
    off.add(o);
    k.add(kk);
    double bo = 0, bk = 0;
    if (haveBase && baselineRound(baseProgram, bo, bk)) {
      baseOff.add(bo);
      baseK.add(bk);
      ratioOff.add(o / bo);
      ratioK.add(kk / bk);
    }
  }
  std::printf("main loop on the scripted platform, %d rounds (min / median / max)\n", n);
  bench::printFigures("keys/s, tracing off", off, "M", "%.2f");
  bench::printFigures("keys/s, trace mode K", k, "M", "%.2f");
  if (!baseOff.v.empty()) {
    std::printf("  beside the tree before this round (%s), each round run right after this one\n", base);
    bench::printFigures("  its keys/s, tracing off", baseOff, "M", "%.2f");
    bench::printFigures("  its keys/s, trace mode K", baseK, "M", "%.2f");
    bench::printFigures("tracing off / that tree", ratioOff, "x", "%.2f");
    bench::printGoal(">= 0.95 x that tree:", ratioOff.median(), ratioOff.median() >= 0.95);
    bench::printFigures("trace mode K / that tree", ratioK, "x", "%.2f");
    bench::printGoal(">= 0.9 x that tree:", ratioK.median(), ratioK.median() >= 0.9);
  } else {
    std::printf("  no baseline tree (make bench builds it; KOB_BASELINE names its build folder)\n");
  }
  std::printf("terminal bytes a key (goal: no more than today)\n");
  const struct {
    const char* name;
    KeyKind kind;
    double today;
  } kinds[] = {{"typed letter", KeyKind::Letter, TodayLetter},
               {"typed Chinese character", KeyKind::Chinese, TodayChinese},
               {"arrow key", KeyKind::Arrow, TodayArrow}};
  for (const auto& kk : kinds) {
    const double b = bytesPerKey(kk.kind, 400);
    std::printf("  %-34s %.1f bytes, today %.0f  %s\n", kk.name, b, kk.today, b <= kk.today + 0.5 ? "met" : "NOT met");
  }
  return 0;
}
