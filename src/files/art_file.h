// An ANSI art file as a picture or as an animation: its bytes played through the editor's own
// console interpreter on a blank 80x25 screen at attribute 07, line ends dropped as playback
// drops them. A trailing SAUCE record (and the Ctrl-Z before it) is no part of the picture; a
// 4007-byte screen snapshot is taken as the screen it holds. Files are read in chunks, so any
// size plays in bounded memory.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "console/canvas_screen.h"
#include "console/cell_glyphs.h"
#include "console/text_screen.h"
#include "files/art_kind.h"

namespace kob {

// The fields of a SAUCE record; the texts with trailing blanks and NULs cut, as their bytes.
struct SauceInfo {
  bool present = false;
  std::string title, author, group, date, font;
  int dataType = 0, fileType = 0, width = 0, height = 0, flags = 0;
  // Character and binary-text art may ask for bright backgrounds in place of blink.
  bool iceColours() const { return present && (flags & 1) && (dataType == 1 || dataType == 5); }
};

struct ArtFile {
  std::filesystem::path path;
  uint64_t size = 0;          // bytes of the whole file
  uint64_t pictureBytes = 0;  // bytes that make the picture (before the SAUCE record)
  bool snapshot = false;
  SauceInfo sauce;
  ArtKind kind;  // what the file's first bytes make it, until the user's choice is applied
};

// The file's kind after the user's choices; the line for stderr when it was guessed, else "".
std::string applyArtChoice(ArtFile& art, const ArtChoice& choice);
// Prints such a line on stderr (nothing when it is empty).
void printArtNote(const std::string& note);

// Looks at the file: it must be a regular file that can be read. On failure error holds a
// one-line reason naming the file.
bool openArtFile(const std::filesystem::path& path, ArtFile& art, std::string& error);

// The SAUCE record at the end of a file's last bytes (tail holds the file's last bytes, at most
// 1 + 5 + 255 * 64 + 128), and how many bytes of the file it and its comments and the Ctrl-Z before
// them take. 0 when there is none.
uint64_t sauceLength(std::string_view tail, SauceInfo* info);

// How the cells of the file's art show: its glyphs (CP437 or Big5) and its colours (iCE).
CellOptions artCellOptions(const ArtFile& art);

// Drops line ends as playback does: CR LF and a lone LF go, a CR not followed by LF stays.
class LineEndDropper {
 public:
  // Appends bytes to out without their line ends; a CR at the end of one chunk waits for the next.
  void feed(std::string_view bytes, std::string& out);
  void finish(std::string& out);

 private:
  bool heldCr_ = false;
};

// A still picture: the screen and how many rows of it count (24, or 25 when row 25 was drawn on),
// or for the canvas layout the canvas and all its rows; how its cells show.
struct ArtPicture {
  TextScreen screen;
  CanvasScreen canvas;
  bool onCanvas = false;
  int rows = 24;
  CellOptions look;
  // Rows 1..rows, 160 bytes a row.
  const uint8_t* cells() const { return onCanvas ? canvas.data() : screen.data(); }
};

// Hands the picture's bytes on in chunks: in the screen layout without their line ends, in the
// canvas layout as they are.
bool streamArt(const ArtFile& art, const std::function<void(std::string_view)>& sink, std::string& error);

// Plays the whole file and gives the picture it leaves (of a movie for the BBS pager: the page
// it ends on, files/pager_movie.h).
bool drawArt(const ArtFile& art, ArtPicture& picture, std::string& error);

// The file's timeline (console/timeline.h) at bitsPerSecond, sampled every frameMicros:
// frame(screen, micros) for the start at 0, at each multiple of frameMicros that shows something
// new, then once for the final picture at the time the last byte came. A snapshot is one frame
// at time 0. A movie for the BBS pager gives the pages the pager shows, played once.
using FrameSink = std::function<void(const TextScreen&, int64_t)>;
bool animateArt(const ArtFile& art, int bitsPerSecond, int64_t frameMicros, const FrameSink& frame,
                std::string& error);

// Whether row 25 of a screen shows anything but blanks at attribute 07.
bool rowUsed(const TextScreen& screen, int row);

}  // namespace kob
