// Typing only, until in-place editing lands.
#include "core/editing.h"

#include "core/editor.h"

namespace kob {

void typeKey(Editor& ed) {
  auto& st = ed.st;
  ed.con.setCursor(st.cursorRow, st.cursorCol);
  char b = static_cast<char>(st.lastKey.b0);
  ed.con.writeText(std::string_view(&b, 1));
  if (++st.cursorCol > 80) {
    st.cursorCol = 1;
    if (++st.cursorRow == 25) st.cursorRow = 1;
  }
}
void backspaceKey(Editor&) {}
void deleteKey(Editor&) {}
void insertRow(Editor&) {}
void deleteRow(Editor&) {}
void tabKey(Editor&) {}
void clearMenu(Editor&) {}

}  // namespace kob
