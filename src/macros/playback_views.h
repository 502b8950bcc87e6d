// The two views of a buffer, replayed (Alt-P) and as plain text (Alt-V), and the buffer choice
// they ask with.
#pragma once
#include "console/popups.h"
#include "files/buffer_files.h"

namespace kob {

struct Editor;
class InFile;

// Asks for a buffer digit at the cursor (one key, echoed). True when a buffer was chosen and
// opened into file for reading; the caller reads it and closes it.
bool choosePlaybackBuffer(Prompt prompt, FileNames files, InFile& file);
void playbackView(Editor& ed);
void textView(Editor& ed);

}  // namespace kob
