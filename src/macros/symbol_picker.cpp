// The special-symbol picker (Alt-Z): "Special.Tab" shown full-screen, a cursor moved over it,
// the symbol under it written and recorded at the editing cursor.
#include "macros/symbol_picker.h"

#include <string>
#include <string_view>

#include "ansi/trace.h"
#include "console/big5.h"
#include "console/kept_screen.h"
#include "core/editor.h"
#include "console/file_access.h"
#include "files/text_lines.h"

namespace kob {

namespace {

constexpr int kTableLines = 25;
constexpr size_t kLineBytes = 80;

// Shows the table on rows 1..25; false when the file cannot be opened or read.
bool showTable(Console& con, Platform& platform) {
  InFile file;
  if (!file.open(platform.resolveName("Special.Tab"))) return false;
  std::istream& in = file.stream();
  std::string line;
  for (int i = 1; i <= kTableLines && readCutLine(in, line, kLineBytes); ++i) {
    con.setCursor(i, 1);
    con.writeText(line, true);
  }
  if (!file.readFailed()) return true;
  con.clearScreen();  // a table cut short by a read error is no table: nothing of it stays
  return false;
}

// The symbol under the picker's cursor: its byte, and the next cell's byte too when the first
// is above 128 and the cursor is left of column 80.
std::string symbolAt(const Console& con, int row, int col) {
  std::string s(1, static_cast<char>(con.readChar(row, col)));
  if (takesNextByte(con.readChar(row, col)) && col < 80) s.push_back(static_cast<char>(con.readChar(row, col + 1)));
  return s;
}

// The column where the symbol covering (row, col) begins: a click on the second half of a
// Chinese character takes the character.
int symbolStart(const Console& con, int row, int col) {
  for (int c = 1; c < col;) {
    const int width = takesNextByte(con.readChar(row, c)) && c < 80 ? 2 : 1;
    if (c + width > col) return c;
    c += width;
  }
  return col;
}

void showPrompt(Console& con, const MacroState& pick, const std::string& symbol) {
  con.writeAt(25, 1, B5("移動游標鍵選擇所需的符號; 按[Enter]選取; 按[Esc]放棄選取. 目前符號:["));
  con.writeText(symbol);
  con.writeText("] ");
  con.setCursor(pick.pickRow, pick.pickCol);
}

}  // namespace

std::string symbolPicker(Prompt p, Platform& platform, MacroState& st) {
  auto& con = p.con;
  KeptScreen kept(con, kDialogSnapshot);
  con.clearScreen();

  std::string symbol;
  if (showTable(con, platform)) {
    con.setCursor(st.pickRow, st.pickCol);
    symbol = symbolAt(con, st.pickRow, st.pickCol);
    showPrompt(con, st, symbol);
    for (;;) {
      Key k = con.waitInput();
      if (k.isMouse() || k.isPasteMarker()) {
        // A click on a symbol of the table chooses it, as moving there and Enter.
        if (!k.isMouse(MouseAction::Press, MouseButton::Left) || k.row > 24) continue;
        st.pickRow = k.row;
        st.pickCol = static_cast<int16_t>(symbolStart(con, k.row, k.col));
        k = keys::Enter;
      }
      if (k == keys::Up) --st.pickRow;
      if (k == keys::Down) ++st.pickRow;
      if (k == keys::Left) --st.pickCol;
      if (k == keys::Right) ++st.pickCol;
      if (st.pickRow == 0) st.pickRow = 24;
      if (st.pickRow == 25) st.pickRow = 1;
      if (st.pickCol == 0) st.pickCol = 80;
      if (st.pickCol == 81) st.pickCol = 1;
      con.setCursor(st.pickRow, st.pickCol);
      symbol = symbolAt(con, st.pickRow, st.pickCol);
      if (k == keys::Esc) {
        symbol.clear();
        k = keys::Enter;
      }
      p.draw.lastKey = k;
      showPrompt(con, st, symbol);
      if (k == keys::Enter) break;
    }
  } else {
    // askMessage leaves the Enter that closed it in lastKey.
    askMessage(p, B5("特殊符號表 Special.Tab 找不到, 按[Enter]繼續"), "\r");
    symbol.clear();
  }
  kept.restore();
  return symbol;
}

void insertSymbol(Editor& ed) {
  auto& st = ed.st;
  auto& con = ed.con;
  const std::string s = symbolPicker(ed.prompt(), ed.platform, st);
  if (st.cursorRow == 24 && st.cursorCol == 80 && s.size() == 2) {
    con.soundCue(1);  // the second byte would have no cell
  } else {
    con.setCursor(st.cursorRow, st.cursorCol);
    con.writeText(s);
    ed.trace.placedText(st.cursorRow, st.cursorCol, s);
  }
  st.cursorCol = static_cast<int16_t>(st.cursorCol + static_cast<int>(s.size()));
  if (st.cursorCol > 80) {
    st.cursorCol = static_cast<int16_t>(st.cursorCol - 80);
    ++st.cursorRow;
    if (st.cursorRow > 24) st.cursorRow = 1;
  }
}

}  // namespace kob
