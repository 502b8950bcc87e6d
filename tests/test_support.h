// Shared test fixtures: a temporary work folder, an editor on the scripted platform and the
// helpers its tests share.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/big5.h"
#include "console/scripted_platform.h"
#include "core/editor.h"
#include "core/main_loop.h"
#include "core/startup.h"

namespace kobtest {

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kobtest-XXXXXX").string();
    char* p = mkdtemp(tmpl.data());
    path_ = p ? std::filesystem::path(p) : std::filesystem::path(tmpl);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& n) const { return path_ / n; }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// An editor in a fresh folder holding an empty Active.Cfg, driven by scripted keys.
struct EditorRig {
  TempFolder dir;
  kob::ScriptedPlatform plat{dir.path()};
  kob::Editor ed{plat};

  explicit EditorRig(bool withConfig = true) {
    if (withConfig) writeFile(dir / "Active.Cfg", "");
  }
  kob::RunResult run() { return kob::runEditor(ed); }

  // The character bytes of row r, columns from..to.
  std::string rowText(int r, int from = 1, int to = 80) const {
    std::string s;
    for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(ed.con.readChar(r, c)));
    return s;
  }
  kob::EditorState& st() { return ed.st; }

  // The main loop on the fed keys, until they run out.
  void loop() {
    try {
      kob::mainLoop(ed);
    } catch (const kob::InputEnded&) {
    }
  }
  void feedKeys(const std::vector<kob::Key>& ks) {
    for (kob::Key k : ks) plat.feed(k);
  }
  // The screen memory of rows fromRow..toRow, character and attribute bytes.
  std::string screenBytes(int fromRow = 1, int toRow = kob::TextScreen::Rows) const {
    const auto* p = reinterpret_cast<const char*>(ed.con.screen().data());
    return std::string(p + (fromRow - 1) * 160, static_cast<size_t>((toRow - fromRow + 1) * 160));
  }
  // Rows 1 to 24 only: the picture without the status line.
  std::string pictureBytes() const { return screenBytes(1, 24); }

  int tonesAt(double hz) const {
    int n = 0;
    for (const auto& t : plat.tones) n += t.first == hz ? 1 : 0;
    return n;
  }
  // Sound cue 1 begins with a 1900 Hz tone, cue 3 is three tones of 1000 Hz; no other cue uses them.
  int cue1Count() const { return tonesAt(1900); }
  int cue3Count() const { return tonesAt(1000) / 3; }
};

// Colour mode switched on before start-up, as --colour does.
struct ColourMode {};

// An editor after start-up, with the helpers most dialog and trace tests share.
struct StartedRig : EditorRig {
  explicit StartedRig(const std::string& cfg = "") : EditorRig(false) {
    writeFile(dir / "Active.Cfg", cfg);
    kob::startUp(ed);
  }
  explicit StartedRig(ColourMode, const std::string& cfg = "") : EditorRig(false) {
    writeFile(dir / "Active.Cfg", cfg);
    ed.colourMode = true;
    kob::startUp(ed);
  }

  static std::string bufName(char digit) { return std::string("Logo") + digit + ".Buf"; }
  // Tracing on in the given mode into an emptied buffer, as the TraceMode dialog leaves it.
  void trace(char mode = 'K', char digit = '1') {
    st().traceMode = mode;
    st().traceBufferNo = static_cast<int16_t>(digit - '0');
    st().traceFileName = bufName(digit);
    ed.trace.file().open(ed.platform.resolveName(bufName(digit)), true);
  }
  std::string buf(char digit = '1') { return readFile(ed.platform.resolveName(bufName(digit))); }

  // Every screen the user sees while waiting for a key.
  std::vector<kob::TextScreen> seen;
  void watch() {
    plat.onPresent = [this](const kob::TextScreen& s) { seen.push_back(s); };
  }
};

// The cursor-position code ESC[r;cH.
inline std::string pos(int r, int c) { return "\x1b[" + std::to_string(r) + ";" + std::to_string(c) + "H"; }

// The character bytes of len cells of row r of a screen, from column from.
inline std::string cells(const kob::TextScreen& s, int r, int from = 1, int len = 80) {
  std::string t;
  for (int c = from; c < from + len; ++c) t.push_back(static_cast<char>(s.readChar(r, c)));
  return t;
}

}  // namespace kobtest
