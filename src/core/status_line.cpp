#include "core/status_line.h"

#include <cstdio>

#include "ansi/trace.h"
#include "console/big5.h"
#include "core/editor.h"

namespace kob {

namespace {
// n right-aligned in width positions, written into buf (no allocation).
std::string_view rightAligned(char* buf, size_t size, long n, int width) {
  int len = std::snprintf(buf, size, "%*ld", width, n);
  return std::string_view(buf, static_cast<size_t>(len));
}
}  // namespace

void drawStatusLine(Editor& ed) {
  auto& st = ed.st;
  auto& con = ed.con;
  char buf[32];

  con.setColours(2, 0);
  con.writeAt(25, 1, B5("ALT-H 操作說明 "));

  readCellText(ed);

  long freeMem = con.freeTextMemory();
  if (freeMem > 999999) freeMem = 999999;
  if (freeMem < 0) freeMem = 0;
  con.writeAt(25, 16, "Free: ");
  con.writeText(rightAligned(buf, sizeof buf, freeMem, 6));
  con.writeText(" ");

  con.setColours(st.drawingForeground(), st.bgColour);
  // Colour mode shows in this field's label; every field keeps its place.
  con.writeAt(25, 28, ed.colourMode ? B5("彩色 ") : B5("屬性 "));

  con.setColours(2, 0);
  con.writeAt(25, 33, st.coordMode == CoordMode::Absolute ? B5("絕對 ") : B5("相對 "));

  int len = std::snprintf(buf, sizeof buf, "%2d/%2d(%2d)", st.refRow, st.refCol, st.macroSet);
  con.writeAt(25, 38, std::string_view(buf, static_cast<size_t>(len)));

  con.writeAt(25, 47, "   ");
  con.writeAt(25, 47, st.cellText);
  // A terminal draws a character in one colour: a mark tells that its halves have two.
  if (ed.colourMode && st.cellText.size() == 2 &&
      con.readAttr(st.cursorRow, st.cursorCol) != con.readAttr(st.cursorRow, st.cursorCol + 1))
    con.writeAt(25, 49, "*");

  con.writeAt(25, 50, B5("記錄: "));
  len = std::snprintf(buf, sizeof buf, "%c %1d ", st.traceMode, st.traceBufferNo);
  con.writeText(std::string_view(buf, static_cast<size_t>(len)));

  len = std::snprintf(buf, sizeof buf, "< %2d %2d > ", st.cursorRow, st.cursorCol);
  con.writeAt(25, 60, std::string_view(buf, static_cast<size_t>(len)));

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
