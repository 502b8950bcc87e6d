#include "console/scripted_platform.h"

#include "files/dos_names.h"

namespace kob {

ScriptedPlatform::ScriptedPlatform(std::filesystem::path folder) : folder_(std::move(folder)) {}

void ScriptedPlatform::feedText(std::string_view bytes) {
  for (char c : bytes) feed(Key::byte(static_cast<uint8_t>(c)));
}

void ScriptedPlatform::present(const TextScreen& screen) {
  ++presents;
  if (onPresent) onPresent(screen);
}

bool ScriptedPlatform::pollKey(Key& key) {
  if (!inGroup_ || groups_.empty() || groups_.front().empty()) return false;
  key = groups_.front().front();
  groups_.front().erase(groups_.front().begin());
  if (groups_.front().empty()) {
    groups_.pop_front();
    inGroup_ = false;
  }
  return true;
}

Key ScriptedPlatform::waitKey() {
  while (!groups_.empty() && groups_.front().empty()) groups_.pop_front();
  if (groups_.empty()) throw ScriptEnded{};
  Key k = groups_.front().front();
  groups_.front().erase(groups_.front().begin());
  if (groups_.front().empty()) {
    groups_.pop_front();
    inGroup_ = false;
  } else {
    inGroup_ = true;
  }
  return k;
}

bool ScriptedPlatform::runShell() {
  ++shellRuns;
  return shellHook ? shellHook() : true;
}

std::filesystem::path ScriptedPlatform::resolveName(std::string_view name) {
  return resolveDosName(folder_, name);
}

}  // namespace kob
