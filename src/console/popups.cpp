/*
 * Draws message and dialog boxes over the text screen and reads the keys or clicks that answer
 * them. A message first saves the cells it will cover in a numbered slot, then clears, frames and
 * writes its box; restoreSlot() later puts the cells back. The slots are shared through Prompt:
 * showMessage() uses slot 2 and askMessage() slot 1, so a second message in the same slot
 * overwrites what the first one saved. Clearing also selects the drawing colours, which is why it
 * comes before the frame and the text.
 */
#include "console/popups.h"

#include <algorithm>

#include "console/big5.h"
#include "console/console.h"
#include "console/key.h"

namespace kob {

namespace {

constexpr uint8_t GreenOnBlack = TextScreen::attributeOf(2, 0);
constexpr uint8_t ShadeAttr = 0x78;

// Edges are 1-based and inclusive, so equal edges still hold one row or column.
struct Rect {
  int top, left, bottom, right;
  bool empty() const { return top > bottom || left > right; }
};

// The part of a rectangle that lies on the screen.
Rect clipToScreen(int top, int left, int bottom, int right) {
  // A rectangle wholly off the screen comes out empty: rows 26 to 28 become top 26, bottom 25, and
  // loops over it do nothing.
  return Rect{std::max(top, 1), std::max(left, 1), std::min(bottom, TextScreen::Rows),
              std::min(right, TextScreen::Cols)};
}

// Cells from (r, c) onwards in the current colours, cut at column 80 (never wraps or scrolls).
void putClipped(Prompt p, int r, int c, std::string_view bytes) {
  if (r < 1 || r > TextScreen::Rows) return;
  TextScreen& scr = p.con.screen();
  const uint8_t attr = scr.currentAttr();
  for (char ch : bytes) {
    if (c > TextScreen::Cols) break;
    // Bytes left of column 1 are used up but not drawn: "abcd" from column -1 shows only "cd",
    // starting at column 1.
    if (c >= 1) scr.setCell(r, c, static_cast<uint8_t>(ch), attr);
    ++c;
  }
}

// The longest head of text, at most limit bytes, that does not split a Big5 pair.
std::string_view big5Head(std::string_view text, size_t limit) {
  size_t i = 0;
  while (i < text.size()) {
    size_t len = (takesNextByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    // A pair that would cross the limit is left out whole: with limit 5 and three pairs, the head
    // is 4 bytes.
    if (i + len > limit) break;
    i += len;
  }
  return text.substr(0, i);
}

void openMessage(Prompt p, std::string_view text, int slot) {
  text = big5Head(text, MaxMessageBytes);
  const int n = static_cast<int>(text.size());
  const int top = 8, bottom = 12;
  // floor(40 - n/2) with the half exact: 40 - ceil(n/2).
  const int left = 40 - (n + 1) / 2 - 3;
  // For n = 10 the box runs from column 32 to 47 with the text in 34 to 43; for n = 9 it runs from
  // 32 to 46.
  const int right = left + n + 5;
  saveSlot(p, top, left, bottom, right, slot);
  clearRect(p, top, left, bottom, right);
  drawFrame(p, top, left, bottom, right);
  p.con.writeAt(10, left + 2, text);
}

}  // namespace

// Stores character and attribute row by row, the order restoreSlot() reads them in, along with the
// clipped edges. A rectangle wholly off the screen marks the slot invalid, so a later restore does
// not bring back cells from an earlier save. A slot number out of range is ignored.
void saveSlot(Prompt p, int top, int left, int bottom, int right, int slot) {
  if (slot < 0 || slot >= SaveUnderSlots::Count) return;
  SaveUnderSlots::Slot& s = p.slots.slot[static_cast<size_t>(slot)];
  const Rect r = clipToScreen(top, left, bottom, right);
  s.valid = !r.empty();
  if (!s.valid) return;
  s.top = r.top;
  s.left = r.left;
  s.bottom = r.bottom;
  s.right = r.right;
  size_t k = 0;
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) {
      s.cells[k++] = p.con.readChar(row, col);
      s.cells[k++] = p.con.readAttr(row, col);
    }
}

// The slot stays valid afterwards, so a second call writes the same cells again. Colours and
// cursor are not part of a slot.
void restoreSlot(Prompt p, int slot) {
  if (slot < 0 || slot >= SaveUnderSlots::Count) return;
  const SaveUnderSlots::Slot& s = p.slots.slot[static_cast<size_t>(slot)];
  if (!s.valid) return;
  size_t k = 0;
  for (int row = s.top; row <= s.bottom; ++row)
    for (int col = s.left; col <= s.right; ++col) {
      const int off = TextScreen::offsetOf(row, col);
      p.con.setScreenByte(off, s.cells[k++]);
      p.con.setScreenByte(off + 1, s.cells[k++]);
    }
}

// Fills with blanks in fixed colours, then selects the drawing colours even when nothing was on
// the screen to clear. Callers write their frame and text straight after and rely on that.
void clearRect(Prompt p, int top, int left, int bottom, int right) {
  const Rect r = clipToScreen(top, left, bottom, right);
  TextScreen& scr = p.con.screen();
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) scr.setCell(row, col, ' ', GreenOnBlack);
  selectDrawingColours(p);
}

void drawFrame(Prompt p, int top, int left, int bottom, int right) {
  // A frame reaching past the screen is drawn on the part that is on it.
  const Rect r = clipToScreen(top, left, bottom, right);
  // The line characters are two cells wide: the frame ends on the cell grid that starts at left.
  const int span = r.right - r.left;
  // This is the last column the frame covers. Columns 32 to 47 have an odd span of 15, so it is 45
  // and the right-hand characters take 44 and 45. Adding 2 before the second remainder keeps it
  // from going negative when the clipped rectangle is empty.
  const int narrowed = r.right - ((span % 2 + 2) % 2) - 1;
  if (r.bottom <= r.top || r.left + 2 >= narrowed) {
    p.con.soundCue(1);
    return;
  }
  const int rc = narrowed - 1;  // column of the right-hand characters
  p.con.writeAt(r.top, r.left, B5("┌"));
  p.con.writeAt(r.top, rc, B5("┐"));
  p.con.writeAt(r.bottom, r.left, B5("└"));
  p.con.writeAt(r.bottom, rc, B5("┘"));
  const std::string& vertical = B5("│");
  for (int row = r.top + 1; row <= r.bottom - 1; ++row) {
    p.con.writeAt(row, r.left, vertical);
    p.con.writeAt(row, rc, vertical);
  }
  const std::string& horizontal = B5("─");
  for (int col = r.left + 2; col <= narrowed - 3; col += 2) {
    p.con.writeAt(r.top, col, horizontal);
    p.con.writeAt(r.bottom, col, horizontal);
  }
}

// titleCol is a screen column, not an offset from left. The caller must choose a box tall enough:
// three lines fill top + 2 to top + 4, so bottom must be at least top + 5. Nothing is saved, so
// the caller keeps the old cells if it needs them.
void drawDialogBox(Prompt p, int top, int left, int bottom, int right, int titleCol, std::string_view title,
                   std::initializer_list<std::string_view> lines) {
  clearRect(p, top, left, bottom, right);
  drawFrame(p, top, left, bottom, right);
  p.con.writeAt(top + 1, titleCol, title);
  int row = top + 2;
  for (std::string_view line : lines) p.con.writeAt(row++, left + 2, line);
}

void shadeRect(Prompt p, int top, int left, int bottom, int right) {
  const Rect r = clipToScreen(top, left, bottom, right);
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col)
      p.con.setScreenByte(TextScreen::offsetOf(row, col) + 1, ShadeAttr);
}

constexpr int kPassingNoticeMs = 1000;

// Shows a message for a moment and leaves the caller's state as it was. The caller may have a
// message of its own open in slot 2, so that slot is copied first and put back only after
// restoreSlot() has used the notice's cells. The colours are reset because clearing the box
// changed them.
void showPassingNotice(Prompt p, std::string_view text) {
  auto& con = p.con;
  TextScreen& scr = con.screen();
  const int row = scr.cursorRow(), col = scr.cursorCol();
  const bool waiting = scr.waiting();
  const int fg = scr.foreground(), bg = scr.background();
  const SaveUnderSlots::Slot callersSlot = p.slots.slot[2];

  con.soundCue(1);
  showMessage(p, text);
  con.pause(kPassingNoticeMs);
  restoreSlot(p, 2);

  p.slots.slot[2] = callersSlot;
  con.setColours(fg, bg);
  con.setCursor(row, col);
  if (waiting) scr.putByte(scr.readChar(row, col), scr.readAttr(row, col));  // same cell again
}

void showMessage(Prompt p, std::string_view text) { openMessage(p, text, 2); }

// The answer is left in p.draw.lastKey in upper case. The allowed keys are compared before that
// conversion, so both cases must be listed: with "YyNn", pressing y gives Y.
void askMessage(Prompt p, std::string_view text, std::string_view allowedKeys) {
  openMessage(p, text, 1);
  const char b = static_cast<char>(waitKeyIn(p, allowedKeys));
  p.draw.lastKey = Key::byte(static_cast<uint8_t>(upperCase(std::string_view(&b, 1))[0]));
  restoreSlot(p, 1);
}

const ClickChoice* clickedChoice(const Key& k, ClickChoices choices) {
  if (!k.isMouse(MouseAction::Press, MouseButton::Left)) return nullptr;
  for (const ClickChoice& c : choices)
    if (k.row == c.row && k.col >= c.fromCol && k.col <= c.toCol) return &c;
  return nullptr;
}

// Edits a field of fixed width at the cursor. Enter returns exactly width bytes, padded with
// blanks, so "12" in a width of 5 comes back with three blanks after it; Esc returns the text just
// as it came in, neither filtered nor padded. A click on a choice ends the edit with that choice's
// key as the whole field.
std::string& fieldEditor(Prompt p, int width, std::string_view allowed, std::string& text,
                         std::string_view brackets, ClickChoices choices) {
  const int row0 = p.con.screenCursorRow();
  const int col0 = p.con.screenCursorCol();
  p.draw.insertMode = 0;
  p.con.setCursorShape(true, 13, 15);

  const std::string initial = text;
  // Without brackets the text starts at the origin itself.
  const std::string leftBracket = brackets.empty() ? "" : std::string(1, brackets.front());
  const std::string rightBracket = brackets.empty() ? "" : std::string(1, brackets.back());
  const int textCol = col0 + static_cast<int>(leftBracket.size());

  std::string field = text;
  // Bytes outside the allowed set are dropped before padding, so with digits only "1 2" starts as
  // "12".
  if (!allowed.empty() && !field.empty())
    std::erase_if(field, [&](char ch) { return allowed.find(ch) == std::string_view::npos; });
  const size_t w = static_cast<size_t>(std::max(width, 0));
  field.resize(w, ' ');

  // Remove the byte at `at` and close the gap with a blank at the end.
  auto removeAt = [&](size_t at) {
    if (at >= field.size()) return;
    field.erase(at, 1);
    field.push_back(' ');
  };

  size_t pos = 0;
  for (;;) {
    putClipped(p, row0, col0, leftBracket);
    putClipped(p, row0, textCol, field);
    putClipped(p, row0, textCol + static_cast<int>(w), rightBracket);
    p.con.setCursor(row0, textCol + static_cast<int>(pos));

    const Key k = p.con.waitInput();
    if (k.empty()) continue;
    if (k.isMouse() || k.isPasteMarker()) {
      if (const ClickChoice* c = clickedChoice(k, choices)) {
        if (c->key == 27) {  // the choice that leaves, as Esc
          field = initial;
        } else {
          field.assign(1, c->key);
          field.resize(w, ' ');
        }
        break;
      }
      continue;
    }
    if (k == keys::Right) {
      if (pos + 1 < w) {
        ++pos;
      } else {
        p.con.soundCue(3);
      }
    } else if (k == keys::Left) {
      if (pos == 0) {
        p.con.soundCue(3);
      } else {
        --pos;
      }
    } else if (k == keys::Ins) {
      if (p.draw.insertMode == 0) {
        p.draw.insertMode = 1;
        p.con.setCursorShape(true, 7, 15);
      } else {
        p.draw.insertMode = 0;
        p.con.setCursorShape(true, 13, 15);
      }
    } else if (k == keys::Backspace) {
      // At the start of the field the first byte still goes, after the cue.
      if (pos == 0) {
        p.con.soundCue(3);
      } else {
        --pos;
      }
      removeAt(pos);
    } else if (k == keys::Del) {
      removeAt(pos);
    } else if (k == keys::Esc) {
      field = initial;
      break;
    } else if (k == keys::Enter) {
      break;
    } else if (!k.extended()) {
      const char b = static_cast<char>(k.b0);
      if (!allowed.empty() && allowed.find(b) == std::string_view::npos) {
        p.con.soundCue(3);
        continue;
      }
      if (pos < field.size()) {
        // Typing X at the second byte of "ABC" gives "AXC" when overwriting and "AXB" when
        // inserting; both keep the width unchanged.
        if (p.draw.insertMode == 0) {
          field[pos] = b;
        } else {
          field.insert(pos, 1, b);
          field.pop_back();
        }
      }
      // On the last cell the cursor stays, so further typing replaces that byte.
      if (pos + 1 < w) ++pos;
    }
    // Any other extended key is ignored.
  }
  text = std::move(field);
  return text;
}

// The comparison is by exact byte, case included. An extended key counts as byte 0 and so gets the
// cue unless the list holds a 0 byte; clicks outside the choices are passed over silently.
uint8_t waitKeyIn(Prompt p, std::string_view allowedKeys, ClickChoices choices) {
  for (;;) {
    const Key k = p.con.waitInput();
    if (k.isMouse() || k.isPasteMarker()) {  // only a click on a choice is an answer
      if (const ClickChoice* c = clickedChoice(k, choices)) return static_cast<uint8_t>(c->key);
      continue;
    }
    const uint8_t b = k.len == 1 ? k.b0 : 0;
    if (allowedKeys.find(static_cast<char>(b)) != std::string_view::npos) return b;
    p.con.soundCue(3);
  }
}

void holdMessage(Prompt p) {
  constexpr int kHoldMs = 800;
  p.con.pause(kHoldMs);
}

void pressAnyKey(Prompt p) {
  p.con.writeText("", true);
  p.con.writeText(B5("按任意鍵繼續:"));
  const uint8_t b = p.con.waitAnyKeyByte();
  if (b > 31) {
    const char ch = static_cast<char>(b);
    p.con.writeText(std::string_view(&ch, 1));
  }
}

std::string numberText(int n) { return std::to_string(n); }

// Skips everything but digits, and gives 0 when there are none. No digit is added once the value
// reaches 10000, so "123456" gives 12345 and the result cannot exceed 99999.
int fieldNumber(std::string_view text) {
  int v = 0;
  for (char ch : text)
    if (ch >= '0' && ch <= '9' && v < 10000) v = v * 10 + (ch - '0');
  return v;
}

std::string upperCase(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 97 && b <= 122) c = static_cast<char>(b - 32);
  }
  return s;
}

void selectDrawingColours(Prompt p) { p.con.setColours(p.draw.drawingForeground(), p.draw.bgColour); }

}  // namespace kob
