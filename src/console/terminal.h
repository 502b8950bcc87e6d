// The real terminal platform: raw mode, the alternate screen, Big5 cells rendered as UTF-8,
// keys decoded into DOS keys.
#pragma once
#include <memory>
#include <string>

#include "console/platform.h"

namespace kob {

enum class AmbiWidth { Detect, Single, Double };

// --ambiwidth's value, single or double: "" when good, else what is wrong.
std::string parseAmbiWidth(const std::string& text, AmbiWidth& width);

struct TerminalOptions {
  AmbiWidth ambiWidth = AmbiWidth::Detect;
  bool mono = false;
  // Mouse reports while the editor has the terminal; false leaves the mouse to the terminal.
  bool mouse = true;
};

// Takes the terminal (raw mode, alternate screen). The terminal is given back when the
// platform is destroyed, and on every signal that ends the program.
std::unique_ptr<Platform> makeTerminalPlatform(const TerminalOptions& options);

}  // namespace kob
