// Throughput figures: the console-channel interpreter on generated ANSI art, and keys per second
// through the main loop, dispatcher and status line on the scripted platform.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "console/ansi_console.h"
#include "console/key.h"
#include "console/scripted_platform.h"
#include "console/text_screen.h"
#include "core/editor.h"
#include "core/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

// A small fixed-seed generator so that every run draws the same picture.
struct Rng {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 16);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

// ANSI art as drawing programs write it: runs of ASCII and Big5 text between colour codes,
// positions and relative moves, with an occasional line end.
std::string makeArt(size_t bytes) {
  Rng rng;
  std::string out;
  out.reserve(bytes + 256);
  while (out.size() < bytes) {
    const int kind = rng.below(100);
    if (kind < 55) {
      const int len = 1 + rng.below(40);
      for (int i = 0; i < len; ++i) {
        if (rng.below(3) == 0) {
          out.push_back(static_cast<char>(0xA4 + rng.below(0xF9 - 0xA4 + 1)));
          const int t = rng.below(2) ? 0x40 + rng.below(0x3F) : 0xA1 + rng.below(0x5E);
          out.push_back(static_cast<char>(t));
        } else {
          out.push_back(static_cast<char>(' ' + rng.below(95)));
        }
      }
    } else if (kind < 75) {
      out += "\x1b[0";
      if (rng.below(2)) out += ";1";
      if (rng.below(4) == 0) out += ";5";
      out += ";3";
      appendNumber(out, rng.below(8));
      out += ";4";
      appendNumber(out, rng.below(8));
      out.push_back('m');
    } else if (kind < 85) {
      out += "\x1b[";
      appendNumber(out, 1 + rng.below(25));
      out.push_back(';');
      appendNumber(out, 1 + rng.below(80));
      out.push_back('H');
    } else if (kind < 97) {
      out += "\x1b[";
      appendNumber(out, 1 + rng.below(20));
      out.push_back("ABCD"[rng.below(4)]);
    } else {
      out += "\r\n";
    }
  }
  return out;
}

// One pass over the stream, fed in 4 KiB chunks as a file is read.
double onePass(const std::string& art, unsigned& checksum) {
  kob::TextScreen screen;
  kob::AnsiConsole con(screen);
  con.open();
  const std::string_view all(art);
  constexpr size_t Chunk = 4096;
  const auto t0 = Clock::now();
  for (size_t at = 0; at < all.size(); at += Chunk) con.write(all.substr(at, Chunk));
  const auto t1 = Clock::now();
  con.close();
  checksum = 0;
  for (int i = 0; i < kob::TextScreen::Bytes; ++i) checksum += screen.screenByte(i);
  const double s = std::chrono::duration<double>(t1 - t0).count();
  return static_cast<double>(art.size()) / (1024.0 * 1024.0) / s;
}

// The best of three passes.
double interpreterMBs(size_t& totalBytes) {
  const std::string art = makeArt(size_t{64} << 20);
  totalBytes = art.size();
  double best = 0;
  unsigned checksum = 0;
  for (int pass = 0; pass < 3; ++pass) {
    const double v = onePass(art, checksum);
    if (v > best) best = v;
  }
  std::fprintf(stderr, "(screen checksum %u)\n", checksum);
  return best;
}

double mainLoopKeysPerSecond(int nKeys) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kobbench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const std::filesystem::path dir(tmpl);
  std::ofstream(dir / "Active.Cfg", std::ios::binary).flush();
  double rate = 0;
  {
    kob::ScriptedPlatform plat(dir);
    kob::Editor ed(plat);
    Rng rng;
    const kob::Key moves[] = {kob::keys::Up,   kob::keys::Down, kob::keys::Left, kob::keys::Right,
                              kob::keys::Home, kob::keys::End,  kob::keys::Enter};
    for (int i = 0; i < nKeys; ++i) {
      if (rng.below(10) < 6)
        plat.feed(kob::Key::byte(static_cast<uint8_t>('a' + rng.below(26))));
      else
        plat.feed(moves[rng.below(7)]);
    }
    const auto t0 = Clock::now();
    const kob::RunResult r = kob::runEditor(ed);
    const auto t1 = Clock::now();
    if (r.exitStatus != 0 || !plat.exhausted()) {
      std::fprintf(stderr, "editor stopped early: %s\n", r.message.c_str());
      std::exit(1);
    }
    std::fprintf(stderr, "(%d screen updates)\n", plat.presents);
    rate = nKeys / std::chrono::duration<double>(t1 - t0).count();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rate;
}

}  // namespace

int main() {
  size_t bytes = 0;
  const double mbs = interpreterMBs(bytes);
  std::printf("interpreter: %.1f MB/s (%zu MiB)\n", mbs, bytes >> 20);
  constexpr int Keys = 200000;
  const double kps = mainLoopKeysPerSecond(Keys);
  std::printf("main loop: %.0f keys/s (%d keys)\n", kps, Keys);
  return 0;
}
