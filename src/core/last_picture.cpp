#include "core/last_picture.h"

#include "console/big5.h"
#include "core/editor.h"

namespace kob {

namespace {
constexpr int kNoticePauseMs = 1000;
}

Editor::Editor(Platform& p) : platform(p), con(p, st.soundOn) {
  con.setSnapshotNotice([this] { snapshotNotice(*this); });
}

void showPassingNotice(Editor& ed, std::string_view text) {
  auto& con = ed.con;
  TextScreen& scr = con.screen();
  const int row = scr.cursorRow(), col = scr.cursorCol();
  const bool waiting = scr.waiting();
  const int fg = scr.foreground(), bg = scr.background();
  const SaveUnderSlots::Slot callersSlot = ed.slots.slot[2];

  con.soundCue(1);
  showMessage(ed, text);
  con.pause(kNoticePauseMs);
  restoreSlot(ed, 2);

  ed.slots.slot[2] = callersSlot;
  con.setColours(fg, bg);
  con.setCursor(row, col);
  if (waiting) scr.putByte(scr.readChar(row, col), scr.readAttr(row, col));  // same cell again
}

void snapshotNotice(Editor& ed) { showPassingNotice(ed, B5("畫面暫存檔無法使用, 改存於記憶體")); }

void keepPictureAtExit(Editor& ed) {
  ed.con.trySaveScreen(kLastPicture);  // at the end there is no one left to tell of a failure
  ed.platform.showAtExit(ed.con.screen());
}

void loadLastPicture(Editor& ed) {
  if (ed.blankStart) return;
  ed.con.tryLoadScreen(kLastPicture);  // none, or an unusable one: the screen starts blank
}

}  // namespace kob
