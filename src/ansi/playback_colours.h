// The attribute that playback's console holds after the bytes of a trace so far, found by
// playing them through the console interpreter itself.
#pragma once
#include <cstdint>
#include <string_view>

#include "console/ansi_console.h"
#include "console/text_screen.h"

namespace kob {

class PlaybackAttribute {
 public:
  // Nothing is known (a buffer just opened, or bytes the recorder did not see).
  void forget() { known_ = false; }
  bool known() const { return known_; }
  uint8_t value() const { return low_.attribute(); }
  // Play bytes as they go into the trace. While the attribute is unknown they are played from
  // two starts that differ in every bit: each code works as (attr AND mask) OR value, so equal
  // results mean the attribute is the same from every start.
  void play(std::string_view bytes);

  // What decides the attribute from here on, to be put back when a step is undone.
  struct Kept {
    bool known;
    AnsiConsole::Kept low, high;
    friend bool operator==(const Kept&, const Kept&) = default;
  };
  Kept kept() const { return {known_, low_.kept(), high_.kept()}; }
  void restore(const Kept& k) {
    known_ = k.known;
    low_.restore(k.low);
    high_.restore(k.high);
  }

 private:
  TextScreen lowScreen_, highScreen_;
  AnsiConsole low_{lowScreen_}, high_{highScreen_};
  bool known_ = false;
};

}  // namespace kob
