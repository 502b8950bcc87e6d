// The symbol picker over an arbitrary Special.Tab, moved by keys the data chooses: the
// picked symbol is what the table's cut line holds under the picker's cursor (one byte, or two
// when the first is above 128 left of column 80), the picker's cursor stays on the table, and
// the picture is exactly as before when the picker closes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "console/scripted_platform.h"
#include "core/editor.h"
#include "files/text_lines.h"
#include "fuzz_file_rig.h"
#include "macros/symbol_picker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string table(reinterpret_cast<const char*>(data + 1), size - 1);
  kobfuzz::putFile("Special.Tab", table);
  kob::ScriptedPlatform plat(kobfuzz::workFolder());
  kob::Editor ed(plat);
  ed.st.soundOn = 0;
  for (int i = 0; i < 24 * 160; ++i) ed.con.setScreenByte(i, static_cast<uint8_t>(i * 7));
  std::vector<uint8_t> before(ed.con.screen().data(), ed.con.screen().data() + kob::TextScreen::Bytes);

  static const kob::Key moves[4] = {kob::keys::Up, kob::keys::Down, kob::keys::Left, kob::keys::Right};
  for (int i = 0; i < 8; ++i) plat.feed(moves[(data[0] >> (i % 4 * 2)) & 3]);
  plat.feed(data[0] & 1 ? kob::keys::Esc : kob::keys::Enter);
  const std::string symbol = kob::symbolPicker(ed.prompt(), ed.platform, ed.st);

  const int r = ed.st.pickRow, c = ed.st.pickCol;
  if (r < 1 || r > 24 || c < 1 || c > 80) std::abort();
  if (std::memcmp(ed.con.screen().data(), before.data(), 24 * 160) != 0) std::abort();
  if (data[0] & 1) {
    if (!symbol.empty()) std::abort();
    return 0;
  }
  // What the table shows at (r, c): its cut lines from row 1, blanks elsewhere (a table of 24
  // lines or more scrolls as it is shown, which this model leaves out).
  std::istringstream count(table);
  std::string line, rowText(80, ' ');
  int lines = 0;
  while (kob::readCutLine(count, line, 80)) ++lines;
  if (lines >= 24) return 0;
  std::istringstream in(table);
  for (int i = 1; i <= r && kob::readCutLine(in, line, 80); ++i)
    if (i == r) rowText = line + std::string(80 - line.size(), ' ');
  std::string want(1, rowText[static_cast<size_t>(c - 1)]);
  if (static_cast<uint8_t>(want[0]) > 128 && c < 80) want += rowText[static_cast<size_t>(c)];
  if (symbol != want) std::abort();
  return 0;
}
