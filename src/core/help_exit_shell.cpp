// Only the exit question so far.
#include "core/help_exit_shell.h"

#include "console/big5.h"
#include "core/editor.h"

namespace kob {

const std::vector<std::string>& helpLines() {
  static const std::vector<std::string> lines;
  return lines;
}
void helpPage(Editor&) {}
void exitPrompt(Editor& ed) {
  ed.con.setColours(2, 0);
  ed.con.writeAt(25, 1, std::string(79, ' '));
  ed.con.setCursor(25, 1);
  ed.con.soundCue(1);
  ed.con.soundCue(3);
  ed.con.writeText(B5("離開KOBALTINE確定嗎? (YN) "));
  uint8_t b = ed.con.waitKeyByte();
  ed.st.lastKey = Key::byte(b);
  if (b == 'Y' || b == 'y') throw ProgramExit{};
  ed.con.writeAt(25, 1, std::string(79, ' '));
  selectDrawingColours(ed);
}
void shellEscape(Editor&) {}

}  // namespace kob
