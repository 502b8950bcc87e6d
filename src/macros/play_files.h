// ANSI files played on a platform through the editor's console interpreter and renderer at the
// playback's line speed (`kobaltine play`).
#pragma once
#include <vector>

#include "console/platform.h"
#include "files/art_file.h"

namespace kob {

struct PlayResult {
  TextScreen last;  // the picture the last file played left
  int speed = 0;    // the line speed at the end ("+" and "-" change it)
};

// Plays each file on a cleared 80x25 screen at attribute 07. "+"/"-" step the speed, Space or
// Enter draws the rest of the current file at once, "q", Esc or Ctrl-C stops. A finished
// picture is held two seconds while another file follows (Space, Enter or a stopping key ends
// the hold). With loop the files play again and again until stopped.
PlayResult playArtFiles(Platform& platform, const std::vector<ArtFile>& files, int bitsPerSecond, bool loop);

}  // namespace kob
