// The function-key dialog: the ten texts listed in a frame, one chosen by number and typed anew.
#include "macros/function_key_dialog.h"

#include <string>

#include "console/big5.h"
#include "console/dos_names.h"
#include "console/kept_screen.h"
#include "macros/function_keys.h"

namespace kob {

namespace {

constexpr size_t kMaxKeyText = 15;

// "Function Key - ", the number right-aligned in two places, a blank and the text.
std::string listLine(int n, const std::string& text) {
  std::string line = "Function Key - ";
  if (n < 10) line.push_back(' ');
  line += numberText(n);
  line.push_back(' ');
  line += text.substr(0, kMaxKeyText);
  return line;
}

// Blanks in the green of the cleared rectangle, so that a shorter text leaves nothing of a longer
// one behind and the row looks as freshly cleared; the drawing colours are selected again.
void clearBehind(Prompt p, int row, int fromCol, int toCol) {
  if (toCol < fromCol) return;
  p.con.setColours(2, 0);
  p.con.writeAt(row, fromCol, std::string(static_cast<size_t>(toCol - fromCol + 1), ' '));
  selectDrawingColours(p);
}

// The list and the prompts keep inside the frame: columns 3 to 36.
constexpr int kTextLeft = 3;
constexpr int kTextRight = 36;

}  // namespace

void functionKeyDialog(Prompt p, FunctionKeyTable& keys) {
  auto& con = p.con;
  con.setColours(2, 0);
  KeptScreen kept(con, kViewSnapshot);
  // clearRect leaves the drawing colours selected: the frame and the texts use them.
  clearRect(p, 1, 1, 14, 40);
  drawFrame(p, 1, 1, 14, 40);
  for (;;) {
    for (int i = 1; i <= 10; ++i) {
      const std::string line = listLine(i, keys.text[static_cast<size_t>(i)]);
      con.writeAt(i + 1, kTextLeft, line);
      clearBehind(p, i + 1, kTextLeft + static_cast<int>(line.size()), kTextRight);
    }
    con.writeAt(12, 3, B5("您要修改那個功能鍵:  "));
    std::string number = "0";
    const int k = fieldNumber(fieldEditor(p, 2, "0123456789", number));
    if (k == 0) break;
    if (k > 10) continue;  // no such key: ask again, without a sound
    clearBehind(p, 13, kTextLeft, kTextRight);  // nothing left of a longer earlier prompt
    con.writeAt(13, kTextLeft, B5("新定義 -") + " " + numberText(k) + "= ");
    std::string text;
    fieldEditor(p, static_cast<int>(kMaxKeyText), "", text);
    text = trimTrailingBlanks(text);
    keys.text[static_cast<size_t>(k)] = text;
    con.setFunctionKeyText(k, text);
  }
  kept.restore();
  selectDrawingColours(p);
}

}  // namespace kob
