/*
 * Plays bytes through two consoles until their attributes agree, then through one.
 */
#include "ansi/playback_colours.h"

namespace kob {

void PlaybackAttribute::play(std::string_view bytes) {
  low_.open();
  if (!known_) {
    // While unknown, each call starts over, dropping bits that earlier calls settled.
    low_.setAttribute(0x00);
    high_.open();
    high_.setAttribute(0xFF);
    high_.write(bytes);
  }
  low_.write(bytes);
  if (!known_) known_ = low_.attribute() == high_.attribute();
}

}  // namespace kob
