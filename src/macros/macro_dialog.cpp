// The macro dialog (Alt-B) that edits the MacroTable and rewrites "Active.Cfg", and the macro
// keys: Alt-F1..Alt-F10 choose a set and offer its entries, Alt-1..Alt-0 play an entry.
#include "macros/macro_dialog.h"

#include <cerrno>
#include <string>

#include "ansi/trace.h"
#include "console/big5.h"
#include "console/kept_screen.h"
#include "core/editor.h"
#include "console/key_table.h"
#include "console/file_access.h"
#include "macros/macro_keys.h"
#include "macros/playback.h"

namespace kob {

namespace {

// A set or entry number from a two-digit field that starts as initial: 0 to go back, 1..10; a
// larger number sounds cue 1 and gives -1, to ask again.
int askNumberUpTo10(Prompt prompt, std::string initial) {
  const int n = fieldNumber(fieldEditor(prompt, 2, "0123456789", initial));
  if (n <= 10) return n;
  prompt.con.soundCue(1);
  return -1;
}

// One line per non-empty entry, sets 1..10 then entries 1..10: blank, set, blank, blank,
// entry, blank, the text as held, CR LF. False when the file could not be written.
bool writeActiveConfig(Editor& ed, ReplaceFault& fault) {
  std::string bytes;
  for (int s = 1; s <= 10; ++s) {
    for (int e = 1; e <= 10; ++e) {
      const std::string& text = ed.macros.at(s, e);
      if (text.empty()) continue;
      bytes += ' ' + numberText(s) + "  " + numberText(e) + ' ' + text + "\r\n";
    }
  }
  // Whole or not at all, and never through a link: a new file renamed over the old one.
  return replaceFile(ed.platform.resolveName("Active.Cfg"), bytes, &fault);
}

// What stands in the way of Active.Cfg, in the editor's own words.
std::string unsavedConfigText(const ReplaceFault& fault) {
  std::string why;
  switch (fault.kind) {
    case ReplaceFault::Kind::Link:
      why = B5("是連結");
      break;
    case ReplaceFault::Kind::Folder:
      why = B5("是目錄");
      break;
    case ReplaceFault::Kind::NotRegular:
      why = B5("不是一般檔案");
      break;
    default:
      why = fault.err == EACCES || fault.err == EPERM || fault.err == EROFS ? B5("不能寫入")
            : fault.err == ENOSPC || fault.err == EDQUOT                   ? B5("磁碟已滿")
                                                                             : B5("寫入錯誤");
  }
  return B5("Active.Cfg 未存(") + why + B5("), 巨集修改只在這次有效");
}

// The entry list of set s and the entry question, until 0 is given.
void editSet(Editor& ed, int s) {
  auto& con = ed.con;
  for (;;) {
    con.setCursor(5, 1);
    for (int e = 1; e <= 10; ++e) con.writeText("No. " + numberText(e) + "=" + ed.macros.at(s, e), true);
    con.writeText("", true);
    const int row = con.screenCursorRow();
    con.writeText(B5("輸入欲修改子巨集代號(1-10): "));
    const int e = askNumberUpTo10(ed.prompt(), "0");
    if (e == 0) return;
    if (e < 0) continue;
    // The next row, scrolling the dialog's rows 1..24 when long entries have pushed the
    // question down to row 24 (row 25 is the status line).
    con.setCursor(row, 1);
    con.writeText("", true);
    con.writeText(B5("改成:"));
    // Enter gives the 12 blank-padded characters of the field; Esc the old text unchanged.
    std::string text = ed.macros.at(s, e);
    fieldEditor(ed.prompt(), 12, "", text);
    ed.macros.at(s, e) = text;
  }
}

}  // namespace

void macroDialog(Editor& ed) {
  auto& con = ed.con;
  KeptScreen kept(con, kPageSnapshot);
  con.setColours(2, 0);
  for (;;) {
    con.clearScreen();
    con.writeAt(1, 1, B5("巨集鍵設定"));
    con.writeAt(3, 1, B5("請輸入間接巨集代號(1-10): "));
    const int s = askNumberUpTo10(ed.prompt(), "0 ");
    if (s == 0) break;
    if (s < 0) continue;
    editSet(ed, s);
  }
  kept.restore();
  // The table stays in effect when the file cannot be written; the cue and a passing message
  // tell the user what was not saved and why.
  ReplaceFault fault;
  if (!writeActiveConfig(ed, fault)) showPassingNotice(ed.prompt(), unsavedConfigText(fault));
  selectDrawingColours(ed.prompt());
}

void macroSetKey(Editor& ed) {
  auto& st = ed.st;
  auto& con = ed.con;
  const int n = macroSetNumber(ed.keyTable, st.lastKey);
  if (n < 1 || n > 10) return;
  con.setColours(2, 0);
  st.macroSet = static_cast<int16_t>(n);

  con.writeAt(25, 1, std::string(79, ' '));
  std::string prompt = ' ' + numberText(n) + ' ' + B5("請選擇");
  for (int e = 1; e <= 10; ++e)
    if (!ed.macros.at(n, e).empty()) prompt += ' ' + numberText(e);
  prompt += "-->";
  con.writeAt(25, 1, prompt);

  const uint8_t b = con.waitKeyByte();
  con.setCursor(st.cursorRow, st.cursorCol);
  if (b >= '0' && b <= '9') {
    const int i = b == '0' ? 10 : b - '0';
    st.playFileName = ed.macros.at(n, i);
    if (st.playFileName.empty()) {
      PausedTrace(ed.trace).resume();  // an empty entry plays nothing: the trace buffer is only reopened
    } else {
      // playFile closes the TraceFile itself once the line end and the position are recorded,
      // and reopens it; handing it over open is what lets the entry be recorded while tracing.
      playFile(ed.player());
    }
  }
  selectDrawingColours(ed.prompt());
}

void macroEntryKey(Editor& ed) {
  auto& st = ed.st;
  const int i = macroEntryNumber(ed.keyTable, st.lastKey);
  if (i < 1 || i > 10) return;
  ed.con.setColours(2, 0);
  ed.con.setCursor(st.cursorRow, st.cursorCol);
  st.playFileName = ed.macros.at(st.macroSet, i);
  playFile(ed.player());
  selectDrawingColours(ed.prompt());
}

}  // namespace kob
