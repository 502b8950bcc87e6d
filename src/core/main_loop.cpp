#include "core/main_loop.h"

#include <algorithm>

#include "ansi/trace.h"
#include "core/editing.h"
#include "core/editor.h"
#include "core/key_bindings.h"
#include "core/mouse.h"
#include "core/status_line.h"
#include "core/undo.h"
#include "macros/macro_dialog.h"

namespace kob {

namespace {

bool isArrow(const Key& k) {
  return k == keys::Up || k == keys::Down || k == keys::Left || k == keys::Right;
}

bool isMovementKey(const Key& k) {
  return isArrow(k) || k == keys::AltUp || k == keys::AltDown || k == keys::AltLeft || k == keys::AltRight;
}

bool opposite(const Key& a, const Key& b) {
  return (a == keys::Up && b == keys::Down) || (a == keys::Down && b == keys::Up) ||
         (a == keys::Left && b == keys::Right) || (a == keys::Right && b == keys::Left);
}

bool inRange(const Key& k, const Key& lo, const Key& hi) {
  return k.extended() && k.scan() >= lo.scan() && k.scan() <= hi.scan();
}

// First group: at most one action.
void firstGroup(Editor& ed) {
  auto& st = ed.st;
  const Key k = st.lastKey;
  if (k == keys::Enter) {
    ++st.cursorRow;
    st.cursorCol = 1;
    if (st.cursorRow == 25) st.cursorRow = 1;
    return;
  }
  for (const KeyBinding& b : keyBindings()) {
    if (k == b.key) {
      b.op(ed);
      return;
    }
  }
  if (inRange(k, keys::AltFn(1), keys::AltFn(10))) {
    macroSetKey(ed);
    return;
  }
  if (inRange(k, keys::AltDigit(1), keys::AltDigit(10))) {
    macroEntryKey(ed);
    return;
  }
}

void moveCursor(EditorState& st) {
  const Key k = st.lastKey;
  if (k == keys::Up) {
    if (--st.cursorRow == 0) st.cursorRow = 24;
  } else if (k == keys::Down) {
    if (++st.cursorRow == 25) st.cursorRow = 1;
  } else if (k == keys::Left) {
    if (--st.cursorCol == 0) {
      st.cursorCol = 80;
      if (--st.cursorRow == 0) st.cursorRow = 24;
    }
  } else if (k == keys::Right) {
    if (++st.cursorCol > 80) {
      st.cursorCol = 1;
      if (++st.cursorRow == 25) st.cursorRow = 1;
    }
  }
}

void editingKeys(Editor& ed) {
  auto& st = ed.st;
  const Key k = st.lastKey;
  if (k == keys::Ins) st.insertMode = static_cast<int16_t>(1 - st.insertMode);
  if (k == keys::Del) deleteKey(ed);
  if (k == keys::Home) homeKey(ed);
  if (k == keys::End) endKey(ed);
  if (k == keys::PgDn) pageDownTrace(ed);
}

// Second group: grid keys, move tracing, cursor movement, editing keys.
void secondGroup(Editor& ed) {
  auto& st = ed.st;
  bool skipMoveTrace = false;
  if (st.gridMode == GridMode::On) {
    if (isArrow(st.lastKey)) {
      st.gridReverse = opposite(st.prevGridKey, st.lastKey) ? 1 : 0;
      st.prevGridKey = st.lastKey;
      gridStep(ed);
      editingKeys(ed);
      return;
    }
    const Key k = st.lastKey;
    Key plain{};
    if (k == keys::AltUp) plain = keys::Up;
    if (k == keys::AltDown) plain = keys::Down;
    if (k == keys::AltLeft) plain = keys::Left;
    if (k == keys::AltRight) plain = keys::Right;
    if (!plain.empty()) {
      st.gridReverse = 0;
      st.lastKey = plain;
      skipMoveTrace = true;
    }
  }
  if (!skipMoveTrace && st.traceMode == TraceMode::Move && isArrow(st.lastKey)) recordMoveStep(ed);
  moveCursor(st);
  editingKeys(ed);
}

}  // namespace

void dispatchKey(Editor& ed) {
  firstGroup(ed);
  secondGroup(ed);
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
