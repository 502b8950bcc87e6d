/*
 * Builds option rows whose handlers write straight into the caller's variables, captured by
 * reference, so each variable must outlive its row and any copy of it.
 */
#include "app/shared_options.h"

#include <utility>

#include "console/pacer.h"

namespace kob {

OptionRow lineSpeedOption(int& bitsPerSecond, std::string help) {
  // The parser's own result is handed back unchanged as the handler's.
  return {"--baud", nullptr, true, [&bitsPerSecond](const std::string& v) { return parseLineSpeed(v, bitsPerSecond); },
          std::move(help)};
}

OptionRow ambiWidthOption(AmbiWidth& width, std::string help) {
  return {"--ambiwidth", nullptr, true, [&width](const std::string& v) { return parseAmbiWidth(v, width); },
          std::move(help)};
}

OptionRow noMouseOption(TerminalOptions& terminal, std::string help) {
  return {"--no-mouse", nullptr, false,
          [&terminal](const std::string&) {
            // The argument is ignored and the flag only ever cleared, so repeating the option
            // changes nothing.
            terminal.mouse = false;
            return std::string();
          },
          std::move(help)};
}

OptionRow layoutOption(ArtChoice& choice, std::string help) {
  return {"--layout", nullptr, true, [&choice](const std::string& v) { return parseLayoutChoice(v, choice); },
          std::move(help)};
}

}  // namespace kob
