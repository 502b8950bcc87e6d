// Shared test fixtures: a temporary work folder and an editor on the scripted platform.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/big5.h"
#include "console/scripted_platform.h"
#include "core/editor.h"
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
};

}  // namespace kobtest
