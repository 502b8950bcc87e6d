#include "core/key_bindings.h"

#include <algorithm>
#include <array>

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
    showMessage(ed, B5("以相對座標追縱"));
    st.coordMode = CoordMode::Relative;
    takeRelativeReference(ed);
  } else {
    showMessage(ed, B5("以絕對座標追縱"));
    st.coordMode = CoordMode::Absolute;
  }
  ed.con.pause(kCoordPauseMs);
  restoreSlot(ed, 2);
}

void switchGridMode(Editor& ed) {
  auto& st = ed.st;
  if (st.gridMode == GridMode::On) {
    showMessage(ed, B5("格線功能:(關)"));
    st.gridMode = GridMode::Off;
    if (st.traceMode == TraceMode::Grid) {
      closeTraceFile(ed);
      st.traceFileName.clear();
      st.traceMode = TraceMode::Off;
    }
  } else {
    showMessage(ed, B5("格線功能:(開)"));
    st.gridMode = GridMode::On;
    st.prevGridKey = Key{};
  }
  ed.con.pause(kGridPauseMs);
  restoreSlot(ed, 2);
}

const KeyBinding kBindings[] = {
    {keys::AltB, macroDialog, 'B', "設定各種巨集檔案", ""},
    {keys::AltC, [](Editor& ed) { attributeDialog(ed); }, 'C', "各種屬性碼選擇", ""},
    {keys::AltD, blockToMacro, 'D', "設定Block產生巨集檔(角色)", ""},
    {keys::AltE, clearMenu, 'E', "清除畫面資料的各種功能", ""},
    {keys::AltF, fileMenu, 'F', "檔案/暫存區的處理", ""},
    {keys::AltG, switchGridMode, 'G', "格線模態切換", ""},
    {keys::AltH, helpPage, 'H', "功能說明(本畫面)", ""},
    {keys::AltI, insertRow, 'I', "在游標位置插入一列", ""},
    {keys::AltJ, [](Editor& ed) { cursorCodeDialog(ed); }, 'J', "ANSI 游標移動碼選擇", ""},
    {keys::AltK, [](Editor& ed) { functionKeyDialog(ed, ed.functionKeys); }, 'K', "功能鍵 F1-F10 設定", ""},
    {keys::AltL, [](Editor& ed) { colourDialog(ed); }, 'L', "", "顏色選擇 (前景16色/背景8色)"},
    {keys::AltM, [](Editor& ed) { paintHalf(ed); }, 'M', "", "游標所在半格塗上目前顏色 (雙色字)"},
    {keys::AltN, redoStep, 'N', "重做復原掉的步驟", ""},
    {keys::AltO, shellEscape, 'O', "Shell to DOS", ""},
    {keys::AltP, playbackView, 'P', "秀 ANSI 效果", ""},
    {keys::AltQ, switchSound, 'Q', "聲音開關", ""},
    {keys::AltR, switchCoordMode, 'R', "絕對與相對座標切換  (僅追縱模態有效)", ""},
    {keys::AltS, [](Editor& ed) { gridStyleDialog(ed, ed); }, 'S', "格線形式選擇 (共有六種)", ""},
    {keys::AltT, traceModeDialog, 'T', "追縱型式選擇 (共有五種)", ""},
    {keys::AltU, undoStep, 'U', "復原上一步驟(含追縱記錄)", ""},
    {keys::AltV, textView, 'V', "觀看暫存檔內容 (PE2 型式)", ""},
    {keys::AltW, [](Editor& ed) { markPosition(ed); }, 'W', "將目前游標位置記入 Buffer", ""},
    {keys::AltX, exitPrompt, 'X', "離開程式 (會問您是否確定)", ""},
    {keys::AltY, deleteRow, 'Y', "刪除游標所在列", ""},
    {keys::AltZ, insertSymbol, 'Z', "特殊符號查表輸入", ""},
    // Not on the help page, which has no room for it.
    {keys::AltA, [](Editor& ed) { takeColoursAtCursor(ed); }, 0, "", ""},
    {keys::Backspace, backspaceKey, 0, "", ""},
    {keys::Tab, tabKey, 0, "", ""},
};

// The right half of a help line starts in column 38.
constexpr size_t kRightHalf = 37;

}  // namespace

std::span<const KeyBinding> keyBindings() { return kBindings; }

std::vector<std::string> altKeyHelpLines(bool colourMode) {
  std::vector<const KeyBinding*> shown;
  for (const KeyBinding& b : kBindings)
    if (b.letter != 0) shown.push_back(&b);
  std::sort(shown.begin(), shown.end(), [](const KeyBinding* a, const KeyBinding* b) { return a->letter < b->letter; });
  auto half = [&](const KeyBinding& b) {
    const std::string_view text = colourMode && !b.colourHelp.empty() ? b.colourHelp : b.help;
    std::string s = std::string("ALT-") + b.letter + " :";
    if (!text.empty()) s += ' ' + toBig5(text);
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
