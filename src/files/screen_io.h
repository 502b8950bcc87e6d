// Whole screens to and from files, items A to D of the file menu. They work on the snapshot in
// which the menu keeps the editing screen: the exports read it, the imports draw onto it and
// save it again.
#pragma once
#include <string>
#include <string_view>

#include "console/popups.h"
#include "console/snapshot_names.h"
#include "files/buffer_files.h"

namespace kob {

struct Editor;

// What the file menu's items share: the width of a name field, a line end on the menu's text,
// and a question on a new line with its entry field (width cells, the allowed keys, starting
// with answer), which gives the answer as the field leaves it.
inline constexpr int kNameWidth = 12;
void newLine(Prompt p);
std::string askLine(Prompt p, std::string_view question, int width, std::string_view allowed,
                    std::string answer = "");

// True when name reaches the menu's snapshot or the exit picture "Last.sav" (writing there would
// lose the editing screen or the picture the next start shows).
bool isMenuSnapshot(FileNames files, std::string_view name);

// A to C ask through the pop-ups and touch only files and the screen; D plays, and may record,
// so it takes the editor.
// A: rows 1..24 of the kept screen as a text file, trailing blanks dropped, CR LF per row.
void exportScreenText(Prompt p, FileNames files);
// B: the kept screen as an ANSI file, ESC[2J and then one line per row or column in the chosen
// scan order (the colour-exact codes in colour mode).
void exportScreenAnsi(Prompt p, FileNames files, bool colourMode);
// C: the first lines of a text file written onto the kept screen from row 1.
void importScreenText(Prompt p, FileNames files);
// D: an ANSI file played onto the kept screen through the console channel.
void importScreenAnsi(Editor& ed);

}  // namespace kob
