// The help page (Alt-H), the exit question (Alt-X) and the shell escape (Alt-O).
#pragma once
#include <string>
#include <vector>
namespace kob {
struct Editor;
// The 23 lines of the help page, Big5.
const std::vector<std::string>& helpLines();
// The page as colour mode shows it, or as above when colourMode is false.
const std::vector<std::string>& helpLines(bool colourMode);
void helpPage(Editor& ed);
void exitPrompt(Editor& ed);
void shellEscape(Editor& ed);
}  // namespace kob
