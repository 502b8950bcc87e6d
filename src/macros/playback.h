// Playback (Alt-P) and text view (Alt-V) of buffers; playing and copying files.
#pragma once
#include <string>

namespace kob {
struct Editor;
void playFile(Editor& ed);
int copyLines(Editor& ed, std::string& source, const std::string& destination, const std::string& mode);
void playbackView(Editor& ed);
void textView(Editor& ed);
}  // namespace kob
