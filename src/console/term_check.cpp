#include "console/term_check.h"

#include <unistd.h>

#include <cstring>

// terminfo's header defines many short macros; it comes last and only here.
#include <curses.h>
#include <term.h>

namespace kob {

std::string terminalUnfitReason(const char* term) {
  if (term == nullptr || *term == '\0') return "";
  std::string name;
  for (const char* p = term; *p; ++p) name += (*p >= 32 && *p < 127) ? *p : '?';  // kept to one line
  const std::string refusal =
      "the terminal (TERM=" + name + ") cannot place the cursor; start KOBALTINE in a full-screen terminal";
  if (std::strcmp(term, "dumb") == 0) return refusal;
  int err = 0;
  if (setupterm(term, STDOUT_FILENO, &err) != OK) return "";  // not in the terminfo database
  const char* cup = tigetstr("cup");
  const bool canAddress = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return canAddress ? "" : refusal;
}

}  // namespace kob
