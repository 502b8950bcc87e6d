#include "core/key_bindings.h"

#include "ansi/code_dialogs.h"
#include "ansi/colour_dialog.h"
#include "ansi/trace.h"
#include "ansi/trace_dialogs.h"
#include "console/big5.h"
#include "core/editing.h"
#include "core/editor.h"
#include "core/help_exit_shell.h"
#include "core/undo.h"
#include "files/file_menu.h"
#include "grid/grid_dialog.h"
#include "macros/block_macro.h"
#include "macros/function_key_dialog.h"
#include "macros/macro_dialog.h"
#include "macros/playback_views.h"
#include "macros/symbol_picker.h"

namespace kob {

namespace {

// The pauses of Alt-R and Alt-G: short real waits, Alt-R the longer.
constexpr int kCoordPauseMs = 700;
constexpr int kGridPauseMs = 400;

void switchSound(Editor& ed) { ed.st.soundOn = static_cast<int16_t>(1 - ed.st.soundOn); }

void switchCoordMode(Editor& ed) {
  auto& st = ed.st;
  if (st.coordMode == CoordMode::Absolute) {
    showMessage(ed.prompt(), B5("以相對座標追縱"));
    st.coordMode = CoordMode::Relative;
    ed.trace.takeRelativeReference();
  } else {
    showMessage(ed.prompt(), B5("以絕對座標追縱"));
    st.coordMode = CoordMode::Absolute;
  }
  ed.con.pause(kCoordPauseMs);
  restoreSlot(ed.prompt(), 2);
}

void switchGridMode(Editor& ed) {
  auto& st = ed.st;
  if (st.gridMode == GridMode::On) {
    showMessage(ed.prompt(), B5("格線功能:(關)"));
    st.gridMode = GridMode::Off;
    if (st.traceMode == TraceMode::Grid) {
      ed.trace.file().close();
      st.traceFileName.clear();
      st.traceMode = TraceMode::Off;
    }
  } else {
    showMessage(ed.prompt(), B5("格線功能:(開)"));
    st.gridMode = GridMode::On;
    st.prevGridKey = Key{};
  }
  ed.con.pause(kGridPauseMs);
  restoreSlot(ed.prompt(), 2);
}

bool isArrow(const Key& k) {
  return k == keys::Up || k == keys::Down || k == keys::Left || k == keys::Right;
}

// The plain arrow of an Alt-arrow's direction; empty for any other key.
Key plainArrow(const Key& k) {
  if (k == keys::AltUp) return keys::Up;
  if (k == keys::AltDown) return keys::Down;
  if (k == keys::AltLeft) return keys::Left;
  if (k == keys::AltRight) return keys::Right;
  return Key{};
}

bool opposite(const Key& a, const Key& b) {
  return (a == keys::Up && b == keys::Down) || (a == keys::Down && b == keys::Up) ||
         (a == keys::Left && b == keys::Right) || (a == keys::Right && b == keys::Left);
}

// The cursor one step in the direction of the arrow in lastKey, wrapping round the drawing area.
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

// Enter: the start of the next row, from row 24 the first. Nothing is recorded.
void nextRow(Editor& ed) {
  auto& st = ed.st;
  ++st.cursorRow;
  st.cursorCol = 1;
  if (st.cursorRow == 25) st.cursorRow = 1;
}

// An arrow: in grid mode a step of the box line (which moves the cursor itself); otherwise the
// move is traced first in move tracing, then the cursor moves.
void arrowKey(Editor& ed) {
  auto& st = ed.st;
  if (st.gridMode == GridMode::On) {
    st.gridReverse = opposite(st.prevGridKey, st.lastKey) ? 1 : 0;
    st.prevGridKey = st.lastKey;
    gridStep(ed.gridPen());
    return;
  }
  if (st.traceMode == TraceMode::Move) recordMoveStep(ed.recorder());
  moveCursor(st);
}

// An Alt-arrow: in grid mode the cursor moves as the plain arrow would, drawing and recording
// nothing, and the plain arrow becomes the last key; otherwise nothing.
void altArrowKey(Editor& ed) {
  auto& st = ed.st;
  if (st.gridMode != GridMode::On) return;
  st.gridReverse = 0;
  st.lastKey = plainArrow(st.lastKey);
  moveCursor(st);
}

void switchInsertMode(Editor& ed) { ed.st.insertMode = static_cast<int16_t>(1 - ed.st.insertMode); }

using enum KeyGroup;

constexpr KeyHelp altHelp(std::string_view label, std::string_view text, std::string_view colourText = {}) {
  return {HelpBlock::AltKeys, label, text, colourText};
}
constexpr KeyHelp editingHelp(std::string_view label, std::string_view text) {
  return {HelpBlock::EditingKeys, label, text, {}};
}

// The first pass takes a key by the row that matches it, so the first group's rows may stand in
// any order; the order of the second group's rows is the order of its tests.
constexpr KeyBinding kBindings[] = {
    {keys::AltB, {}, First, macroDialog, altHelp("ALT-B :", "設定各種巨集檔案")},
    {keys::AltC, {}, First, [](Editor& ed) { attributeDialog(ed.recorder()); }, altHelp("ALT-C :", "各種屬性碼選擇")},
    {keys::AltD, {}, First, blockToMacro, altHelp("ALT-D :", "設定Block產生巨集檔(角色)")},
    {keys::AltE, {}, First, clearMenu, altHelp("ALT-E :", "清除畫面資料的各種功能")},
    {keys::AltF, {}, First, fileMenu, altHelp("ALT-F :", "檔案/暫存區的處理")},
    {keys::AltG, {}, First, switchGridMode, altHelp("ALT-G :", "格線模態切換")},
    {keys::AltH, {}, First, helpPage, altHelp("ALT-H :", "功能說明(本畫面)")},
    {keys::AltI, {}, First, insertRow, altHelp("ALT-I :", "在游標位置插入一列")},
    {keys::AltJ, {}, First, [](Editor& ed) { cursorCodeDialog(ed.recorder()); }, altHelp("ALT-J :", "ANSI 游標移動碼選擇")},
    {keys::AltK, {}, First, [](Editor& ed) { functionKeyDialog(ed.prompt(), ed.functionKeys); },
     altHelp("ALT-K :", "功能鍵 F1-F10 設定")},
    {keys::AltL, {}, First, [](Editor& ed) { colourDialog(ed.recorder()); }, altHelp("ALT-L :", "", "顏色選擇 (前景16色/背景8色)")},
    {keys::AltM, {}, First, [](Editor& ed) { paintHalf(ed.recorder()); },
     altHelp("ALT-M :", "", "游標所在半格塗上目前顏色 (雙色字)")},
    {keys::AltN, {}, First, redoStep, altHelp("ALT-N :", "重做復原掉的步驟")},
    {keys::AltO, {}, First, shellEscape, altHelp("ALT-O :", "Shell to DOS")},
    {keys::AltP, {}, First, playbackView, altHelp("ALT-P :", "秀 ANSI 效果")},
    {keys::AltQ, {}, First, switchSound, altHelp("ALT-Q :", "聲音開關")},
    {keys::AltR, {}, First, switchCoordMode, altHelp("ALT-R :", "絕對與相對座標切換  (僅追縱模態有效)")},
    {keys::AltS, {}, First, [](Editor& ed) { gridStyleDialog(ed.prompt(), ed.gridStyles()); }, altHelp("ALT-S :", "格線形式選擇 (共有六種)")},
    {keys::AltT, {}, First, traceModeDialog, altHelp("ALT-T :", "追縱型式選擇 (共有五種)")},
    {keys::AltU, {}, First, undoStep, altHelp("ALT-U :", "復原上一步驟(含追縱記錄)")},
    {keys::AltV, {}, First, textView, altHelp("ALT-V :", "觀看暫存檔內容 (PE2 型式)")},
    {keys::AltW, {}, First, [](Editor& ed) { markPosition(ed.recorder()); }, altHelp("ALT-W :", "將目前游標位置記入 Buffer")},
    {keys::AltX, {}, First, exitPrompt, altHelp("ALT-X :", "離開程式 (會問您是否確定)")},
    {keys::AltY, {}, First, deleteRow, altHelp("ALT-Y :", "刪除游標所在列")},
    {keys::AltZ, {}, First, insertSymbol, altHelp("ALT-Z :", "特殊符號查表輸入")},
    {keys::AltFn(1), keys::AltFn(10), First, macroSetKey, altHelp("ALT-F1 <-> F10 :", "巨集鍵(角色)的叫出")},
    // Not on the help page, which has no room for them.
    {keys::AltA, {}, First, [](Editor& ed) { takeColoursAtCursor(ed.recorder()); }, {}},
    {keys::AltDigit(1), keys::AltDigit(10), First, macroEntryKey, {}},

    {keys::Up, {}, Second, arrowKey, editingHelp("", "上下左右鍵移動游標")},
    {keys::Down, {}, Second, arrowKey, {}},
    {keys::Left, {}, Second, arrowKey, {}},
    {keys::Right, {}, Second, arrowKey, {}},
    {keys::Enter, {}, First, nextRow, editingHelp("Return:", "換行")},
    {keys::Ins, {}, Second, switchInsertMode, editingHelp("Insert:", "插入/覆蓋模式切換")},
    {keys::Del, {}, Second, deleteKey, editingHelp("Delete:", "刪除游標上的字元")},
    {keys::Home, {}, Second, homeKey, editingHelp("Home  :", "游標移至行首")},
    {keys::End, {}, Second, endKey, editingHelp("End   :", "游標移至行尾    ")},
    {keys::Backspace, {}, First, backspaceKey, editingHelp("倒退鍵:", "刪除游標所在左側字元")},
    {keys::Tab, {}, First, tabKey, editingHelp("Tab   :", "游標定點移動")},
    {keys::PgDn, {}, Second, [](Editor& ed) { pageDownTrace(ed.recorder()); }, editingHelp("PGDN  :", "在 Trace By PGDN/Object 時有用")},
    {keys::AltUp, {}, Second, altArrowKey, editingHelp("", "ALT+上下左右鍵(當處於格線模態時, 相當於游標鍵")},
    {keys::AltDown, {}, Second, altArrowKey, {}},
    {keys::AltLeft, {}, Second, altArrowKey, {}},
    {keys::AltRight, {}, Second, altArrowKey, {}},
};

// No key is matched by two rows: the one further down would never act in the first pass.
constexpr bool eachKeyOnce() {
  for (int len = 1; len <= 2; ++len)
    for (int b = 0; b < 256; ++b) {
      const Key k = len == 1 ? Key::byte(static_cast<uint8_t>(b)) : Key::ext(static_cast<uint8_t>(b));
      int rows = 0;
      for (const KeyBinding& row : kBindings) rows += row.matches(k) ? 1 : 0;
      if (rows > 1) return false;
    }
  return true;
}
static_assert(eachKeyOnce());

// The right half of a help line starts in column 38.
constexpr size_t kRightHalf = 37;

}  // namespace

std::span<const KeyBinding> keyBindings() { return kBindings; }

bool isMovementKey(const Key& k) { return isArrow(k) || !plainArrow(k).empty(); }

std::vector<std::string> keyHelpLines(HelpBlock block, bool colourMode) {
  std::vector<const KeyBinding*> shown;
  for (const KeyBinding& b : kBindings)
    if (b.help.block == block) shown.push_back(&b);
  auto half = [&](const KeyBinding& b) {
    const std::string_view text = colourMode && !b.help.colourText.empty() ? b.help.colourText : b.help.text;
    std::string s = toBig5(b.help.label);
    if (!text.empty()) s += (s.empty() ? "" : " ") + toBig5(text);
    return s;
  };
  std::vector<std::string> lines;
  for (size_t i = 0; i < shown.size(); ++i) {
    std::string line = ' ' + half(*shown[i]);
    if (line.size() < kRightHalf && i + 1 < shown.size()) {
      line.resize(kRightHalf, ' ');
      line += half(*shown[++i]);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace kob
