#include "core/last_picture.h"

#include "console/big5.h"
#include "core/editor.h"

namespace kob {

Editor::Editor(Platform& p) : platform(p), con(p, st.soundOn) {
  con.setSnapshotNotice([this] { snapshotNotice(*this); });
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
