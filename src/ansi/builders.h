// Builders of the ANSI sequences the editor records and exports.
#pragma once
#include <cstdint>
#include <string>

namespace kob {

struct Editor;
struct EditorState;

std::string cursorPositionCode(const EditorState& st, int row, int col);
std::string cursorMoveCode(int n);
std::string attributeCode(uint8_t a);
// The same, appended to out (no allocation when out has room).
void appendAttributeCode(std::string& out, uint8_t a);
std::string columnAnsiText(Editor& ed, int column);
std::string rowAnsiText(Editor& ed, int row);

}  // namespace kob
