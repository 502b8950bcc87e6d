#include "console/console.h"

#include <cstdio>
#include <algorithm>
#include <cerrno>
#include <strings.h>

#include "console/dir_listing.h"
#include "console/file_access.h"

namespace kob {

Console::Console(Platform& platform, const int16_t& soundOn)
    : platform_(platform), soundOn_(soundOn), ansi_(screen_, [this] {
        if (soundOn_ == 1) platform_.tone(800, 0.5);
      }) {}

Key Console::nextFromPlatform(bool wait) {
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

Key Console::readKey() { return nextFromPlatform(false); }
Key Console::waitKey() { return nextFromPlatform(true); }

void Console::dropWaitingRepeat(const Key& k) {
  if (!held_.empty() || pendingPos_ < pendingFkey_.size()) return;  // a function-key text is kept
  const Key next = nextFromPlatform(false);
  if (next != k) held_ = next;
}

uint8_t Console::waitKeyByte() {
  Key k = waitKey();
  return k.extended() ? 0 : k.b0;
}

void Console::setFunctionKeyText(int n, std::string_view text) {
  if (n < 1 || n > 10) return;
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
  const bool inHand = !held_.empty() || pendingPos_ < pendingFkey_.size();
  present();
  if (platform_.pause(milliseconds) || inHand) keyArrivedInPause_ = true;
}

void Console::openConsole() { ansi_.open(); }
void Console::consoleWrite(std::string_view bytes, bool newline) {
  ansi_.write(bytes);
  if (newline) ansi_.write("\r\n");
}
void Console::closeConsole() { ansi_.close(); }

bool Console::isSnapshotName(std::string_view name) {
  const std::string given = platform_.resolveName(name).lexically_normal().string();
  for (std::string_view snap : {"Screen1.sav", "Screen2.sav", "screen.sav"}) {
    const std::string own = platform_.resolveName(snap).lexically_normal().string();
    if (strcasecmp(given.c_str(), own.c_str()) == 0) return true;
  }
  return false;
}

namespace {

constexpr char kSnapshotHeader[7] = {'\xFD', '\x00', '\xB0', '\x00', '\x00', '\xA0', '\x0F'};

// One slot per name, whatever its spelling: DOS names ignore letter case and trailing blanks.
std::string slotName(std::string_view name) {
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
  if (noticeShown_) return;
  noticeShown_ = true;
  if (snapshotNotice_) {
    snapshotNotice_();
  } else {
    soundCue(1);
  }
}

bool Console::trySaveScreen(std::string_view name) {
  std::string bytes(kSnapshotHeader, sizeof kSnapshotHeader);
  bytes.append(reinterpret_cast<const char*>(screen_.data()), TextScreen::Bytes);
  return replaceFile(platform_.resolveName(name), bytes);
}

Console::LoadResult Console::readSnapshotFile(std::string_view name,
                                              std::array<uint8_t, TextScreen::Bytes>& bytes, int& count) {
  InFile f;
  int err = 0;
  if (!f.open(platform_.resolveName(name), err)) return err == ENOENT ? LoadResult::Missing : LoadResult::Bad;
  std::istream& in = f.stream();
  unsigned char h[7];
  in.read(reinterpret_cast<char*>(h), 7);
  if (in.gcount() != 7 || h[0] != 0xFD) return LoadResult::Bad;
  count = h[5] | (h[6] << 8);
  if (count > TextScreen::Bytes) count = TextScreen::Bytes;  // never past screen memory
  in.read(reinterpret_cast<char*>(bytes.data()), count);
  if (in.gcount() != count) return LoadResult::Bad;
  return LoadResult::Ok;
}

Console::LoadResult Console::tryLoadScreen(std::string_view name) {
  // Read into a copy so that a short file leaves the screen as it was.
  std::array<uint8_t, TextScreen::Bytes> buf;
  int count = 0;
  const LoadResult r = readSnapshotFile(name, buf, count);
  if (r == LoadResult::Ok) std::copy(buf.begin(), buf.begin() + count, screen_.data());
  return r;
}

bool Console::snapshotBytes(std::string_view name, std::array<uint8_t, TextScreen::Bytes>& bytes, int& count) {
  KeptSnapshot* k = kept(name, false);
  if (k != nullptr && !k->fileCurrent) {
    bytes = k->bytes;
    count = TextScreen::Bytes;
    return true;
  }
  if (readSnapshotFile(name, bytes, count) == LoadResult::Ok) return true;
  if (k == nullptr) return false;
  bytes = k->bytes;
  count = TextScreen::Bytes;
  return true;
}

void Console::saveScreen(std::string_view name) {
  KeptSnapshot& k = *kept(name, true);
  std::copy(screen_.data(), screen_.data() + TextScreen::Bytes, k.bytes.begin());
  k.fileCurrent = trySaveScreen(name);
  if (k.fileCurrent) {
    noticeShown_ = false;
  } else {
    snapshotFailed();
  }
}

void Console::loadScreen(std::string_view name) {
  KeptSnapshot* k = kept(name, false);
  if (k != nullptr && !k->fileCurrent) {
    std::copy(k->bytes.begin(), k->bytes.end(), screen_.data());
    return;
  }
  if (tryLoadScreen(name) == LoadResult::Ok) return;
  if (k != nullptr) std::copy(k->bytes.begin(), k->bytes.end(), screen_.data());
  snapshotFailed();  // with no copy at all the screen stays as it is
}

bool Console::runShell(std::string_view commandLine) {
  if (strncasecmp(std::string(commandLine).c_str(), "dir", 3) == 0) {
    listBufferFiles(*this);
    return true;
  }
  return platform_.runShell();
}

}  // namespace kob
