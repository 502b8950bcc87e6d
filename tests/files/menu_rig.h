// A started editor for the file-menu tests: keys typed as text, the screens shown at each wait
// recorded with whether the TraceFile was open then, and the sound cues counted.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "files/file_menu.h"
#include "test_support.h"

namespace kobtest {

inline std::string screenBytes(const kob::TextScreen& s) {
  return std::string(reinterpret_cast<const char*>(s.data()), kob::TextScreen::Bytes);
}

// The character bytes of row r of a recorded screen.
inline std::string rowChars(const std::string& screen, int r) {
  std::string t;
  for (int c = 1; c <= 80; ++c) t.push_back(screen[static_cast<size_t>(kob::TextScreen::offsetOf(r, c))]);
  return t;
}

struct MenuRig : StartedRig {
  struct Shot {
    std::string screen;
    bool traceOpen;
  };
  std::vector<Shot> shown;

  MenuRig() { watchMenu(); }
  explicit MenuRig(ColourMode c) : StartedRig(c) { watchMenu(); }
  void watchMenu() {
    plat.tones.clear();
    plat.onPresent = [this](const kob::TextScreen& s) { shown.push_back({kobtest::screenBytes(s), ed.trace.file().isOpen()}); };
  }

  // Open the menu with these keys waiting; every key must be used and none be missing.
  void menu(std::string_view keys) {
    plat.feedText(keys);
    try {
      kob::fileMenu(ed);
    } catch (const kob::InputEnded&) {
      ADD_FAILURE() << "the menu wanted more keys than " << keys.size();
    }
    EXPECT_TRUE(plat.exhausted()) << "keys left over";
  }

  std::string file(const std::string& name) const { return readFile(dir / name); }
  std::string buffer(int n) const { return file("Logo" + std::to_string(n) + ".Buf"); }
  void setBuffer(int n, const std::string& bytes) { writeFile(dir / ("Logo" + std::to_string(n) + ".Buf"), bytes); }

  // Sound cues heard so far, told apart by their first tone.
  int cues(int n) const { return n == 1 ? cue1Count() : cue3Count(); }

  // True when some shown screen holds the text within one of its rows.
  bool saw(const std::string& text) const {
    for (const Shot& s : shown)
      for (int r = 1; r <= 25; ++r)
        if (rowChars(s.screen, r).find(text) != std::string::npos) return true;
    return false;
  }
  // How many waits showed a freshly drawn menu: its prompt on row 16 with no key echoed yet.
  int menuPrompts() const {
    const std::string fresh = B5("選擇=->") + std::string(73, ' ');
    int n = 0;
    for (const Shot& s : shown) n += rowChars(s.screen, 16) == fresh ? 1 : 0;
    return n;
  }
  const std::string& lastScreen() const { return shown.back().screen; }

  // The dialogue rows of the last wait before the menu came back for the closing Esc, each
  // without its trailing blanks, from row 16 (the prompt with the echoed key) down to row to.
  std::vector<std::string> lastDialogue(int to) const {
    std::vector<std::string> rows;
    if (shown.size() < 2) return rows;
    const std::string& s = shown[shown.size() - 2].screen;
    for (int r = 16; r <= to; ++r) {
      std::string t = rowChars(s, r);
      t.erase(t.find_last_not_of(' ') + 1);
      rows.push_back(t);
    }
    return rows;
  }
};

}  // namespace kobtest
