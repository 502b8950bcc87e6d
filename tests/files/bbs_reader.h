// A reader of BBS articles and pager movies for the tests, written from the pager's rules
// rather than from the writer: lines end at LF (a CR before it belongs to the line end); a line
// that starts with ^L (the byte), "^L", ESC[30;40m^L or ==ESC[30;40m^L is a frame header; its
// commands are letters before the time; the time is up to 15 of [0-9.+-], read as a float and
// kept between 0.1 and 3600 seconds; a frame without a time keeps the one before (1 s at the
// start). Rows are drawn by an SGR-only terminal: any escape but ESC[<digits and ;>m is an error.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_screen.h"

namespace bbstest {

inline std::vector<std::string> splitLines(std::string_view bytes, std::string* error = nullptr) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t lf = bytes.find('\n', at);
    if (lf == std::string_view::npos) {
      if (error) *error = "the last line has no line end";
      lf = bytes.size();
    }
    std::string line(bytes.substr(at, lf - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = lf + 1;
  }
  return lines;
}

inline size_t headerLength(std::string_view line) {
  for (std::string_view form : {std::string_view("\x0c"), std::string_view("^L"), std::string_view("\x1b[30;40m^L"),
                                std::string_view("==\x1b[30;40m^L")})
    if (line.substr(0, form.size()) == form) return form.size();
  return 0;
}

struct Frame {
  std::string commands;  // the letters after the header
  int64_t micros = 0;    // the time it is shown for (kept from the frame before when it gives none)
  bool timed = false;
  std::vector<std::string> rows;
};

inline std::vector<Frame> readMovie(std::string_view bytes, std::string* error = nullptr) {
  std::vector<Frame> frames;
  int64_t clock = 1'000'000;
  for (const std::string& line : splitLines(bytes, error)) {
    const size_t h = headerLength(line);
    if (h == 0) {
      if (frames.empty()) {
        if (error) *error = "a line before the first frame header";
      } else {
        frames.back().rows.push_back(line);
      }
      continue;
    }
    Frame f;
    size_t p = h;
    while (p < line.size() && std::string_view("SEPG").find(line[p]) != std::string_view::npos) {
      const char cmd = line[p++];
      f.commands.push_back(cmd);
      if (cmd == 'S') continue;
      // E, P and G take the rest of the line; G's target is printable ASCII.
      while (cmd == 'G' && p < line.size() && line[p] > ' ' && static_cast<uint8_t>(line[p]) < 0x80)
        f.commands.push_back(line[p++]);
      break;
    }
    if (f.commands.empty() || f.commands == "S") {
      std::string t;
      while (p < line.size() && t.size() < 15 && std::string_view("0123456789.+-").find(line[p]) != std::string_view::npos)
        t.push_back(line[p++]);
      if (!t.empty()) {
        const float s = std::clamp(std::strtof(t.c_str(), nullptr), 0.1f, 3600.0f);
        clock = std::llround(static_cast<double>(s) * 1e6);
        f.timed = true;
      }
    }
    f.micros = clock;
    frames.push_back(f);
  }
  return frames;
}

// A terminal that knows only SGR: state, and its colours as a PC attribute.
struct SgrTerminal {
  bool bold = false, blink = false, reverse = false;
  int fg = 7, bg = 0;  // ANSI colour order

  static int pc(int ansi) { return (ansi & 1) << 2 | (ansi & 2) | (ansi & 4) >> 2; }
  uint8_t attribute() const {
    const int f = reverse ? bg : fg, b = reverse ? fg : bg;
    return static_cast<uint8_t>(pc(f) | (bold ? 8 : 0) | pc(b) << 4 | (blink ? 0x80 : 0));
  }
  bool apply(int v) {
    if (v == 0) *this = SgrTerminal{};
    else if (v == 1) bold = true;
    else if (v == 5) blink = true;
    else if (v == 7) reverse = true;
    else if (v == 22) bold = false;
    else if (v == 25) blink = false;
    else if (v == 27) reverse = false;
    else if (v >= 30 && v <= 37) fg = v - 30;
    else if (v == 39) fg = 7;
    else if (v >= 40 && v <= 47) bg = v - 40;
    else if (v == 49) bg = 0;
    else return false;
    return true;
  }
};

// Draws lines from row 1 of a cleared screen, each starting in the default colour; false with
// error on a code other than SGR or a line wider than 80 cells.
inline bool renderLines(const std::vector<std::string>& lines, kob::TextScreen& screen, std::string& error) {
  screen = kob::TextScreen();
  int row = 1;
  for (const std::string& line : lines) {
    SgrTerminal term;
    int col = 1;
    for (size_t i = 0; i < line.size(); ++i) {
      const auto ch = static_cast<uint8_t>(line[i]);
      if (ch == 0x1b) {
        if (i + 1 >= line.size() || line[i + 1] != '[') {
          error = "an escape that is not a control sequence in line " + std::to_string(row);
          return false;
        }
        size_t j = i + 2;
        std::vector<int> params{0};
        while (j < line.size() && (std::isdigit(static_cast<uint8_t>(line[j])) || line[j] == ';')) {
          if (line[j] == ';') params.push_back(0);
          else params.back() = params.back() * 10 + (line[j] - '0');
          ++j;
        }
        if (j >= line.size() || line[j] != 'm') {
          error = "a code other than SGR in line " + std::to_string(row) + ": " + line.substr(i, j + 1 - i);
          return false;
        }
        for (int v : params)
          if (!term.apply(v)) {
            error = "an SGR parameter no BBS client knows: " + std::to_string(v);
            return false;
          }
        i = j;
        continue;
      }
      if (ch < 32 || ch == 127) {
        error = "a control byte " + std::to_string(ch) + " in line " + std::to_string(row);
        return false;
      }
      if (col > 80) {
        error = "line " + std::to_string(row) + " is wider than 80 cells";
        return false;
      }
      screen.setCell(row, col++, ch, term.attribute());
    }
    ++row;
  }
  return true;
}

}  // namespace bbstest
