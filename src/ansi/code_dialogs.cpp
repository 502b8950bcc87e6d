// The attribute-code dialog (Alt-C) and the cursor-code dialog (Alt-J): raw ANSI codes put into
// the trace, with the same effect applied in the editor. Their records never move the
// reference point.
#include "ansi/code_dialogs.h"

#include <string>
#include <vector>

#include "ansi/builders.h"
#include "ansi/trace.h"
#include "console/ansi_console.h"
#include "console/big5.h"
#include "console/kept_screen.h"

namespace kob {

namespace {

// The dialogs write their own texts in green on black.
void dialogColours(Recorder rec) { rec.con.setColours(2, 0); }

// The colours of Alt-J's clears: green on black, or in colour mode the drawing colours, which
// the replay clears with.
void clearColours(Recorder rec) {
  if (rec.colourMode) {
    selectDrawingColours(rec.prompt());
  } else {
    dialogColours(rec);
  }
}

// ---- Alt-C ----

const std::string* attributeBox() {
  static const std::string lines[] = {
      B5("╔════════════╗"),
      B5("║     屬性控制碼選擇     ║"),
      B5("╟─────┬──────╢"),
      B5("║ 0.正常   │ 可以複選,  ║"),
      B5("║ 1.高亮度 │ 但不可重覆 ║"),
      B5("║ 4.底線   │            ║"),
      B5("║ 5.閃爍   ├──────╢"),
      B5("║ 7.反白   │ AB  CD     ║"),
      B5("║ 8.看不見 │   12  34   ║"),
      B5("╟─────┴──────╢"),
      B5("║ ESC.結束  Enter:設定   ║"),
      B5("╚════════════╝"),
      std::string(28, ' '),
  };
  return lines;
}
constexpr int kAttributeBoxRows = 13;

// The two sample lines inside the box, in the drawing colours of the moment.
void drawSample(Recorder rec) {
  selectDrawingColours(rec.prompt());
  rec.con.writeAt(8, 16, " AB  CD   ");
  rec.con.writeAt(9, 16, "   12  34 ");
  dialogColours(rec);
}

// ---- Alt-J ----

const std::string* cursorBox() {
  static const std::string lines[] = {
      B5(" ╭═══════════╮ "),
      B5(" ║    游標控制碼選擇    ║ "),
      B5(" ╟───────────╢ "),
      B5(" ║1.重設游標位置:       ║ "),
      B5(" ║2.游標上移:           ║ "),
      B5(" ║3.游標下移:           ║ "),
      B5(" ║4.游標右移:           ║ "),
      B5(" ║5.游標左移:           ║ "),
      B5(" ║6.Push游標位置        ║ "),
      B5(" ║7.Pop 游標位置        ║ "),
      B5(" ║8.清除畫面            ║ "),
      B5(" ║9.清除至行尾          ║ "),
      B5(" ║                      ║ "),
      B5(" ║ESC.結束              ║ "),
      B5(" ║                      ║ "),
      B5(" ╰═══════════╯ "),
  };
  return lines;
}
constexpr int kCursorBoxRows = 16;
constexpr int kCursorBlankRows = 7;  // rows 17..23
constexpr size_t kCursorStackSize = 20;

// The row where the texts of the chosen action start.
constexpr int kActionRow = 18;

void drawCursorDialog(Recorder rec) {
  dialogColours(rec);
  const std::string* lines = cursorBox();
  for (int i = 0; i < kCursorBoxRows; ++i) rec.con.writeAt(i + 1, 1, lines[i]);
  const std::string blanks(28, ' ');
  for (int i = 0; i < kCursorBlankRows; ++i) rec.con.writeAt(kCursorBoxRows + 1 + i, 1, blanks);
}

// Asks at (row, 1) with the prompt until the value lies in lo..hi.
int askInRange(Recorder rec, int row, std::string_view prompt, int initial, int lo, int hi) {
  for (;;) {
    rec.con.writeAt(row, 1, prompt);
    std::string text = numberText(initial);
    const int v = fieldNumber(fieldEditor(rec.prompt(), 2, "0123456789", text));
    if (v >= lo && v <= hi) return v;
  }
}

void setPosition(Recorder rec) {
  auto& draw = rec.draw;
  rec.con.writeAt(kActionRow, 1, B5("重設游位置"));
  const int row = askInRange(rec, kActionRow + 1, B5("列位置(1-24): "), draw.cursorRow, 1, 24);
  const int col = askInRange(rec, kActionRow + 2, B5("行位置(1-80): "), draw.cursorCol, 1, 80);
  draw.cursorRow = static_cast<int16_t>(row);
  draw.cursorCol = static_cast<int16_t>(col);
  rec.trace.moveTo(draw.cursorRow, draw.cursorCol);
}

struct Move {
  std::string_view title;  // Big5 texts kept for the whole run
  std::string_view prompt;
  int rowStep, colStep;  // direction of one counted step
  char letter;
};

void moveCursorBy(Recorder rec, const Move& m) {
  auto& draw = rec.draw;
  const bool vertical = m.rowStep != 0;
  rec.con.writeAt(kActionRow, 1, m.title);
  rec.con.writeAt(kActionRow + 1, 1,
                 B5("目前列位置在:") + " " + numberText(vertical ? draw.cursorRow : draw.cursorCol));
  int n = 0;
  for (;;) {
    rec.con.writeAt(kActionRow + 2, 1, m.prompt);
    std::string text;
    n = fieldNumber(fieldEditor(rec.prompt(), 2, "0123456789", text));
    const int target = vertical ? draw.cursorRow + m.rowStep * n : draw.cursorCol + m.colStep * n;
    if (target >= 1 && target <= (vertical ? 24 : 80)) break;
    rec.con.writeAt(kActionRow + 3, 1, B5("超出螢幕範圍!!"));
  }
  // A move of 0 records nothing: the console driver takes ESC[0A as a move of 1.
  if (n != 0) rec.trace.code(cursorMoveCode(n) + m.letter);
  draw.cursorRow = static_cast<int16_t>(draw.cursorRow + m.rowStep * n);
  draw.cursorCol = static_cast<int16_t>(draw.cursorCol + m.colStep * n);
}

// Messages of the push and pop actions, answered by any key.
void stackMessage(Recorder rec, std::string_view text) {
  rec.con.writeAt(kActionRow, 1, text);
  pressAnyKey(rec.prompt());
}

// What each digit of Alt-C does to the drawing colours outside colour mode: the flags set, or
// added to (keepFlags), and the foreground base and background set (-1: kept).
struct DigitEffect {
  char digit;
  int16_t flags;
  bool keepFlags;
  int16_t fgBase, bgColour;
};
constexpr DigitEffect kDigitEffects[] = {
    {'0', 0, false, 2, -1}, {'1', 8, true, -1, -1}, {'4', 0, true, 1, -1},
    {'5', 16, true, -1, -1}, {'7', 0, true, 0, 7},  {'8', 0, true, 0, 0},
};

}  // namespace

void applyAttributeDigits(Recorder rec, std::string_view digits) {
  auto& draw = rec.draw;
  if (rec.colourMode) {
    // The digits work on the drawing attribute as the recorded code, with its leading 0, works
    // on playback's: what the editor shows is what replays.
    uint8_t a = applySgrParameter(0x07, 0);
    for (char d : digits)
      if (d >= '0' && d <= '9') a = applySgrParameter(a, d - '0');
    draw.setDrawingAttribute(a);
    return;
  }
  draw.fgFlags = 0;
  draw.fgBase = 2;
  draw.bgColour = 1;
  for (char d : digits) {
    for (const DigitEffect& e : kDigitEffects) {
      if (e.digit != d) continue;
      draw.fgFlags = static_cast<int16_t>(e.keepFlags ? draw.fgFlags + e.flags : e.flags);
      if (e.fgBase >= 0) draw.fgBase = e.fgBase;
      if (e.bgColour >= 0) draw.bgColour = e.bgColour;
    }
  }
}

void attributeDialog(Recorder rec) {
  auto& draw = rec.draw;
  auto& con = rec.con;
  KeptScreen kept(con, kDialogSnapshot);
  const int16_t oldFlags = draw.fgFlags, oldBase = draw.fgBase, oldBg = draw.bgColour;

  dialogColours(rec);
  const std::string* lines = attributeBox();
  for (int i = 0; i < kAttributeBoxRows; ++i) con.writeAt(i + 1, 1, lines[i]);
  con.writeAt(13, 2, B5("選擇-->"));
  drawSample(rec);

  std::string selection;
  int k = 1;
  for (;;) {
    con.setCursor(13, 9 + k);
    const char b = static_cast<char>(waitKeyIn(rec.prompt(), "014578\x1b\r"));
    if (b == '\x1b') {
      selection.clear();
      draw.fgFlags = oldFlags;
      draw.fgBase = oldBase;
      draw.bgColour = oldBg;
      break;
    }
    if (b == '\r') {
      selection.insert(selection.begin(), '0');
      break;
    }
    if (selection.find(b) != std::string::npos) {
      con.soundCue(1);  // each attribute once
      continue;
    }
    selection.push_back(b);
    ++k;
    con.writeText(std::string_view(&b, 1));
    applyAttributeDigits(rec, selection);
    drawSample(rec);
  }

  if (!selection.empty()) {
    std::string code = "\x1b[";
    for (size_t i = 0; i < selection.size(); ++i) {
      if (i > 0) code.push_back(';');
      code.push_back(selection[i]);
    }
    code.push_back('m');
    rec.trace.code(code);
    applyAttributeDigits(rec, selection);
  }
  selectDrawingColours(rec.prompt());
}

void cursorCodeDialog(Recorder rec) {
  static const Move moves[] = {
      {B5("游標上移"), B5("上移列數: "), -1, 0, 'A'},
      {B5("游標下移"), B5("下移列數: "), 1, 0, 'B'},
      {B5("游標右移"), B5("右移行數: "), 0, 1, 'C'},
      {B5("游標左移"), B5("左移行數: "), 0, -1, 'D'},
  };
  auto& draw = rec.draw;
  auto& con = rec.con;
  KeptScreen kept(con, kDialogSnapshot);
  std::vector<std::pair<int16_t, int16_t>> stack;  // lives for this run of the dialog only
  stack.reserve(kCursorStackSize);

  for (;;) {
    drawCursorDialog(rec);
    con.writeAt(17, 1, B5("選擇-->"));
    std::string choice;
    const int v = fieldNumber(fieldEditor(rec.prompt(), 1, "123456789", choice));
    if (v == 0) break;
    switch (v) {
      case 1:
        setPosition(rec);
        break;
      case 2:
      case 3:
      case 4:
      case 5:
        moveCursorBy(rec, moves[v - 2]);
        break;
      case 6:
        if (stack.size() >= kCursorStackSize) {
          stackMessage(rec, B5("游標堆疊區已滿,"));
        } else {
          stack.emplace_back(draw.cursorRow, draw.cursorCol);
          // ESC[s saves where playback's cursor stands: brought to the editor's cursor first.
          rec.trace.codeAtCursor("\x1b[s");
        }
        break;
      case 7:
        if (stack.empty()) {
          stackMessage(rec, B5("游標堆疊無資料"));
        } else {
          draw.cursorRow = stack.back().first;
          draw.cursorCol = stack.back().second;
          stack.pop_back();
          // The driver keeps one saved position: a pop it no longer holds is recorded as the
          // position of the popped cell.
          rec.trace.returnTo(draw.cursorRow, draw.cursorCol);
        }
        break;
      case 8:
        // The editor's cursor stays where it is, although a replaying driver homes its own.
        rec.trace.code("\x1b[2J");
        kept.restore();
        clearColours(rec);
        con.clearScreen();
        kept.keepAgain();
        con.setCursor(draw.cursorRow, draw.cursorCol);
        break;
      case 9:
        // ESC[K erases from where playback's cursor stands: brought to the editor's cursor first.
        rec.trace.codeAtCursor("\x1b[K");
        kept.restore();
        clearColours(rec);
        con.writeAt(draw.cursorRow, draw.cursorCol, std::string(static_cast<size_t>(81 - draw.cursorCol), ' '));
        kept.keepAgain();
        break;
      default:
        break;
    }
  }
  kept.restore();
  selectDrawingColours(rec.prompt());
}

}  // namespace kob
