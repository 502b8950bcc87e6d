#include "console/console.h"

#include <cstdio>
#include <fstream>
#include <strings.h>

#include "console/dir_listing.h"
#include "console/fatal.h"

namespace kob {

Console::Console(Platform& platform, const int16_t& soundOn)
    : platform_(platform), soundOn_(soundOn), ansi_(screen_, [this] {
        if (soundOn_ == 1) platform_.tone(800, 0.5);
      }) {}

Key Console::nextFromPlatform(bool wait) {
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

void Console::dropWaitingKey() {
  if (pendingPos_ < pendingFkey_.size()) return;  // the rest of a function-key text is kept
  Key k;
  platform_.pollKey(k);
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
  present();
  platform_.pause(milliseconds);
}

void Console::openConsole() { ansi_.open(); }
void Console::consoleWrite(std::string_view bytes, bool newline) {
  ansi_.write(bytes);
  if (newline) ansi_.write("\r\n");
}
void Console::closeConsole() { ansi_.close(); }

bool Console::trySaveScreen(std::string_view name) {
  std::ofstream f(platform_.resolveName(name), std::ios::binary | std::ios::trunc);
  if (!f) return false;
  const char header[7] = {'\xFD', '\x00', '\xB0', '\x00', '\x00', '\xA0', '\x0F'};
  f.write(header, 7);
  f.write(reinterpret_cast<const char*>(screen_.data()), TextScreen::Bytes);
  f.flush();
  return static_cast<bool>(f);
}

Console::LoadResult Console::tryLoadScreen(std::string_view name) {
  std::ifstream f(platform_.resolveName(name), std::ios::binary);
  if (!f) return LoadResult::Missing;
  unsigned char h[7];
  f.read(reinterpret_cast<char*>(h), 7);
  if (f.gcount() != 7 || h[0] != 0xFD) return LoadResult::Bad;
  int count = h[5] | (h[6] << 8);
  if (count > TextScreen::Bytes) count = TextScreen::Bytes;  // never past screen memory
  // Read into a copy so that a short file leaves the screen as it was.
  std::array<uint8_t, TextScreen::Bytes> buf;
  f.read(reinterpret_cast<char*>(buf.data()), count);
  if (f.gcount() != count) return LoadResult::Bad;
  std::copy(buf.begin(), buf.begin() + count, screen_.data());
  return LoadResult::Ok;
}

void Console::saveScreen(std::string_view name) {
  if (!trySaveScreen(name)) throw FatalStop{"Disk full", {}};
}

void Console::loadScreen(std::string_view name) {
  switch (tryLoadScreen(name)) {
    case LoadResult::Ok:
      return;
    case LoadResult::Missing:
      throw FatalStop{"File not found", {}};
    case LoadResult::Bad:
      throw FatalStop{"Bad file mode", {}};
  }
}

bool Console::runShell(std::string_view commandLine) {
  if (strncasecmp(std::string(commandLine).c_str(), "dir", 3) == 0) {
    listBufferFiles(*this);
    return true;
  }
  return platform_.runShell();
}

}  // namespace kob
