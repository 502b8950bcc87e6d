// The ANSI console channel: our own interpreter of the escape sequences that played files hold,
// drawing into the TextScreen the way the DOS console driver did.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "console/text_screen.h"

namespace kob {

class AnsiConsole {
 public:
  explicit AnsiConsole(TextScreen& screen, std::function<void()> bell = {});

  // Start a use of the channel: the cursor starts where the screen cursor stands.
  void open();
  // Interpret bytes; parser state is kept across calls, so a sequence may be split.
  void write(std::string_view bytes);
  // End a use of the channel. The attribute is kept for the next use.
  void close();

  uint8_t attribute() const { return attr_; }
  void setAttribute(uint8_t a) { attr_ = a; }

 private:
  void finishSequence(uint8_t final);
  void sgr();
  void putText(uint8_t ch);

  TextScreen& screen_;
  std::function<void()> bell_;
  uint8_t attr_ = 0x07;
  int savedRow_ = 1, savedCol_ = 1;

  enum class State : uint8_t { Text, Esc, Csi };
  State state_ = State::Text;
  static constexpr int MaxParams = 16;
  int params_[MaxParams] = {};
  int nParams_ = 0;
  bool private_ = false;  // a '?' or other intermediate byte: the sequence is ignored
};

}  // namespace kob
