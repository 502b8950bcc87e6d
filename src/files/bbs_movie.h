// A drawing as a movie for the BBS pager: frames of 23 rows, each after a frame-header line.
//
// The format as the pager reads it:
// - A frame header is a line that starts with one of: the byte 12 (form feed), the two
//   characters "^L", ESC[30;40m^L, or ==ESC[30;40m^L. The writer uses ESC[30;40m^L: black on
//   black, so a reader who does not play the movie sees an empty line; the header line ends in a
//   reset like every other line.
// - After the header come commands, then the frame's time in seconds (digits, '.', '+', '-', at
//   most 15 characters, read as a float). The pager keeps a time between 0.1 and 3600 seconds
//   (it clamps any other) and a frame without a time keeps the time of the frame before (one
//   second at the start). The commands used here: E ends the movie (the lines after it are shown
//   as an ordinary page, and from the page that ends the file at the latest), P shows the next
//   frame until a key is pressed, G f1 goes to the first frame (the pager waits 0.1 s at each
//   goto, and a goto to the frame it stands on does nothing). It also knows S (keep to a clock),
//   :name:, G with l, p, f, :name and lists of choices, K#..# and #options (interactive
//   movies), O (the older movie form); an L or any other byte ends the commands.
// - A frame shows the lines after its header up to the next header, at most t_lines - 1 of
//   them: on a 24-row terminal 23 rows; the pager keeps the 24th row for its status line
//   ("playing, q to stop"). So a frame here holds rows 1 to 23 of the picture, always all 23,
//   and the 24th row of the picture is not shown (the exporter says so when it has content).
//   The pager clears the screen for each frame and starts it in the default colour.
// - The last frame is held two seconds; then an end header (E, P, or G f1 for a loop) follows
//   with the final picture once more, so that the page the pager shows when the movie stops is
//   that picture and not the file's last 23 lines shifted by the header.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>

#include "console/text_screen.h"
#include "files/bbs_article.h"

namespace kob {

inline constexpr int kBbsFrameRows = 23;
inline constexpr int64_t kBbsMinFrameMicros = 100'000;
inline constexpr int64_t kBbsMaxFrameMicros = 3'600'000'000;
inline constexpr int64_t kBbsHoldMicros = 2'000'000;

enum class MovieEnd : uint8_t { End, Pause, Loop };

// A time as the pager reads it: seconds with up to six decimals, trailing zeros cut ("0.2", "2").
std::string bbsSeconds(int64_t micros);

// Writes frames as they come; a frame whose rows equal the frame before is merged into it (its
// time grows). Holds only the frame it may still merge, so any number of frames takes bounded
// memory.
class BbsMovieWriter {
 public:
  BbsMovieWriter(std::ostream& out, LineEnd end, MovieEnd ending);
  // The picture shown for micros (at least kBbsMinFrameMicros once merged).
  void frame(const TextScreen& screen, int64_t micros);
  // The pending frame held kBbsHoldMicros longer, then the ending.
  void finish();

  int frames() const { return frames_; }          // frame headers written with a time
  int64_t totalMicros() const { return total_; }  // their times
  bool row24Used() const { return row24Used_; }   // some frame had content in row 24

 private:
  void flush();
  void header(std::string_view commands);

  std::ostream& out_;
  LineEnd end_;
  MovieEnd ending_;
  std::string pending_;  // the rows of the frame that may still grow
  int64_t pendingMicros_ = 0;
  bool havePending_ = false;
  std::string rows_;  // scratch
  int frames_ = 0;
  int64_t total_ = 0;
  bool row24Used_ = false;
};

struct ArtFile;

// The file's drawing sampled at the line speed every frameMicros (the frame at k * frameMicros
// shows what the editor's paced playback shows at that moment; the final picture comes at the
// first multiple by which its last byte has arrived), written as a movie.
// The writer is finished at the end.
bool sampleBbsMovie(const ArtFile& art, int bitsPerSecond, int64_t frameMicros, BbsMovieWriter& writer,
                    std::string& error);

}  // namespace kob
