// Whether the terminal the editor is started in can show a full screen at all.
#pragma once
#include <string>

namespace kob {

// "" when the terminal named `term` (the value of TERM) can place the cursor; otherwise the
// reason, one line without a line end. "dumb", and a terminal whose terminfo entry has no
// cursor addressing, are refused. An unset TERM, or one that terminfo does not know, is let
// through: the editor speaks the ANSI sequences that every such terminal understands.
std::string terminalUnfitReason(const char* term);

}  // namespace kob
