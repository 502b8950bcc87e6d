// Block to macro file (Alt-D).
#pragma once
namespace kob {
struct Editor;
void blockToMacro(Editor& ed);
}  // namespace kob
