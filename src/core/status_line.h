// Row 25: the status line.
#pragma once
namespace kob {
struct Editor;
void drawStatusLine(Editor& ed);
// cellText and cellFirstByte from the cursor cell: its byte, and the next cell's byte when the
// first is above 128 and the cursor is left of column 80.
void readCellText(Editor& ed);
}  // namespace kob
