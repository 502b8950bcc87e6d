#include "core/status_line.h"


#include "ansi/trace.h"
#include "console/big5.h"
#include "core/editor.h"

namespace kob {

namespace {
// n right-aligned in at least width positions, as printf's "%*d" writes it, at p; the end.
char* rightAligned(char* p, long n, int width) {
  char digits[24];
  char* d = digits + sizeof digits;
  unsigned long u = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  do {
    *--d = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (n < 0) *--d = '-';
  for (long len = digits + sizeof digits - d; len < width; ++len) *p++ = ' ';
  while (d < digits + sizeof digits) *p++ = *d++;
  return p;
}

std::string_view upTo(const char* buf, const char* end) {
  return std::string_view(buf, static_cast<size_t>(end - buf));
}
}  // namespace

void drawStatusLine(Editor& ed) {
  auto& st = ed.st;
  auto& con = ed.con;
  char buf[32];

  con.setColours(2, 0);
  con.writeAt(25, 1, B5("ALT-H 操作說明 "));

  // The text of the cell under the cursor, which the status line shows.
  st.cellText = cellTextAt(con.screen(), st.cursorRow, st.cursorCol);
  st.cellFirstByte = static_cast<uint8_t>(st.cellText[0]);

  long freeMem = con.freeTextMemory();
  if (freeMem > 999999) freeMem = 999999;
  if (freeMem < 0) freeMem = 0;
  con.writeAt(25, 16, "Free: ");
  con.writeText(upTo(buf, rightAligned(buf, freeMem, 6)));
  con.writeText(" ");

  con.setColours(st.drawingForeground(), st.bgColour);
  // Colour mode shows in this field's label; every field keeps its place.
  con.writeAt(25, 28, ed.colourMode ? B5("彩色 ") : B5("屬性 "));

  con.setColours(2, 0);
  con.writeAt(25, 33, st.coordMode == CoordMode::Absolute ? B5("絕對 ") : B5("相對 "));

  char* p = rightAligned(buf, st.refRow, 2);
  *p++ = '/';
  p = rightAligned(p, st.refCol, 2);
  *p++ = '(';
  p = rightAligned(p, st.macroSet, 2);
  *p++ = ')';
  con.writeAt(25, 38, upTo(buf, p));

  con.writeAt(25, 47, "   ");
  con.writeAt(25, 47, st.cellText);
  // A terminal draws a character in one colour: a mark tells that its halves have two.
  if (ed.colourMode && st.cellText.size() == 2 &&
      con.readAttr(st.cursorRow, st.cursorCol) != con.readAttr(st.cursorRow, st.cursorCol + 1))
    con.writeAt(25, 49, "*");

  con.writeAt(25, 50, B5("記錄: "));
  p = buf;
  *p++ = st.traceMode;
  *p++ = ' ';
  p = rightAligned(p, st.traceBufferNo, 1);
  *p++ = ' ';
  con.writeText(upTo(buf, p));

  p = buf;
  *p++ = '<';
  *p++ = ' ';
  p = rightAligned(p, st.cursorRow, 2);
  *p++ = ' ';
  p = rightAligned(p, st.cursorCol, 2);
  for (const char c : {' ', '>', ' '}) *p++ = c;
  con.writeAt(25, 60, upTo(buf, p));

  if (st.insertMode == 1) {
    con.writeAt(25, 70, B5("插入 "));
    con.setCursorShape(true, 7, 15);
  } else {
    con.writeAt(25, 70, B5("覆蓋 "));
    con.setCursorShape(true, 13, 15);
  }
  con.writeAt(25, 75, st.gridMode == GridMode::On ? B5("格線") : std::string_view("    "));

  con.setColours(st.drawingForeground(), st.bgColour);
}

}  // namespace kob
