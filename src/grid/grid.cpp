// Not built yet: grid steps only move the cursor.
#include "core/editor.h"
#include "grid/grid.h"

namespace kob {

int neighbourMask(Editor&, int, int) { return 0; }
void gridStep(Editor& ed) {
  auto& st = ed.st;
  if (st.lastKey == keys::Right && st.cursorCol < 78) st.cursorCol += 2;
  if (st.lastKey == keys::Left && st.cursorCol > 2) st.cursorCol -= 2;
  if (st.lastKey == keys::Up && st.cursorRow > 1) --st.cursorRow;
  if (st.lastKey == keys::Down && st.cursorRow < 24) ++st.cursorRow;
}
void gridStyleDialog(Editor&) {}

}  // namespace kob
