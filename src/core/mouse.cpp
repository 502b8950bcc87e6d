#include "core/mouse.h"

#include <cstdlib>

#include "ansi/colour_dialog.h"
#include "core/editor.h"
#include "core/main_loop.h"

namespace kob {

namespace {

// More steps than any move across the picture takes: a step that cannot move ends it anyway.
constexpr int kMaxSteps = 2 * (TextScreen::Cols + TextScreen::Rows);

// One arrow key, handled as the dispatcher handles it when typed.
void arrowStep(Editor& ed, const Key& arrow) {
  ed.st.lastKey = arrow;
  dispatchKey(ed);
}

// Arrow steps from the cursor towards (row, col): all the steps of the longer axis first, then
// those of the other. In grid mode a box character is two columns wide and a horizontal step
// moves two, so the cell is reached when the cursor stands on it or on the column before it.
void stepTowards(Editor& ed, int row, int col) {
  auto& st = ed.st;
  const int colStep = st.gridMode == GridMode::On ? 2 : 1;
  auto across = [&] { return std::abs(col - st.cursorCol) / colStep; };
  auto down = [&] { return std::abs(row - st.cursorRow); };
  const bool acrossFirst = across() >= down();
  for (int n = 0; n < kMaxSteps; ++n) {
    const bool goAcross = across() > 0 && (acrossFirst || down() == 0);
    if (!goAcross && down() == 0) return;
    const Key arrow = goAcross ? (col > st.cursorCol ? keys::Right : keys::Left)
                               : (row > st.cursorRow ? keys::Down : keys::Up);
    const int16_t r = st.cursorRow, c = st.cursorCol;
    arrowStep(ed, arrow);
    if (st.cursorRow == r && st.cursorCol == c) return;  // at the edge a step no longer moves
  }
}

void placeCursor(Editor& ed, int row, int col) {
  ed.st.cursorRow = static_cast<int16_t>(row);
  ed.st.cursorCol = static_cast<int16_t>(col);
}

}  // namespace

void endDrag(Editor& ed) {
  if (!ed.dragging) return;
  ed.dragging = false;
  ed.undo.endGroup();
}

void mouseInput(Editor& ed) {
  auto& st = ed.st;
  const Key k = st.lastKey;
  const bool onPicture = k.row >= 1 && k.row <= TextScreen::Rows - 1;
  if (k.isMouse(MouseAction::Press, MouseButton::Left)) {
    endDrag(ed);
    if (!onPicture) return;  // the status line takes no clicks
    placeCursor(ed, k.row, k.col);
    // A drag starts a line of its own: its first step never counts as turning back.
    st.prevGridKey = Key{};
    ed.dragging = true;
    ed.undo.beginGroup();
  } else if (k.isMouse(MouseAction::Drag, MouseButton::Left)) {
    if (!ed.dragging) return;
    // Past the bottom of the picture the pointer pulls along its last row.
    const int row = onPicture ? k.row : TextScreen::Rows - 1;
    if (st.gridMode == GridMode::On || st.traceMode == TraceMode::Move) {
      stepTowards(ed, row, k.col);
    } else {
      placeCursor(ed, row, k.col);
    }
  } else if (k.isMouse(MouseAction::Release, MouseButton::Left)) {
    endDrag(ed);
  } else if (k.isMouse(MouseAction::Press, MouseButton::Right)) {
    if (onPicture) takeColours(ed.recorder(), k.row, k.col);
  }
  // The middle button, the wheel and the other releases do nothing.
}

}  // namespace kob
