// Builders of the ANSI sequences the editor records and exports.
#pragma once
#include <cstdint>
#include <string>

namespace kob {

class TextScreen;
struct TraceState;

// The code that brings the cursor to (row, col): absolute, or from the reference in relative mode.
std::string cursorPositionCode(const TraceState& st, int row, int col);
// ESC[row;colH whatever the coordinate mode.
std::string absolutePositionCode(int row, int col);
std::string cursorMoveCode(int n);
std::string attributeCode(uint8_t a);
// The same, appended to out (no allocation when out has room).
void appendAttributeCode(std::string& out, uint8_t a);
// Colour mode: the code that gives back exactly the attribute byte a from any attribute:
// ESC "[0", ";1" bright, ";5" blink, ";3f" for a foreground f other than 7, ";4b" for a
// background b other than 0, "m"; f and b in the ANSI colour order.
std::string colourAttributeCode(uint8_t a);
void appendColourAttributeCode(std::string& out, uint8_t a);
// A column (rows 1..24) or a row of the screen as ANSI text, with the colour code in colour mode
// and attributeCode otherwise. Each cell read is marked '.' in the screen's current colours, the
// progress the user sees.
std::string columnAnsiText(TextScreen& scr, int column, bool colourMode);
std::string rowAnsiText(TextScreen& scr, int row, bool colourMode);

}  // namespace kob
