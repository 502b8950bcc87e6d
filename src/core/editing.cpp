// In-place editing of the screen: typing (overwrite or insert), Backspace, Del, inserting and
// deleting rows, the Tab stops and the clear menu. Shifts move whole cells, character and
// attribute together.
#include "core/editing.h"

#include <cstring>
#include <string>

#include "ansi/trace.h"
#include "console/big5.h"
#include "console/kept_screen.h"
#include "core/editor.h"

namespace kob {

namespace {

constexpr uint8_t kBlankChar = 32;
constexpr uint8_t kBlankAttr = 0x07;

void copyCell(TextScreen& scr, int r, int fromCol, int toCol) {
  scr.setCell(r, toCol, scr.readChar(r, fromCol), scr.readAttr(r, fromCol));
}

void copyRow(TextScreen& scr, int fromRow, int toRow) {
  std::memmove(scr.data() + TextScreen::offsetOf(toRow, 1), scr.data() + TextScreen::offsetOf(fromRow, 1),
               160);
}

void blankRow(TextScreen& scr, int r) {
  for (int c = 1; c <= 80; ++c) scr.setCell(r, c, kBlankChar, kBlankAttr);
}

constexpr std::string_view kEraseLine = "\x1b[K";

}  // namespace

void typeKey(Editor& ed) {
  auto& st = ed.st;
  TextScreen& scr = ed.con.screen();
  const uint8_t b = st.lastKey.b0;
  if (st.half == DrawState::Half::LeadRefused) {
    st.half = DrawState::Half::None;
    return;
  }
  // While tracing, a byte the console acts on could not replay as the cell it is typed into:
  // refused, as Alt-M refuses it (a first byte typed before it still waits).
  if (ed.trace.refuses(b)) {
    ed.con.soundCue(1);
    return;
  }
  // A two-byte character cannot begin in the last cell: its second byte would go over row 1 and
  // playback would scroll the picture. Refused with its partner, as Alt-Z refuses a symbol there.
  const bool first = ed.trace.waitsForPartner(b);
  if (first && st.cursorRow == 24 && st.cursorCol == 80) {
    ed.con.soundCue(1);
    st.half = DrawState::Half::LeadRefused;
    return;
  }
  st.half = first ? DrawState::Half::LeadTyped : DrawState::Half::None;
  if (st.insertMode == 1) {
    for (int c = 79; c >= st.cursorCol; --c) copyCell(scr, st.cursorRow, c, c + 1);
  }
  ed.con.setCursor(st.cursorRow, st.cursorCol);
  const char ch = static_cast<char>(b);
  ed.con.writeText(std::string_view(&ch, 1));
  ed.trace.typedByte(b);
  if (++st.cursorCol > 80) {
    st.cursorCol = 1;
    if (++st.cursorRow == 25) st.cursorRow = 1;
  }
}

void backspaceKey(Editor& ed) {
  auto& st = ed.st;
  if (st.cursorCol <= 1) return;
  TextScreen& scr = ed.con.screen();
  for (int c = st.cursorCol - 1; c <= 79; ++c) copyCell(scr, st.cursorRow, c + 1, c);
  scr.setCell(st.cursorRow, 80, kBlankChar, kBlankAttr);
  --st.cursorCol;
}

void deleteKey(Editor& ed) {
  auto& st = ed.st;
  TextScreen& scr = ed.con.screen();
  for (int c = st.cursorCol; c <= 79; ++c) copyCell(scr, st.cursorRow, c + 1, c);
  scr.setCell(st.cursorRow, 80, kBlankChar, kBlankAttr);
}

void insertRow(Editor& ed) {
  auto& st = ed.st;
  if (st.cursorRow < 1 || st.cursorRow > 24) return;  // the status line is never touched
  TextScreen& scr = ed.con.screen();
  for (int r = 23; r >= st.cursorRow; --r) copyRow(scr, r, r + 1);
  blankRow(scr, st.cursorRow);
}

void deleteRow(Editor& ed) {
  auto& st = ed.st;
  if (st.cursorRow < 1 || st.cursorRow > 24) return;
  TextScreen& scr = ed.con.screen();
  for (int r = st.cursorRow; r <= 23; ++r) copyRow(scr, r + 1, r);
  blankRow(scr, 24);
}

void tabKey(Editor& ed) {
  auto& st = ed.st;
  int col = 10 * ((st.cursorCol + 1) / 10) + 10;
  st.cursorCol = static_cast<int16_t>(col > 80 ? 1 : col);
}

void homeKey(Editor& ed) { ed.st.cursorCol = 1; }
void endKey(Editor& ed) { ed.st.cursorCol = 80; }

void clearMenu(Editor& ed) {
  auto& st = ed.st;
  auto& con = ed.con;
  con.setColours(2, 0);
  KeptScreen kept(con, kDialogSnapshot);
  drawDialogBox(ed.prompt(), 1, 1, 11, 27, 6, B5("**各種清除功能**"),
                {B5("Ｒ:清除游標右側"), B5("Ｌ: .. 游標左側"), B5("Ｗ: .. 游標所在行"), B5("Ｂ: .. 游標右下半畫面"),
                 B5("Ｔ: .. 游標右上半畫面"), B5("Ｓ: .. 整個畫面"), B5("ESC:返回前畫面"), B5("選擇:-=> ")});

  st.lastKey = Key{};
  // A click on an item's line chooses it; on the last one it leaves.
  static constexpr ClickChoice kItems[] = {{3, 2, 26, 'R'}, {4, 2, 26, 'L'}, {5, 2, 26, 'W'}, {6, 2, 26, 'B'},
                                           {7, 2, 26, 'T'}, {8, 2, 26, 'S'}, {9, 2, 26, 27}};
  std::string choice;
  fieldEditor(ed.prompt(), 1, "rlwbtsRLWBTS", choice, "[]", kItems);
  choice = upperCase(choice);
  // The dispatcher sees the choice as the last key (its later tests read lastKey); the choice
  // itself is carried out from the local text below.
  st.lastKey = choice.empty() ? Key{} : Key::byte(static_cast<uint8_t>(choice[0]));
  kept.restore();

  const char fn = choice.empty() ? '\0' : choice[0];
  const int row = st.cursorRow, col = st.cursorCol;
  // The clears are drawn first and recorded after: each positioning record starts where the
  // records before it left playback's cursor, and the reference ends where the last one leaves
  // it (relative mode) or where the writes left the screen cursor (row 1, column 1 after S).
  Trace& trace = ed.trace;
  selectDrawingColours(ed.prompt());
  switch (fn) {
    case 'S':
      con.clearScreen();
      trace.code("\x1b[2J");
      trace.placedText(row, col, "");
      break;
    case 'W':
      con.writeAt(row, 1, std::string(80, ' '));
      trace.placedText(row, 1, "");
      trace.code(kEraseLine);
      trace.placedText(row, col, "");
      break;
    case 'L': {
      const std::string blanks(static_cast<size_t>(col), ' ');
      con.writeAt(row, 1, blanks);
      trace.placedText(row, 1, blanks);
      break;
    }
    case 'R':
      con.writeAt(row, col, std::string(static_cast<size_t>(81 - col), ' '));
      trace.placedText(row, col, kEraseLine);
      break;
    case 'T': {
      const std::string blanks(static_cast<size_t>(col), ' ');
      con.writeAt(row, 1, blanks);
      for (int r = 1; r < row; ++r) con.writeAt(r, 1, std::string(80, ' '));
      for (int r = 1; r < row; ++r) trace.placedText(r, 1, kEraseLine);
      trace.placedText(row, 1, blanks);
      break;
    }
    case 'B':
      con.writeAt(row, col, std::string(static_cast<size_t>(81 - col), ' '));
      for (int r = row + 1; r <= 24; ++r) con.writeAt(r, 1, std::string(80, ' '));
      for (int r = row + 1; r <= 24; ++r) trace.placedText(r, 1, kEraseLine);
      trace.placedText(row, col, kEraseLine);
      break;
    default:
      break;  // Esc or an empty field: nothing cleared, nothing recorded
  }
  selectDrawingColours(ed.prompt());
}

}  // namespace kob
