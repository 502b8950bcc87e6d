// The help page (Alt-H), the exit question (Alt-X) and the shell escape (Alt-O).
#include "core/help_exit_shell.h"

#include "console/big5.h"
#include "console/kept_screen.h"
#include "core/editor.h"
#include "core/key_bindings.h"
#include "files/buffer_files.h"

namespace kob {

namespace {

// The page: between its rules the editing keys and the Alt keys, laid out from the binding table.
std::vector<std::string> helpPageLines(bool colourMode) {
  std::vector<std::string> lines = {B5("-------------------------- 功能鍵說明 --------------------------------")};
  auto addBlock = [&](HelpBlock block) {
    for (std::string& line : keyHelpLines(block, colourMode)) lines.push_back(std::move(line));
  };
  addBlock(HelpBlock::EditingKeys);
  lines.push_back(B5("----------------------------------------------------------------------"));
  addBlock(HelpBlock::AltKeys);
  lines.push_back(B5("-------------------------------------< 按任意鍵繼續 >----------------"));
  return lines;
}

}  // namespace

const std::vector<std::string>& helpLines() {
  static const std::vector<std::string> lines = helpPageLines(false);
  return lines;
}

const std::vector<std::string>& helpLines(bool colourMode) {
  if (!colourMode) return helpLines();
  static const std::vector<std::string> lines = helpPageLines(true);
  return lines;
}

void helpPage(Editor& ed) {
  auto& con = ed.con;
  con.setColours(2, 0);
  KeptScreen kept(con, kPageSnapshot);
  con.clearScreen();
  for (const std::string& line : helpLines(ed.colourMode)) con.writeText(line, true);
  ed.st.lastKey = Key::byte(con.waitAnyKeyByte());
  kept.restore();
  selectDrawingColours(ed.prompt());
}

void exitPrompt(Editor& ed) {
  auto& con = ed.con;
  con.setColours(2, 0);
  con.writeAt(25, 1, std::string(79, ' '));
  con.setCursor(25, 1);
  con.soundCue(1);  // the cues sound only while the sound is on
  con.soundCue(3);
  con.writeText(B5("離開KOBALTINE確定嗎? (YN) "));
  const uint8_t b = con.waitKeyByte();
  ed.st.lastKey = Key::byte(b);
  if (b == 'Y' || b == 'y') throw ProgramExit{};  // the caller closes every file
  con.writeAt(25, 1, std::string(79, ' '));
  selectDrawingColours(ed.prompt());
}

// After the shell the notice of the file check stays up for a moment, so the user sees it flash.
constexpr int kNoticeFlashMs = 150;

void shellEscape(Editor& ed) {
  auto& con = ed.con;
  KeptScreen kept(con, kDialogSnapshot);
  con.runShell("command");  // a shell that cannot start just returns here
  kept.restore();
  systemFileCheck(ed.recorder(), kNoticeFlashMs);
}

}  // namespace kob
