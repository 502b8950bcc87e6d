// The text import (file menu item C) of an arbitrary file: each of its first lines, cut at 80
// bytes, stands from column 1 of its row on the kept screen, and the rows below keep the
// picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "console/scripted_platform.h"
#include "core/editor.h"
#include "files/screen_io.h"
#include "files/text_lines.h"
#include "fuzz_file_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  kobfuzz::putFile("in.txt", file);
  kob::ScriptedPlatform plat(kobfuzz::workFolder());
  kob::Editor ed(plat);
  ed.st.soundOn = 0;
  for (int i = 0; i < 24 * 160; ++i) ed.con.setScreenByte(i, static_cast<uint8_t>(i * 7));
  const std::vector<uint8_t> picture(ed.con.screen().data(), ed.con.screen().data() + 24 * 160);
  ed.con.saveScreen(kob::kMenuSnapshot);  // as the file menu keeps the picture
  plat.feedText("in.txt\r");
  kob::importScreenText(ed.prompt(), ed.fileNames());
  ed.con.loadScreen(kob::kMenuSnapshot);

  // Fewer than 24 lines: nothing scrolls and the model is simple.
  std::vector<std::string> lines;
  std::istringstream in(file);
  std::string line;
  while (lines.size() < 25 && kob::readCutLine(in, line, 80)) lines.push_back(line);
  if (lines.size() >= 24) return 0;
  for (int r = 1; r <= 24; ++r) {
    const uint8_t* row = ed.con.screen().data() + (r - 1) * 160;
    const uint8_t* was = picture.data() + (r - 1) * 160;
    size_t from = 0;
    if (static_cast<size_t>(r) <= lines.size()) {
      const std::string& l = lines[static_cast<size_t>(r - 1)];
      for (size_t c = 0; c < l.size(); ++c)
        if (row[2 * c] != static_cast<uint8_t>(l[c])) std::abort();
      from = l.size();
    }
    for (size_t c = from; c < 80; ++c)
      if (row[2 * c] != was[2 * c] && !(static_cast<size_t>(r) <= lines.size() && c == from)) std::abort();
  }
  return 0;
}
