// The in-memory platform that tests drive key by key: keys from a script, tones recorded,
// a virtual clock that only pauses and waits advance, files in a folder of the test's choosing.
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

#include "console/dos_names.h"
#include "console/platform.h"

namespace kob {

class ScriptedPlatform : public Platform {
 public:
  explicit ScriptedPlatform(std::filesystem::path folder = std::filesystem::current_path());

  // Keys arrive in groups: waitKey takes the next key; pollKey sees only keys of the group
  // that is arriving now (keys pressed together), so a key fed alone is never "waiting".
  void feed(Key k) { groups_.push_back({{k}, -1}); }
  void feedTogether(std::vector<Key> ks) { groups_.push_back({std::move(ks), -1}); }
  // A key pressed at a time of the virtual clock: from then on it is waiting, and a sleep
  // (waitInputUntil) that reaches that time wakes at it.
  void feedAt(int64_t micros, Key k) { groups_.push_back({{k}, micros}); }
  // Each byte a separate one-byte key.
  void feedText(std::string_view bytes);
  bool exhausted() const { return groups_.empty(); }

  void present(const TextScreen& screen) override;
  void presentNow(const TextScreen& screen, const RowCells* overlay) override;
  int64_t nowMicros() override { return now_; }
  bool waitInputUntil(int64_t deadline) override;
  bool pollKey(Key& key) override;
  Key waitKey() override;
  void tone(double hz, double ticks) override { tones.emplace_back(hz, ticks); }
  // A pause ends early at a timed key that arrives during it.
  bool pause(int milliseconds) override;
  // "dir" draws the listing as the real shell does; any other line counts a run and calls
  // shellHook.
  bool runShell(std::string_view commandLine, TextScreen& screen) override;
  std::filesystem::path resolveName(std::string_view name) override;
  void holdFolderListing(bool hold) override;
  std::filesystem::path workFolder() override { return folder_; }
  long freeTextMemory() override { return memoryFigure; }
  void showAtExit(const TextScreen& screen, int rows) override {
    exitPicture = screen;
    exitRows = rows;
  }

  std::vector<std::pair<double, double>> tones;
  std::vector<int> pauses;
  std::optional<TextScreen> exitPicture;  // what the program left on the screen at its end
  int exitRows = 0;                       // how many of its rows
  int presents = 0;
  int shellRuns = 0;
  long memoryFigure = 512000;
  // What the shell does while it runs (the test may change files or the screen); its result
  // says whether a shell could start.
  std::function<bool()> shellHook;
  // Called at each wait, with the screen the user would see.
  std::function<void(const TextScreen&)> onPresent;
  // The times of the frames presented at once, and a hook that sees each frame as shown (the
  // overlay drawn over row 25).
  std::vector<int64_t> frameTimes;
  std::function<void(const TextScreen&, int64_t)> onFrame;
  // Every sleep asked for: its deadline.
  std::vector<int64_t> sleeps;

 private:
  struct Group {
    std::vector<Key> keys;
    int64_t at;  // -1: untimed
  };
  bool arrived(const Group& g) const { return g.at >= 0 && g.at <= now_; }

  ListingHold listing_;  // held by holdFolderListing
  std::filesystem::path folder_;
  std::deque<Group> groups_;
  int64_t now_ = 0;
  bool inGroup_ = false;  // the front group has begun arriving
};

}  // namespace kob
