// Placeholder until the pop-ups land: the text helpers work, the windows do nothing.
#include "console/popups.h"

#include "core/editor.h"

namespace kob {

void saveSlot(Editor&, int, int, int, int, int) {}
void restoreSlot(Editor&, int) {}
void clearRect(Editor&, int, int, int, int) {}
void drawFrame(Editor&, int, int, int, int) {}
void shadeRect(Editor&, int, int, int, int) {}
void showMessage(Editor&, std::string_view) {}
void askMessage(Editor&, std::string_view, std::string_view) {}
std::string& fieldEditor(Editor&, int, std::string_view, std::string& text, std::string_view) { return text; }
uint8_t waitKeyIn(Editor& ed, std::string_view allowed) {
  for (;;) {
    uint8_t b = ed.con.waitKeyByte();
    if (allowed.find(static_cast<char>(b)) != std::string_view::npos) return b;
    ed.con.soundCue(3);
  }
}
void pressAnyKey(Editor&) {}
std::string numberText(int n) { return std::to_string(n); }
std::string upperCase(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}
void selectDrawingColours(Editor& ed) { ed.con.setColours(ed.st.drawingForeground(), ed.st.bgColour); }

}  // namespace kob
