#include "core/editor.h"

#include "console/big5.h"

namespace kob {

namespace {

// The notice of a snapshot file that could not be written or read: the screen is kept in memory.
void snapshotNotice(Editor& ed) { showPassingNotice(ed.prompt(), B5("畫面暫存檔無法使用, 改存於記憶體")); }

}  // namespace

Editor::Editor(Platform& p) : platform(p), con(p, st.soundOn) {
  con.setSnapshotNotice([this] { snapshotNotice(*this); });
}

}  // namespace kob
