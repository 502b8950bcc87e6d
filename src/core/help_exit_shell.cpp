// The help page (Alt-H), the exit question (Alt-X) and the shell escape (Alt-O).
#include "core/help_exit_shell.h"

#include "console/big5.h"
#include "console/kept_screen.h"
#include "core/editor.h"
#include "files/buffer_files.h"

namespace kob {

const std::vector<std::string>& helpLines() {
  static const std::vector<std::string> lines = {
      B5("-------------------------- 功能鍵說明 --------------------------------"),
      B5(" 上下左右鍵移動游標                  Return: 換行"),
      B5(" Insert: 插入/覆蓋模式切換           Delete: 刪除游標上的字元"),
      B5(" Home  : 游標移至行首                End   : 游標移至行尾    "),
      B5(" 倒退鍵: 刪除游標所在左側字元        Tab   : 游標定點移動"),
      B5(" PGDN  : 在 Trace By PGDN/Object 時有用"),
      B5(" ALT+上下左右鍵(當處於格線模態時, 相當於游標鍵"),
      B5("----------------------------------------------------------------------"),
      B5(" ALT-B : 設定各種巨集檔案            ALT-C : 各種屬性碼選擇"),
      B5(" ALT-D : 設定Block產生巨集檔(角色)   ALT-E : 清除畫面資料的各種功能"),
      B5(" ALT-F : 檔案/暫存區的處理           ALT-G : 格線模態切換"),
      B5(" ALT-H : 功能說明(本畫面)            ALT-I : 在游標位置插入一列"),
      B5(" ALT-J : ANSI 游標移動碼選擇         ALT-K : 功能鍵 F1-F10 設定"),
      B5(" ALT-L :                             ALT-M :"),
      B5(" ALT-N : 重做復原掉的步驟            ALT-O : Shell to DOS"),
      B5(" ALT-P : 秀 ANSI 效果                ALT-Q : 聲音開關"),
      B5(" ALT-R : 絕對與相對座標切換  (僅追縱模態有效)"),
      B5(" ALT-S : 格線形式選擇 (共有六種)     ALT-T : 追縱型式選擇 (共有五種)"),
      B5(" ALT-U : 復原上一步驟(含追縱記錄)    ALT-V : 觀看暫存檔內容 (PE2 型式)"),
      B5(" ALT-W : 將目前游標位置記入 Buffer   ALT-X : 離開程式 (會問您是否確定)"),
      B5(" ALT-Y : 刪除游標所在列              ALT-Z : 特殊符號查表輸入"),
      B5(" ALT-F1 <-> F10 : 巨集鍵(角色)的叫出"),
      B5("-------------------------------------< 按任意鍵繼續 >----------------"),
  };
  return lines;
}

// Colour mode fills the places of Alt-L and Alt-M (line 14 of the page).
constexpr size_t kColourKeysLine = 13;
const std::string& colourKeysLine() {
  return B5(" ALT-L : 顏色選擇 (前景16色/背景8色) ALT-M : 游標所在半格塗上目前顏色 (雙色字)");
}

const std::vector<std::string>& helpLines(bool colourMode) {
  if (!colourMode) return helpLines();
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> l = helpLines();
    l[kColourKeysLine] = colourKeysLine();
    return l;
  }();
  return lines;
}

void helpPage(Editor& ed) {
  auto& con = ed.con;
  con.setColours(2, 0);
  KeptScreen kept(con, kPageSnapshot);
  con.clearScreen();
  for (const std::string& line : helpLines(ed.colourMode)) con.writeText(line, true);
  ed.st.lastKey = Key::byte(con.waitKeyByte());
  kept.restore();
  selectDrawingColours(ed);
}

void exitPrompt(Editor& ed) {
  auto& con = ed.con;
  con.setColours(2, 0);
  con.writeAt(25, 1, std::string(79, ' '));
  con.setCursor(25, 1);
  con.soundCue(1);  // the cues sound only while the sound is on
  con.soundCue(3);
  con.writeText(B5("離開KOBALTINE確定嗎? (YN) "));
  const uint8_t b = con.waitKeyByte();
  ed.st.lastKey = Key::byte(b);
  if (b == 'Y' || b == 'y') throw ProgramExit{};  // the caller closes every file
  con.writeAt(25, 1, std::string(79, ' '));
  selectDrawingColours(ed);
}

// After the shell the notice of the file check stays up for a moment, so the user sees it flash.
constexpr int kNoticeFlashMs = 150;

void shellEscape(Editor& ed) {
  auto& con = ed.con;
  KeptScreen kept(con, kDialogSnapshot);
  con.runShell("command");  // a shell that cannot start just returns here
  kept.restore();
  systemFileCheck(ed, kNoticeFlashMs);
}

}  // namespace kob
