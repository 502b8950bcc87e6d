// The TraceMode dialog: the mode, the object and its lifetime, the trace buffer.
#include "ansi/trace_dialogs.h"

#include "ansi/trace.h"
#include "console/big5.h"
#include "console/dos_names.h"
#include "console/kept_screen.h"
#include "core/editor.h"
#include "files/buffer_files.h"

namespace kob {

namespace {

// Places the cursor and asks for the trace buffer until one is chosen.
void chooseBufferAt(Recorder rec, int row, int col) {
  // chooseTraceBuffer() takes its place on the screen from the cursor, and its questions move the
  // cursor, so it is put back before each try. A refused try just asks again: this loop has no way
  // out without a buffer.
  do {
    rec.con.setCursor(row, col);
  } while (!chooseTraceBuffer(rec));
}

// Both answers go straight into the trace state, and neither loop can be cancelled. A text of
// blanks alone counts as empty, because the trailing blanks are cut before the test.
void askObject(Recorder rec) {
  auto& st = rec.st;
  for (;;) {
    rec.con.writeAt(10, 3, B5("動畫物件:"));
    std::string text;
    fieldEditor(rec.prompt(), 40, "", text);
    st.objectText = trimTrailingBlanks(text);
    if (!st.objectText.empty()) break;
    rec.con.soundCue(1);
  }
  for (;;) {
    rec.con.writeAt(11, 3, B5("畫幾次後消失(1-200) "));
    std::string text;
    fieldEditor(rec.prompt(), 3, "0123456789", text);
    const int n = fieldNumber(text);
    // Three digits let 201 to 999 be typed as well. The upper bound matches objectTrail, whose
    // slots run from 1 to 200, so a higher limit needs a larger array.
    if (n >= 1 && n <= 200) {
      st.objectLimit = static_cast<int16_t>(n);
      break;
    }
    rec.con.soundCue(1);
  }
}

}  // namespace

void traceModeDialog(Editor& ed) {
  auto& st = ed.st;
  auto& con = ed.con;
  KeptScreen kept(con, kDialogSnapshot);
  drawDialogBox(ed.prompt(), 1, 1, 13, 60, 20, B5("ANSI 畫面資料追縱"),
                {B5("Ｏ－物件, 按[PgDn]鍵顯示物件並存入暫存區"), B5("Ｐ－按[PgDn]鍵, 將游標所在資料存入暫存區"),
                 B5("Ｇ－格線, 用游標移動鍵畫格線並存入暫存區"), B5("Ｍ－移動, 將游標鍵所經畫面位置一一存入暫存區"),
                 B5("Ｋ－輸入, 輸入什麼就存什麼"), B5("Ｎ－取消追縱功能"), B5("選擇:--=>")});

  // A click on a mode's line chooses it.
  static constexpr ClickChoice kModes[] = {{3, 2, 59, 'O'}, {4, 2, 59, 'P'}, {5, 2, 59, 'G'},
                                           {6, 2, 59, 'M'}, {7, 2, 59, 'K'}, {8, 2, 59, 'N'}};
  std::string choice;
  // Both cases are let through and folded to upper case below, because the switch compares with
  // the capital letters of TraceMode. The clicks deliver the same capitals.
  fieldEditor(ed.prompt(), 1, "OPGMKNopgmkn", choice, "[]", kModes);
  choice = upperCase(choice);
  const char mode = choice.empty() ? '\0' : choice[0];

  switch (mode) {
    case TraceMode::Object:
      askObject(ed.recorder());
      st.traceMode = TraceMode::Object;
      chooseBufferAt(ed.recorder(), 12, 3);
      // The count starts over only once a buffer is chosen, so a new object begins with none of
      // its limit used.
      st.objectCount = 0;
      break;
    case TraceMode::Grid:
      st.traceMode = TraceMode::Grid;
      con.writeAt(11, 3, B5("目前格線型式如下; 按 ALT-S 可選擇其它種類.."));
      con.writeAt(12, 3, st.gridItemsText);
      // Row 10 is free for the question, as the grid style already stands on rows 11 and 12. The
      // grid is switched on after the buffer is settled.
      chooseBufferAt(ed.recorder(), 10, 3);
      st.gridMode = GridMode::On;
      break;
    case TraceMode::Position:
    case TraceMode::Move:
    case TraceMode::Keys:
      // The case labels are the mode letters themselves, so the choice can be stored as it is.
      st.traceMode = mode;
      chooseBufferAt(ed.recorder(), 10, 3);
      break;
    case TraceMode::Off:
      st.traceMode = TraceMode::Off;
      st.traceBufferNo = 0;
      ed.trace.file().close();
      st.traceFileName.clear();
      break;
    default:
      break;  // Esc or an empty field: nothing changes
  }

  kept.restore();
  selectDrawingColours(ed.prompt());
}

bool chooseTraceBuffer(Recorder rec) {
  auto& st = rec.st;
  auto& con = rec.con;
  con.setColours(2, 0);
  // Remembered because the second question is written over the first, from the same cell.
  const int row = con.screenCursorRow(), col = con.screenCursorCol();
  con.writeText(B5("動畫資料暫存區(1-9):"));
  std::string digit;
  fieldEditor(rec.prompt(), 1, "123456789", digit);
  // An empty field gets past the field's digit filter, so it is caught here. The test also
  // guarantees that the buffer number computed below lies in 1 to 9.
  if (digit.size() != 1 || digit[0] < '1' || digit[0] > '9') {
    rec.trace.file().close();
    selectDrawingColours(rec.prompt());
    return false;
  }
  const std::string name = bufferFileName(digit);
  con.setCursor(row, col);
  con.writeText(B5("清除原暫存資料?(y/n) "));
  std::string answer = "Y";
  fieldEditor(rec.prompt(), 1, "ynYN", answer);
  rec.trace.file().close();
  // Any answer but y or Y, an empty one included, keeps the old contents.
  const bool empty = answer == "Y" || answer == "y";
  // A file that cannot be opened shows up at the first record (the write-failure message).
  rec.trace.startBuffer(rec.platform.resolveName(name), empty);
  st.traceBufferNo = static_cast<int16_t>(digit[0] - '0');
  st.traceFileName = name;
  selectDrawingColours(rec.prompt());
  return true;
}

}  // namespace kob
