// The key table: every key the dispatcher hands to an operation, each once, with the text it
// gives its place on the help page, so that the dispatcher and the help page cannot drift.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace kob {

struct Editor;

struct KeyBinding {
  Key key;
  void (*op)(Editor&);
  char letter;                  // the letter after "ALT-" on the help page; 0: no place there
  std::string_view help;        // UTF-8, the text after "ALT-x : "
  std::string_view colourHelp;  // the text in colour mode where it differs, else empty
};

std::span<const KeyBinding> keyBindings();

// The Alt keys' lines of the help page, Big5: the letters in order, two to a line with the left
// half padded to column 38; a left half that does not fit stands on a line alone.
std::vector<std::string> altKeyHelpLines(bool colourMode);

}  // namespace kob
