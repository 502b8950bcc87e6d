// The snapshot loader on arbitrary files: it succeeds exactly when the mark is there and the
// file holds the bytes its header counts; then it copies those bytes from offset 0 and
// nothing else, and a failed load leaves the screen as it was. A save of the result reads back
// the same screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "console/scripted_platform.h"
#include "fuzz_file_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kob::TextScreen;
  kobfuzz::putFile("Screen1.sav", std::string_view(reinterpret_cast<const char*>(data), size));
  kob::ScriptedPlatform plat(kobfuzz::workFolder());
  const int16_t soundOn = 0;
  kob::Console con(plat, soundOn);
  for (int i = 0; i < TextScreen::Bytes; ++i) con.setScreenByte(i, static_cast<uint8_t>(i * 13));
  uint8_t before[TextScreen::Bytes];
  std::memcpy(before, con.screen().data(), sizeof before);

  const bool ok = con.tryLoadScreen("screen1.SAV") == kob::Console::LoadResult::Ok;
  size_t count = size >= 7 ? static_cast<size_t>(data[5] | (data[6] << 8)) : 0;
  if (count > TextScreen::Bytes) count = TextScreen::Bytes;
  const bool expected = size >= 7 && data[0] == 0xFD && size - 7 >= count;
  if (ok != expected) std::abort();
  const uint8_t* mem = con.screen().data();
  if (ok) {
    if (std::memcmp(mem, data + 7, count) != 0) std::abort();
    if (std::memcmp(mem + count, before + count, TextScreen::Bytes - count) != 0) std::abort();
  } else if (std::memcmp(mem, before, sizeof before) != 0) {
    std::abort();
  }

  uint8_t loaded[TextScreen::Bytes];
  std::memcpy(loaded, mem, sizeof loaded);
  con.saveScreen("Screen1.sav");
  con.clearScreen();
  con.loadScreen("Screen1.sav");
  if (std::memcmp(con.screen().data(), loaded, sizeof loaded) != 0) std::abort();
  return 0;
}
