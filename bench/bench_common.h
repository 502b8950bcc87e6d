// What the benchmark programs share: a fixed-seed generator, the generated ANSI art, figures
// gathered over rounds and printed as min / median / max beside their goal.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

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

inline void appendEscapes(Rng& rng, std::string& out, int kind) {
  if (kind < 20) {
    out += "\x1b[0";
    if (rng.below(2)) out += ";1";
    if (rng.below(4) == 0) out += ";5";
    out += ";3";
    out += std::to_string(rng.below(8));
    out += ";4";
    out += std::to_string(rng.below(8));
    out.push_back('m');
  } else if (kind < 30) {
    out += "\x1b[";
    out += std::to_string(1 + rng.below(25));
    out.push_back(';');
    out += std::to_string(1 + rng.below(80));
    out.push_back('H');
  } else {
    out += "\x1b[";
    out += std::to_string(1 + rng.below(20));
    out.push_back("ABCD"[rng.below(4)]);
  }
}

// ANSI art as drawing programs write it: runs of ASCII and Big5 text between colour codes,
// positions and relative moves, with an occasional line end.
inline std::string makeArt(size_t bytes) {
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
    } else if (kind < 97) {
      appendEscapes(rng, out, kind - 55);
    } else {
      out += "\r\n";
    }
  }
  return out;
}

// A trace buffer as the editor records it: records of a position, now and then a colour code, and
// a typed character (one byte or a Big5 pair), a line end after every tenth record.
inline std::string makeTraceBuffer(int records) {
  Rng rng;
  std::string out;
  for (int i = 1; i <= records; ++i) {
    out += "\x1b[";
    out += std::to_string(1 + rng.below(24));
    out.push_back(';');
    out += std::to_string(1 + rng.below(78));
    out.push_back('H');
    if (rng.below(3) == 0) {
      out += "\x1b[0;";
      out += rng.below(2) ? "1;" : "";
      out += "3" + std::to_string(rng.below(8)) + ";4" + std::to_string(rng.below(8)) + "m";
    }
    if (rng.below(2)) {
      out.push_back(static_cast<char>(0xA4 + rng.below(0xC6 - 0xA4)));
      out.push_back(static_cast<char>(0xA1 + rng.below(0x5E)));
    } else {
      out.push_back(static_cast<char>('!' + rng.below(94)));
    }
    if (i % 10 == 0) out += "\r\n";
  }
  return out;
}

// The same colour codes, positions and moves with no text between them.
inline std::string makeEscapesOnly(size_t bytes) {
  Rng rng;
  std::string out;
  out.reserve(bytes + 64);
  while (out.size() < bytes) appendEscapes(rng, out, rng.below(42));
  return out;
}

struct Figures {
  std::vector<double> v;
  void add(double x) { v.push_back(x); }
  double at(double q) const {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    if (s.empty()) return 0;
    return s[static_cast<size_t>(q * static_cast<double>(s.size() - 1) + 0.5)];
  }
  double min() const { return at(0); }
  double median() const { return at(0.5); }
  double max() const { return at(1); }
};

// "name: min / median / max unit"
inline void printFigures(const char* name, const Figures& f, const char* unit, const char* format = "%.1f") {
  std::string line = std::string("  %-34s ") + format + " / " + format + " / " + format + " %s\n";
  std::printf(line.c_str(), name, f.min(), f.median(), f.max(), unit);
}

// A goal on the median: "goal: <text> -> median <value> (met|NOT met)".
inline void printGoal(const char* goal, double median, bool met, const char* format = "%.2f") {
  std::string line = std::string("  goal %-29s median ") + format + "  %s\n";
  std::printf(line.c_str(), goal, median, met ? "met" : "NOT met");
}

inline int rounds(int fallback) {
  const char* r = std::getenv("KOB_BENCH_ROUNDS");
  const int n = r ? std::atoi(r) : 0;
  return n > 0 ? n : fallback;
}

}  // namespace bench
