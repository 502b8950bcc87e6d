// Pop-up windows and prompts: save-under slots, rectangles, frames, messages, the FieldEditor.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/draw_state.h"

namespace kob {

class Console;
struct Key;
struct SaveUnderSlots;

// What the pop-ups use of the editor: the console, the save-under slots, and the drawing state,
// of which they read the drawing colours and change the last key (askMessage stores its answer
// there) and the insert flag (the entry field toggles it). Made by ed.prompt() or rec.prompt().
struct Prompt {
  Console& con;
  SaveUnderSlots& slots;
  DrawState& draw;
};

// Slots 0..10, each keeping one rectangle of cells. Each slot can hold the whole 25 x 80
// screen, and saveSlot clips every rectangle to the screen, so no save can write past its
// storage.
struct SaveUnderSlots {
  static constexpr int Count = 11;
  static constexpr int MaxCells = 25 * 80;
  struct Slot {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool valid = false;
    std::array<uint8_t, MaxCells * 2> cells{};
  };
  std::array<Slot, Count> slot{};
};

// Keep the cells of the rectangle (clipped to the screen) in the slot, replacing what it held.
// A rectangle wholly off the screen, or a slot number outside 0..10, leaves the slot empty
// (restoring it then changes nothing).
void saveSlot(Prompt p, int top, int left, int bottom, int right, int slot);
// Put the slot's cells back, straight into screen memory; cursor and colours stay.
void restoreSlot(Prompt p, int slot);
// Spaces in green on black over the rectangle, then the drawing colours are selected.
void clearRect(Prompt p, int top, int left, int bottom, int right);
// A single-line frame of two-cell line characters in the current colours. The right edge is
// narrowed to the frame's two-cell grid; a frame too small to draw sounds cue 1.
void drawFrame(Prompt p, int top, int left, int bottom, int right);
// A boxed dialog's face: the rectangle cleared and framed, the title on the row below the top
// edge at titleCol, and the lines one a row below it from column left + 2.
void drawDialogBox(Prompt p, int top, int left, int bottom, int right, int titleCol, std::string_view title,
                   std::initializer_list<std::string_view> lines);
// Attribute 0x78 over the rectangle; the characters stay.
void shadeRect(Prompt p, int top, int left, int bottom, int right);
// A framed message on rows 8..12, centred; kept in slot 2 and left open for the caller.
void showMessage(Prompt p, std::string_view text);
// The same message in slot 1; waits for one of allowedKeys, stores it upper-cased in
// lastKey, then closes the pop-up.
void askMessage(Prompt p, std::string_view text, std::string_view allowedKeys);
// A choice of a dialog that a click makes: a left button pressed on row, columns fromCol to
// toCol, stands for the one-byte key.
struct ClickChoice {
  int row, fromCol, toCol;
  char key;
};
using ClickChoices = std::span<const ClickChoice>;
// The choice under a mouse report when it is a left press on one; nullptr otherwise.
const ClickChoice* clickedChoice(const Key& k, ClickChoices choices);

// The one-line entry field. text supplies the initial text and receives the result. A click on
// one of the choices enters its key and ends the field, as the key and Enter would.
std::string& fieldEditor(Prompt p, int width, std::string_view allowed, std::string& text,
                         std::string_view brackets = "[]", ClickChoices choices = {});
// Waits for one of allowedKeys, or a click on one of the choices (its key).
uint8_t waitKeyIn(Prompt p, std::string_view allowedKeys, ClickChoices choices = {});
void pressAnyKey(Prompt p);
// A short pause that keeps a message up that the next screen would cover at once (a key ends
// it and is kept).
void holdMessage(Prompt p);
std::string numberText(int n);
// The value of a digits field: its digits in decimal, blanks ignored, no digit at all as 0.
int fieldNumber(std::string_view text);
std::string upperCase(std::string_view text);
// Select the editor's drawing colours (foreground fgBase + fgFlags, background bgColour).
void selectDrawingColours(Prompt p);

// Cue 1 and a short message for a moment, then everything the message touched put back (cells,
// slot 2, colours, the screen cursor, including its "waiting after column 80" state), so that the
// interrupted operation goes on exactly as before.
void showPassingNotice(Prompt p, std::string_view text);

// The longest message text that keeps the pop-up inside columns 1..80.
constexpr int MaxMessageBytes = 72;

}  // namespace kob
