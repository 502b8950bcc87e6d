// Placeholder until the interpreter lands: text only.
#include "console/ansi_console.h"

namespace kob {

AnsiConsole::AnsiConsole(TextScreen& screen, std::function<void()> bell)
    : screen_(screen), bell_(std::move(bell)) {}
void AnsiConsole::open() {}
void AnsiConsole::write(std::string_view bytes) {
  for (char c : bytes) putText(static_cast<uint8_t>(c));
}
void AnsiConsole::close() {}
void AnsiConsole::finishSequence(uint8_t) {}
void AnsiConsole::sgr() {}
void AnsiConsole::putText(uint8_t ch) { screen_.putByte(ch, attr_); }

}  // namespace kob
