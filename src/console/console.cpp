/*
 * Stands between the program and the Platform for keys, sounds, terminal output and saved screens.
 * Key reads end in nextAny, which serves a held key first, then the rest of a function key's text,
 * then the platform; nextFromPlatform filters the result for the caller. Saved screens are kept in
 * memory under a normalised name and may also be written to a file, with fileCurrent recording
 * whether that file holds the same picture.
 */
#include "console/console.h"

#include <cstdio>
#include <algorithm>
#include <cerrno>
#include <strings.h>

#include "console/file_access.h"
#include "console/snapshot_format.h"

namespace kob {

Console::Console(Platform& platform, const int16_t& soundOn)
    : platform_(platform), soundOn_(soundOn), ansi_(screen_, [this] {
        if (soundOn_ == 1) platform_.tone(800, 0.5);
      }) {}

Key Console::nextFromPlatform(bool wait, Take take) {
  for (;;) {
    const Key k = nextAny(wait);
    // A key of a kind the caller did not ask for is discarded, not kept for a later read. An empty
    // key ends the loop, so a read without waiting returns at once when nothing is there.
    if (k.empty() || take == Take::All || (take == Take::KeysAndClicks ? k.isKeyOrClick() : k.isKeyboardKey()))
      return k;
  }
}

Key Console::nextAny(bool wait) {
  if (!held_.empty()) {
    const Key k = held_;
    held_ = Key{};
    return k;
  }
  for (;;) {
    if (pendingPos_ < pendingFkey_.size())
      return Key::byte(static_cast<uint8_t>(pendingFkey_[pendingPos_++]));
    Key k;
    if (wait) {
      // Shows what has been drawn before blocking, or the user would face an outdated screen.
      present();
      k = platform_.waitKey();
    } else if (!platform_.pollKey(k)) {
      return Key{};
    }
    if (k == keys::Untypable) {
      soundCue(3);  // a character without a Big5 code types nothing
      if (!wait) return Key{};
      continue;
    }
    // Scan codes 59..68 are F1 to F10, stored at 0..9. The loop then delivers the text byte by
    // byte through the check at its top.
    if (k.extended() && k.scan() >= 59 && k.scan() <= 68) {
      // A function key types its text; an empty text delivers nothing.
      pendingFkey_ = fkeyText_[static_cast<size_t>(k.scan() - 59)];
      pendingPos_ = 0;
      if (pendingFkey_.empty() && !wait) return Key{};
      continue;
    }
    return k;
  }
}

Key Console::readKey() { return nextFromPlatform(false, Take::Keys); }
Key Console::waitKey() { return nextFromPlatform(true, Take::Keys); }
Key Console::waitInput() { return nextFromPlatform(true, Take::All); }

void Console::dropWaitingRepeat(const Key& k) {
  if (!held_.empty() || pendingPos_ < pendingFkey_.size()) return;  // a function-key text is kept
  const Key next = nextFromPlatform(false, Take::All);
  // Only a key equal to k is dropped. A different one has already left the platform, so it is held
  // for the next read; if none was waiting, held_ just stays empty.
  if (next != k) held_ = next;
}

uint8_t Console::waitKeyByte() {
  Key k = waitKey();
  return k.extended() ? 0 : k.b0;
}

uint8_t Console::waitAnyKeyByte() {
  Key k = nextFromPlatform(true, Take::KeysAndClicks);
  // Anything that is not a single byte, such as a click, still ends the wait but is reported as 0.
  return k.len == 1 ? k.b0 : 0;
}

void Console::setFunctionKeyText(int n, std::string_view text) {
  if (n < 1 || n > 10) return;
  // Keeps at most 15 bytes of the text.
  fkeyText_[static_cast<size_t>(n - 1)] = std::string(text.substr(0, 15));
}

void Console::tone(double hz, double ticks) { platform_.tone(hz, ticks); }

void Console::soundCue(int n) {
  if (soundOn_ != 1) return;
  switch (n) {
    case 1:
      tone(1900, 0.5);
      tone(1800, 1.0);
      tone(2100, 0.5);
      tone(3000, 0.5);
      break;
    case 2:
      tone(150, 0.3);
      break;
    case 3:
      for (int i = 0; i < 3; ++i) {
        tone(1000, 0.3);
        tone(1100, 0.3);
      }
      break;
    default:
      break;
  }
}

void Console::pause(int milliseconds) {
  // Input already taken from the platform would not be noticed by its pause, so it is counted here
  // as well.
  const bool inHand = !held_.empty() || pendingPos_ < pendingFkey_.size();
  present();
  // The platform call stands first so that input in hand does not skip the pause itself.
  if (platform_.pause(milliseconds) || inHand) keyArrivedInPause_ = true;
}

void Console::openConsole() { ansi_.open(); }
void Console::consoleWrite(std::string_view bytes, bool newline) {
  ansi_.write(bytes);
  if (newline) ansi_.write("\r\n");
}
void Console::closeConsole() { ansi_.close(); }

bool Console::isSnapshotName(std::string_view name) {
  // Both names are resolved and normalised before comparing, so a different path to the same place
  // still matches.
  const std::string given = platform_.resolveName(name).lexically_normal().string();
  for (std::string_view snap : {kPageSnapshot, kDialogSnapshot, kViewSnapshot}) {
    const std::string own = platform_.resolveName(snap).lexically_normal().string();
    if (strcasecmp(given.c_str(), own.c_str()) == 0) return true;
  }
  return false;
}

namespace {

// One slot per name, whatever its spelling: DOS names ignore letter case and trailing blanks.
std::string slotName(std::string_view name) {
  // "PAGE.SCR " and "page.scr" share one slot.
  std::string n(name);
  while (!n.empty() && n.back() == ' ') n.pop_back();
  for (char& ch : n)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  return n;
}

}  // namespace

Console::KeptSnapshot* Console::kept(std::string_view name, bool create) {
  const std::string key = slotName(name);
  auto it = kept_.find(key);
  if (it != kept_.end()) return &it->second;
  return create ? &kept_[key] : nullptr;
}

void Console::snapshotFailed() {
  // One notice covers a run of failures; the next successful file save in saveScreen allows a new
  // one.
  if (noticeShown_) return;
  noticeShown_ = true;
  if (snapshotNotice_) {
    snapshotNotice_();
  } else {
    soundCue(1);
  }
}

bool Console::trySaveScreen(std::string_view name, ReplaceFault* fault) {
  return rewriteFile(platform_.resolveName(name), encodeSnapshot(screen_), fault);
}

Console::LoadResult Console::readSnapshotFile(std::string_view name, Snapshot& snapshot) {
  InFile f;
  int err = 0;
  if (!f.open(platform_.resolveName(name), err)) return err == ENOENT ? LoadResult::Missing : LoadResult::Bad;
  return snapshot.read(f.stream()) ? LoadResult::Ok : LoadResult::Bad;
}

Console::LoadResult Console::tryLoadScreen(std::string_view name) {
  // Read into a copy so that a short file leaves the screen as it was.
  Snapshot read;
  const LoadResult r = readSnapshotFile(name, read);
  if (r == LoadResult::Ok) read.applyTo(screen_);
  return r;
}

std::optional<Snapshot> Console::snapshot(std::string_view name) {
  KeptSnapshot* k = kept(name, false);
  // The file is older than memory or was never written, so memory wins. Otherwise the file is read
  // first, and the kept copy serves only if that fails.
  if (k != nullptr && !k->fileCurrent) return k->snapshot;
  Snapshot read;
  if (readSnapshotFile(name, read) == LoadResult::Ok) return read;
  if (k == nullptr) return std::nullopt;
  return k->snapshot;
}

void Console::saveScreen(std::string_view name, SnapshotStore store) {
  KeptSnapshot& k = *kept(name, true);
  k.snapshot = Snapshot(screen_);
  // Cleared before any return, so that a memory-only save or a failed write does not let
  // snapshot() prefer an older file.
  k.fileCurrent = false;
  if (store == SnapshotStore::MemoryOnly) return;
  k.fileCurrent = trySaveScreen(name);
  if (k.fileCurrent) {
    noticeShown_ = false;
  } else {
    snapshotFailed();
  }
}

void Console::loadScreen(std::string_view name) {
  // Unlike snapshot(), uses the kept copy without looking at the file, even when the two are
  // marked as equal.
  if (KeptSnapshot* k = kept(name, false)) {
    k->snapshot.applyTo(screen_);
    return;
  }
  if (tryLoadScreen(name) != LoadResult::Ok) snapshotFailed();  // the screen stays as it is
}

bool Console::runShell(std::string_view commandLine) { return platform_.runShell(commandLine, screen_); }

}  // namespace kob
