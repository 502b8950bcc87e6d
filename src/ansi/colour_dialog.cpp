// The colour dialog (Alt-L): the sixteen foregrounds by eight backgrounds as swatches, a blink
// switch, and the code that sets exactly the chosen attribute recorded while tracing. Painting a
// half (Alt-M): the cell under the cursor takes the drawing colours and keeps its byte, so that
// the second cell of a Chinese character makes a two-colour character.
#include "ansi/colour_dialog.h"

#include <string>
#include <string_view>

#include "ansi/builders.h"
#include "ansi/trace.h"
#include "console/big5.h"
#include "console/kept_screen.h"
#include "console/popups.h"

namespace kob {

uint8_t ColourChoice::attribute() const {
  return static_cast<uint8_t>((fg & 15) | ((bg & 7) << 4) | (blink ? 0x80 : 0));
}

ColourChoice ColourChoice::of(uint8_t a) { return ColourChoice{a & 15, (a >> 4) & 7, (a & 0x80) != 0}; }

std::string_view colourModeNeededText() { return B5("Alt-L, Alt-M, Alt-A 只在彩色模式: 以 kobaltine --colour 啟動"); }

namespace {

// Without colour mode the key is refused, and the message names the option that gives it.
bool refusedWithoutColourMode(Recorder rec) {
  if (rec.colourMode) return false;
  showPassingNotice(rec.prompt(), colourModeNeededText());
  return true;
}

constexpr uint8_t DialogAttr = TextScreen::attributeOf(2, 0);

// The box: rows 1..16 from column 1, 58 cells wide; the swatch of foreground f on background b
// stands at row kSwatchTop + b, columns kSwatchLeft + 3f .. + 2, its sample in the middle.
constexpr int kRows = 16;
constexpr int kSwatchTop = 5;
constexpr int kSwatchLeft = 6;
constexpr int kSwitchRow = 14;
constexpr int kSwitchCol = 46;  // on or off, after the switch's key
constexpr int kSampleRow = 15;
constexpr int kInner = 54;  // cells between the two side lines

std::string padded(std::string text) {
  if (text.size() < kInner) text.append(kInner - text.size(), ' ');
  return text;
}

std::string sideLine(const std::string& inner) { return B5("║") + padded(inner) + B5("║"); }

std::string ruleLine(std::string_view left, std::string_view fill, std::string_view right) {
  std::string s(left);
  for (int i = 0; i < kInner / 2; ++i) s += fill;
  s += right;
  return s;
}

void drawBox(Recorder rec) {
  auto& con = rec.con;
  con.setColours(2, 0);
  std::string header = "   ";
  for (int f = 0; f < 16; ++f) {
    header += ' ';
    header.push_back("0123456789ABCDEF"[f]);
    header += ' ';
  }
  const std::string lines[kRows] = {
      ruleLine(B5("╔"), B5("═"), B5("╗")),
      sideLine(std::string(23, ' ') + B5("顏色選擇")),
      ruleLine(B5("╟"), B5("─"), B5("╢")),
      sideLine(header),
      sideLine(" 0"), sideLine(" 1"), sideLine(" 2"), sideLine(" 3"),
      sideLine(" 4"), sideLine(" 5"), sideLine(" 6"), sideLine(" 7"),
      ruleLine(B5("╟"), B5("─"), B5("╢")),
      sideLine(B5(" 方向鍵:選擇  Enter:設定  ESC.結束   B:閃爍")),
      sideLine(B5(" 範例:")),
      ruleLine(B5("╚"), B5("═"), B5("╝")),
  };
  for (int i = 0; i < kRows; ++i) con.writeAt(i + 1, 1, lines[i]);
}

// The swatches, the mark of the choice, the blink switch, the sample and its code.
void drawChoice(Recorder rec, const ColourChoice& c) {
  TextScreen& scr = rec.con.screen();
  for (int b = 0; b < 8; ++b) {
    for (int f = 0; f < 16; ++f) {
      const int row = kSwatchTop + b, col = kSwatchLeft + 3 * f;
      const uint8_t a = ColourChoice{f, b, false}.attribute();
      const bool chosen = f == c.fg && b == c.bg;
      scr.setCell(row, col, chosen ? '[' : ' ', chosen ? DialogAttr : a);
      scr.setCell(row, col + 1, 'A', a);
      scr.setCell(row, col + 2, chosen ? ']' : ' ', chosen ? DialogAttr : a);
    }
  }
  auto& con = rec.con;
  con.setColours(2, 0);
  con.writeAt(kSwitchRow, kSwitchCol, c.blink ? B5(" 開") : B5(" 關"));
  con.setColours(c.fg + (c.blink ? 16 : 0), c.bg);
  con.writeAt(kSampleRow, 9, B5(" 彩色字 Aa "));
  con.setColours(2, 0);
  std::string code = colourAttributeCode(c.attribute());
  code.replace(0, 1, "ESC");
  con.writeAt(kSampleRow, 22, code + std::string(20 - code.size(), ' '));
  con.setCursor(kSwatchTop + c.bg, kSwatchLeft + 3 * c.fg + 1);
}

}  // namespace

void colourDialog(Recorder rec) {
  if (refusedWithoutColourMode(rec)) return;
  auto& draw = rec.draw;
  auto& con = rec.con;
  KeptScreen kept(con, kDialogSnapshot);
  ColourChoice c = ColourChoice::of(draw.drawingAttribute());
  drawBox(rec);
  bool set = false;
  for (;;) {
    drawChoice(rec, c);
    const Key k = con.waitInput();
    if (k.isMouse() || k.isPasteMarker()) {
      // A click on a swatch chooses it; on the chosen one it sets it, as Enter.
      if (!k.isMouse(MouseAction::Press, MouseButton::Left)) continue;
      const int b = k.row - kSwatchTop, f = (k.col - kSwatchLeft) / 3;
      if (b < 0 || b > 7 || k.col < kSwatchLeft || f > 15) continue;
      if (f == c.fg && b == c.bg) {
        set = true;
        break;
      }
      c.fg = f;
      c.bg = b;
      continue;
    }
    if (k == keys::Esc) break;
    if (k == keys::Enter) {
      set = true;
      break;
    }
    if (k == keys::Left) {
      c.fg = (c.fg + 15) % 16;
    } else if (k == keys::Right) {
      c.fg = (c.fg + 1) % 16;
    } else if (k == keys::Up) {
      c.bg = (c.bg + 7) % 8;
    } else if (k == keys::Down) {
      c.bg = (c.bg + 1) % 8;
    } else if (k == Key::byte('b') || k == Key::byte('B')) {
      c.blink = !c.blink;
    } else {
      con.soundCue(3);
    }
  }
  if (set) {
    draw.setDrawingAttribute(c.attribute());
    rec.trace.code(colourAttributeCode(c.attribute()));
  }
  kept.restore();
  selectDrawingColours(rec.prompt());
}

void paintHalf(Recorder rec) {
  if (refusedWithoutColourMode(rec)) return;
  auto& draw = rec.draw;
  auto& con = rec.con;
  const uint8_t ch = con.readChar(draw.cursorRow, draw.cursorCol);
  // A byte the console acts on instead of drawing cannot be replayed as the cell's content.
  if (rec.trace.refuses(ch)) {
    con.soundCue(1);
    return;
  }
  selectDrawingColours(rec.prompt());
  con.writeAt(draw.cursorRow, draw.cursorCol, std::string_view(reinterpret_cast<const char*>(&ch), 1));
  // The cell's byte after the code of its colours, recorded at the cell.
  std::string payload = colourAttributeCode(draw.drawingAttribute());
  payload.push_back(static_cast<char>(ch));
  rec.trace.text(draw.cursorRow, draw.cursorCol, payload);
  if (++draw.cursorCol > 80) {
    draw.cursorCol = 1;
    if (++draw.cursorRow == 25) draw.cursorRow = 1;
  }
}

void takeColours(Recorder rec, int row, int col) {
  if (refusedWithoutColourMode(rec)) return;
  rec.draw.setDrawingAttribute(rec.con.readAttr(row, col));
  selectDrawingColours(rec.prompt());
}

void takeColoursAtCursor(Recorder rec) { takeColours(rec, rec.draw.cursorRow, rec.draw.cursorCol); }

}  // namespace kob
