// Row 25: the status line.
#pragma once
namespace kob {
struct Editor;
void drawStatusLine(Editor& ed);
}  // namespace kob
