// The in-memory platform that tests drive key by key: keys from a script, tones recorded,
// pauses taking no time, files in a folder of the test's choosing.
#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/platform.h"

namespace kob {

class ScriptedPlatform : public Platform {
 public:
  explicit ScriptedPlatform(std::filesystem::path folder = std::filesystem::current_path());

  // Keys arrive in groups: waitKey takes the next key; pollKey sees only keys of the group
  // that is arriving now (keys pressed together), so a key fed alone is never "waiting".
  void feed(Key k) { groups_.push_back({k}); }
  void feedTogether(std::initializer_list<Key> ks) { groups_.emplace_back(ks); }
  // Each byte a separate one-byte key.
  void feedText(std::string_view bytes);
  bool exhausted() const { return groups_.empty(); }

  void present(const TextScreen& screen) override;
  bool pollKey(Key& key) override;
  Key waitKey() override;
  void tone(double hz, double ticks) override { tones.emplace_back(hz, ticks); }
  void pause(int milliseconds) override { pauses.push_back(milliseconds); }
  bool runShell() override;
  std::filesystem::path resolveName(std::string_view name) override;
  std::filesystem::path workFolder() override { return folder_; }
  long freeTextMemory() override { return memoryFigure; }
  void showAtExit(const TextScreen& screen) override { exitPicture = screen; }

  std::vector<std::pair<double, double>> tones;
  std::vector<int> pauses;
  std::optional<TextScreen> exitPicture;  // what the program left on the screen at its end
  int presents = 0;
  int shellRuns = 0;
  long memoryFigure = 512000;
  // What the shell does while it runs (the test may change files or the screen); its result
  // says whether a shell could start.
  std::function<bool()> shellHook;
  // Called at each wait, with the screen the user would see.
  std::function<void(const TextScreen&)> onPresent;

 private:
  std::filesystem::path folder_;
  std::deque<std::vector<Key>> groups_;
  bool inGroup_ = false;  // the front group has begun arriving
};

}  // namespace kob
