// Not built yet: playback and viewing do nothing.
#include "macros/playback.h"

namespace kob {
void playFile(Editor&) {}
int copyLines(Editor&, std::string&, const std::string&, const std::string&) { return 1; }
void playbackView(Editor&) {}
void textView(Editor&) {}
}  // namespace kob
