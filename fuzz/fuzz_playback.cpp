// Arbitrary files played into the screen: the result is the plain interpreter's for the file's
// lines sent whole without their line ends, and the cursor stays on the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "ansi_console_reference.h"
#include "console/scripted_platform.h"
#include "core/editor.h"
#include "files/text_lines.h"
#include "fuzz_file_rig.h"
#include "macros/playback.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  kobfuzz::putFile("play.ans", bytes);
  kob::ScriptedPlatform plat(kobfuzz::workFolder());
  kob::Editor ed(plat);
  ed.st.soundOn = 0;
  const int row = 1 + static_cast<int>(size % 24), col = 1 + static_cast<int>(size % 80);
  ed.con.setCursor(row, col);
  ed.st.playFileName = "play.ans";
  kob::playFile(ed.player());

  kob::TextScreen refScreen;
  refScreen.setCursor(row, col);
  kobref::RefConsole ref(refScreen);
  ref.open();
  std::istringstream in(bytes);
  std::string line;
  while (kob::readLine(in, line)) ref.write(line);
  ref.close();

  const kob::TextScreen& scr = ed.con.screen();
  if (std::memcmp(scr.data(), refScreen.data(), kob::TextScreen::Bytes) != 0) std::abort();
  if (scr.cursorRow() != refScreen.cursorRow() || scr.cursorCol() != refScreen.cursorCol()) std::abort();
  if (scr.screenCursorRow() < 1 || scr.screenCursorRow() > 25 || scr.screenCursorCol() < 1 ||
      scr.screenCursorCol() > 80)
    std::abort();
  return 0;
}
