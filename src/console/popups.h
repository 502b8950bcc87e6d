// Pop-up windows and prompts: save-under slots, rectangles, frames, messages, the FieldEditor.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kob {

struct Editor;

// Slots 0..10, each keeping one rectangle of cells. Sized for the whole drawing area
// (24 x 80 = 1,920 cells, the largest block), so no save can write past its storage.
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

void saveSlot(Editor& ed, int top, int left, int bottom, int right, int slot);
void restoreSlot(Editor& ed, int slot);
void clearRect(Editor& ed, int top, int left, int bottom, int right);
void drawFrame(Editor& ed, int top, int left, int bottom, int right);
void shadeRect(Editor& ed, int top, int left, int bottom, int right);
void showMessage(Editor& ed, std::string_view text);
void askMessage(Editor& ed, std::string_view text, std::string_view allowedKeys);
// The one-line entry field. text supplies the initial text and receives the result.
std::string& fieldEditor(Editor& ed, int width, std::string_view allowed, std::string& text,
                         std::string_view brackets = "[]");
uint8_t waitKeyIn(Editor& ed, std::string_view allowedKeys);
void pressAnyKey(Editor& ed);
std::string numberText(int n);
std::string upperCase(std::string_view text);
// Select the editor's drawing colours (foreground fgBase + fgFlags, background bgColour).
void selectDrawingColours(Editor& ed);

}  // namespace kob
