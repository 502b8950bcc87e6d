/*
 * Plays a terminal from memory, with keys from a queue of groups and a microsecond clock that
 * moves only through pauses, sleeps and timed keys. waitKey starts a group and sets inGroup_ while
 * keys of it remain, which lets pollKey hand out the rest. Frames, pauses and sleeps are recorded
 * as they happen.
 */
#include "console/scripted_platform.h"

#include <algorithm>

#include "console/dir_listing.h"
#include "console/dos_names.h"

namespace kob {

ScriptedPlatform::ScriptedPlatform(std::filesystem::path folder) : folder_(std::move(folder)) {}

void ScriptedPlatform::feedText(std::string_view bytes) {
  for (char c : bytes) feed(Key::byte(static_cast<uint8_t>(c)));
}

void ScriptedPlatform::present(const TextScreen& screen) {
  ++presents;
  if (onPresent) onPresent(screen);
}

void ScriptedPlatform::presentNow(const TextScreen& screen, const RowCells* overlay) {
  frameTimes.push_back(now_);
  if (!onFrame) return;
  if (!overlay) {
    onFrame(screen, now_);
    return;
  }
  // The overlay goes onto a copy, so the caller's screen keeps its own last row.
  TextScreen shown = screen;
  std::copy(overlay->begin(), overlay->end(), shown.data() + TextScreen::offsetOf(TextScreen::Rows, 1));
  onFrame(shown, now_);
}

// True means a key is waiting. From clock 0, pause(500) with a key timed at 200000 stops at
// 200000; an untimed group not yet begun is ignored, so the clock reaches 500000.
bool ScriptedPlatform::pause(int milliseconds) {
  pauses.push_back(milliseconds);
  const int64_t end = now_ + int64_t{milliseconds} * 1000;
  if (!groups_.empty() && !groups_.front().keys.empty()) {
    const Group& g = groups_.front();
    if (inGroup_ || arrived(g)) {  // waiting before the pause began: it runs its time
      now_ = end;
      return true;
    }
    if (g.at >= 0 && g.at <= end) {
      now_ = g.at;
      return true;
    }
  }
  now_ = end;
  return false;
}

bool ScriptedPlatform::waitInputUntil(int64_t deadline) {
  sleeps.push_back(deadline);
  if (!groups_.empty() && groups_.front().at >= 0 && groups_.front().at <= deadline) {
    // max keeps the clock from running back when the key's time has already passed.
    now_ = std::max(now_, groups_.front().at);
    return true;
  }
  now_ = std::max(now_, deadline);
  return false;
}

bool ScriptedPlatform::pollKey(Key& key) {
  if (groups_.empty() || groups_.front().keys.empty()) return false;
  if (!inGroup_ && !arrived(groups_.front())) return false;
  auto& front = groups_.front().keys;
  key = front.front();
  front.erase(front.begin());
  if (front.empty()) {
    // The flag describes the front group; left set, it would make the next group look already
    // pressed.
    groups_.pop_front();
    inGroup_ = false;
  }
  return true;
}

Key ScriptedPlatform::waitKey() {
  while (!groups_.empty() && groups_.front().keys.empty()) groups_.pop_front();
  if (groups_.empty()) throw InputEnded{};
  // An untimed group has -1 here, so the clock stays put.
  now_ = std::max(now_, groups_.front().at);
  auto& front = groups_.front().keys;
  Key k = front.front();
  front.erase(front.begin());
  if (front.empty()) {
    groups_.pop_front();
    inGroup_ = false;
  } else {
    inGroup_ = true;
  }
  return k;
}

bool ScriptedPlatform::runShell(std::string_view commandLine, TextScreen& screen) {
  if (isDirCommand(commandLine)) {
    listBufferFiles(screen, folder_);
    return true;
  }
  ++shellRuns;
  return shellHook ? shellHook() : true;
}

std::filesystem::path ScriptedPlatform::resolveName(std::string_view name) {
  return resolveDosName(folder_, name, listing_.get());
}

void ScriptedPlatform::holdFolderListing(bool hold) { listing_.hold(hold); }

}  // namespace kob
