#include "core/main_loop.h"

#include <algorithm>

#include "core/editing.h"
#include "core/editor.h"
#include "core/key_bindings.h"
#include "core/mouse.h"
#include "core/status_line.h"
#include "core/undo.h"

namespace kob {

// The first pass takes at most one row; the second runs every row that matches the last key when
// its turn comes, in the table's order.
void dispatchKey(Editor& ed) {
  const auto rows = keyBindings();
  const auto first = std::find_if(rows.begin(), rows.end(), [&](const KeyBinding& b) {
    return b.group == KeyGroup::First && b.matches(ed.st.lastKey);
  });
  if (first != rows.end()) first->op(ed);
  for (const KeyBinding& b : rows)
    if (b.group == KeyGroup::Second && b.matches(ed.st.lastKey)) b.op(ed);
}

void handleKey(Editor& ed) {
  const Key k = ed.st.lastKey;
  if (k.isMouse()) {
    ed.st.half = DrawState::Half::None;  // a partner byte comes right after its first byte
    mouseInput(ed);
  } else if (k == keys::Backspace || k == keys::Enter || k == keys::Tab || k.extended()) {
    ed.st.half = DrawState::Half::None;
    dispatchKey(ed);
  } else if (k.len == 1 && k.b0 > 15) {
    typeKey(ed);
  }
}

void mainLoop(Editor& ed) {
  auto& st = ed.st;
  ed.undo.pictureChanged();
  for (;;) {
    st.lastKey = Key{};
    ed.con.setCursor(st.cursorRow, st.cursorCol);
    st.lastKey = ed.con.waitInput();
    // A paste is typed as its keys, and is one step for undo.
    if (st.lastKey.isPasteMarker()) {
      endDrag(ed);
      if (st.lastKey == keys::PasteBegin) {
        ed.undo.beginGroup();
      } else {
        ed.undo.endGroup();
      }
      continue;
    }
    if (!st.lastKey.isMouse()) endDrag(ed);
    // While drawing box lines or tracing moves, a waiting auto-repeat of the movement key just
    // read is dropped, so that a held arrow does not overshoot a line. Text, other keys and keys
    // that queued while the editor itself paused are never dropped.
    const bool queuedInPause = ed.con.takeKeyArrivedInPause();
    if ((st.traceMode == TraceMode::Grid || st.gridMode == GridMode::On || st.traceMode == TraceMode::Move) && !queuedInPause &&
        isMovementKey(st.lastKey))
      ed.con.dropWaitingRepeat(st.lastKey);
    ed.undo.beforeKey(ed);
    handleKey(ed);
    // The cursor stays on the drawing area whatever an operation left behind.
    st.cursorRow = std::clamp<int16_t>(st.cursorRow, 1, 24);
    st.cursorCol = std::clamp<int16_t>(st.cursorCol, 1, 80);
    ed.undo.afterKey(ed);
    drawStatusLine(ed);
  }
}

}  // namespace kob
