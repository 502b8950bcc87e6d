// The one narrow interface behind which the terminal, keyboard, speaker, clock, shell and file
// names sit. Two implementations: the real terminal and the scripted in-memory one for tests.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/key.h"
#include "console/text_screen.h"

namespace kob {

// The cells (character, attribute) of one row shown over row 25 of a frame.
using RowCells = std::array<uint8_t, TextScreen::Cols * 2>;

// Thrown by a platform whose input has ended: the scripted platform out of keys, or the real
// terminal gone away (its input closed). The editor ends cleanly, as after the last key.
struct InputEnded {};
// Thrown by a platform whose user asked to end where the editor cannot be shown (a terminal
// smaller than 80x25): the program ends as after its exit question, the picture kept.
struct EndAsked {};

class Platform {
 public:
  virtual ~Platform() = default;

  // Show the model screen (cells, cursor position and shape). Called before every wait.
  virtual void present(const TextScreen& screen) = 0;

  // Show the screen at once (a frame of a paced playback); overlay, when given, is drawn over
  // row 25 in this frame only and never enters the screen.
  virtual void presentNow(const TextScreen& screen, const RowCells* overlay) = 0;

  // A monotonic clock in microseconds.
  virtual int64_t nowMicros() = 0;
  // Sleep until the clock reaches deadline or input arrives, whichever comes first (no CPU while
  // asleep). True when woken by input: a key may then be waiting for pollKey.
  virtual bool waitInputUntil(int64_t deadline) = 0;

  // A key already waiting, without waiting for one. False when none is waiting.
  // Both may deliver keys::Untypable for a typed character without a Big5 code.
  virtual bool pollKey(Key& key) = 0;
  // Wait for the next key (blocking; no CPU while idle).
  virtual Key waitKey() = 0;

  // One tone of the speaker: frequency in Hz for a number of clock ticks (1/18.2 s).
  virtual void tone(double hz, double ticks) = 0;
  // A short real pause (the message pop-ups of Alt-R and Alt-G). A key that arrives during it
  // ends it at once and stays waiting; keys already waiting when it begins do not shorten it.
  // True when a key is waiting at its end.
  virtual bool pause(int milliseconds) = 0;

  // Run a command line of the command interpreter; returns when it ends. "Dir *.Buf" (any line
  // that begins with "dir") lists the buffer files on screen at its cursor; any other line runs
  // the interactive interpreter. False when none could start.
  virtual bool runShell(std::string_view commandLine, TextScreen& screen) = 0;

  // Where a DOS-style name used by the editor lives: matched without regard to case and
  // trailing blanks in its folder; a new file keeps the spelling given.
  virtual std::filesystem::path resolveName(std::string_view name) = 0;
  // While held, the work folder is read once and resolveName looks names up in that listing
  // (the start: no other writer expected, a dozen names resolved). Released, every name is
  // looked up in the folder as it is then.
  virtual void holdFolderListing(bool /*hold*/) {}
  // The folder that holds the editor's files.
  virtual std::filesystem::path workFolder() = 0;

  // A figure of memory still free for text, for the status line.
  virtual long freeTextMemory() = 0;

  // The program is ending: the picture stays visible after the editor's own screen is gone.
  // rows: 24 for the editor's picture; 25 for played art that draws on row 25, printed with no
  // line end after its last row so that an 80x25 terminal keeps row 1.
  virtual void showAtExit(const TextScreen& /*screen*/, int /*rows*/) {}
  // How the cells of played art show from now on: CP437 glyphs, iCE colours.
  virtual void setArtLook(bool /*cp437*/, bool /*iceColours*/) {}
};

}  // namespace kob
