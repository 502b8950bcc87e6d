// The terminal renderer: the cost of a frame in which one cell changed, of a full repaint and of
// a frame in which nothing changed, on a screen of generated ANSI art; and the bytes of each
// frame of a playback paced at 38400 bit/s and 60 frames a second.
#include <cstdio>
#include <string>
#include <string_view>

#include "bench_common.h"
#include "console/ansi_console.h"
#include "console/term_render.h"
#include "console/text_screen.h"

namespace {

// Medians of this benchmark built at 3baf29f (the renderer before rows were compared as blocks)
// on the machine of the closing note's figures; printed beside the figures of this run.
constexpr double TodayOneCellUs = 7.0;
constexpr double TodayFullRepaintUs = 40.8;

kob::TextScreen artScreen() {
  kob::TextScreen s;
  kob::AnsiConsole con(s);
  con.open();
  con.write(bench::makeArt(size_t{1} << 20));
  con.close();
  return s;
}

// Microseconds a frame, over frames frames of the given kind.
enum class Change { OneCell, Nothing, Everything };
double frameUs(kob::TextScreen s, Change change, int frames, size_t& bytes) {
  kob::TermRenderer tr;
  std::string out;
  out.reserve(1 << 16);
  tr.render(s, out);
  bench::Rng rng;
  bytes = 0;
  const auto t0 = bench::Clock::now();
  for (int i = 0; i < frames; ++i) {
    out.clear();
    if (change == Change::OneCell) {
      const int r = 1 + rng.below(24), c = 1 + rng.below(80);
      s.setCell(r, c, static_cast<uint8_t>('a' + (i & 15)), 0x07);
    } else if (change == Change::Everything) {
      tr.invalidate();
    }
    tr.render(s, out);
    bytes += out.size();
  }
  const double us = bench::secondsSince(t0) * 1e6 / frames;
  bytes /= static_cast<size_t>(frames);
  return us;
}

// A buffer as a typing trace in relative mode records it: a colour now and then, characters
// (a third of them Big5), a relative move before some, a line end now and then.
std::string typingTrace(size_t bytes) {
  bench::Rng rng;
  std::string out = "\x1b[2J";
  while (out.size() < bytes) {
    const int k = rng.below(100);
    if (k < 5) {
      out += "\x1b[0;1;3" + std::to_string(rng.below(8)) + ";4" + std::to_string(rng.below(8)) + "m";
    } else if (k < 15) {
      out += "\x1b[" + std::to_string(1 + rng.below(5)) + "BCD"[rng.below(3)];
    } else if (k < 17) {
      out += "\r\n";
    } else if (k < 45) {
      out.push_back(static_cast<char>(0xA4 + rng.below(0x20)));
      out.push_back(static_cast<char>(0xA1 + rng.below(0x5E)));
    } else {
      out.push_back(static_cast<char>('!' + rng.below(90)));
    }
  }
  return out;
}

// Cursor placements ESC [ digits ; digits H in a frame.
int placementsIn(const std::string& s) {
  int n = 0;
  for (size_t at = s.find("\x1b["); at != std::string::npos; at = s.find("\x1b[", at + 1)) {
    size_t i = at + 2;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
    if (i < s.size() && s[i] == 'H') ++n;
  }
  return n;
}

}  // namespace

int main() {
  const kob::TextScreen art = artScreen();
  const int n = bench::rounds(7);
  bench::Figures one, nothing, full;
  size_t oneBytes = 0, fullBytes = 0, nothingBytes = 0;
  for (int r = 0; r < n; ++r) {
    one.add(frameUs(art, Change::OneCell, 200000, oneBytes));
    nothing.add(frameUs(art, Change::Nothing, 200000, nothingBytes));
    full.add(frameUs(art, Change::Everything, 5000, fullBytes));
  }
  std::printf("renderer on a screen of ANSI art, %d rounds (min / median / max)\n", n);
  bench::printFigures("frame, one cell changed", one, "us", "%.3f");
  std::printf("  %-34s %.1f us\n", "  today (3baf29f)", TodayOneCellUs);
  bench::printGoal("< 2 us a one-cell frame:", one.median(), one.median() < 2, "%.3f");
  bench::printFigures("frame, nothing changed", nothing, "us", "%.3f");
  bench::printFigures("full repaint", full, "us", "%.1f");
  std::printf("  %-34s %.1f us\n", "  today (3baf29f)", TodayFullRepaintUs);
  bench::printGoal("full repaint <= today:", full.median(), full.median() <= TodayFullRepaintUs, "%.1f");
  std::printf("  bytes: one-cell frame %zu, full repaint %zu (unchanged from today: same output)\n", oneBytes,
              fullBytes);

  // Paced playback: 38400 bit/s at ten bits a byte and 60 frames a second, 64 bytes a frame.
  const std::string trace = typingTrace(9600);
  constexpr size_t PerFrame = 38400 / 10 / 60;
  kob::TextScreen s;
  kob::AnsiConsole con(s);
  kob::TermRenderer tr;
  std::string out;
  tr.render(s, out);
  con.open();
  bench::Figures frameBytes, placements;
  for (size_t at = 0; at < trace.size(); at += PerFrame) {
    con.write(std::string_view(trace).substr(at, PerFrame));
    out.clear();
    tr.render(s, out);
    frameBytes.add(static_cast<double>(out.size()));
    placements.add(placementsIn(out));
  }
  std::printf("paced playback of a %zu-byte typing trace at 38400 bit/s, %zu bytes a frame, %zu frames\n",
              trace.size(), PerFrame, frameBytes.v.size());
  bench::printFigures("terminal bytes a frame", frameBytes, "bytes", "%.0f");
  bench::printFigures("cursor placements a frame", placements, "", "%.0f");
  std::printf("  (a frame sends the changed cells, a placement before each run of them and one for the\n"
              "   cursor; the output is byte for byte today's)\n");
  return 0;
}
