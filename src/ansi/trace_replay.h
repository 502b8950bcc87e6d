// Playback's console as the records traced so far leave it: a second console interpreter, fed
// every record the moment it has been written to the TraceFile, whose cursor is where
// playback's cursor stands. Relative codes start from it, and it tells whether a code that
// acts where playback's cursor stands (ESC[K, ESC[s, ESC[u) acts where the editor's cursor is,
// and whether the attribute playback holds is certain (colour mode's records rely on that).
#pragma once
#include <cstdint>
#include <string_view>

#include "console/ansi_console.h"
#include "console/text_screen.h"

namespace kob {

class TraceReplay {
 public:
  // Everything a later step may need to put back: cursor, attribute, saved position, whether
  // the position is known at all, and whether the attribute is (with the second start's
  // attribute while it is not).
  struct State {
    int row = 1, col = 1;
    bool waiting = false;
    uint8_t attribute = 0x07;
    int savedRow = 1, savedCol = 1;
    bool hasSaved = false;
    bool known = false;
    bool attributeKnown = false;
    uint8_t otherStart = 0xF8;
    bool played = false;
    uint8_t attributeBeforePlayed = 0x07;
  };

  TraceReplay();
  TraceReplay(const TraceReplay&) = delete;
  TraceReplay& operator=(const TraceReplay&) = delete;

  // A new TraceFile: where its playback's cursor stands, and its attribute, are not known yet.
  void forget();
  // The attribute is no longer certain (bytes the recorder did not see may have gone into the
  // file); the cursor and the saved position stay as they are.
  void forgetAttribute();
  // Playback's cursor stands at the cell (not waiting after column 80); the rest is kept.
  void anchor(int row, int col);
  bool known() const { return known_; }

  // Bytes as playback reads them from the buffer: LF and the CR of a CR LF are dropped.
  void feed(std::string_view bytes);
  // The same for a played file's text copied into the buffer: the attribute the trace's own
  // records left before it is kept (0x07 when it was not known), until settled().
  void feedPlayed(std::string_view bytes);
  // A played file came after the trace's own last attribute: its attribute may carry on.
  bool played() const { return played_; }
  uint8_t attributeBeforePlayed() const { return attributeBeforePlayed_; }
  // The trace's own records have set the attribute again.
  void settled() { played_ = false; }

  // Where the next byte would go (column 1 of the next row while waiting after column 80).
  int row() const { return screen_.screenCursorRow(); }
  int col() const { return screen_.screenCursorCol(); }
  bool waiting() const { return screen_.waiting(); }
  uint8_t attribute() const { return console_.attribute(); }
  // The bytes since the attribute was last forgotten set it whatever playback held before:
  // attribute() is then what playback holds.
  bool attributeKnown() const { return attributeKnown_; }
  // Known, and a code acting at the cursor would act at (r, c): the next byte goes there, and
  // the cursor is not waiting past the end of row 24 (where the next byte would scroll).
  bool at(int r, int c) const;
  // The saved position, set by a recorded ESC[s, is the cell (r, c).
  bool holdsSaved(int r, int c) const;

  State state() const;
  void restore(const State& s);

 private:
  // Bytes to both consoles, the second one only while the attribute is uncertain.
  void write(std::string_view bytes);

  TextScreen screen_;
  AnsiConsole console_;
  // While the attribute is uncertain, a second console fed the same bytes from the opposite
  // attribute: every code works as (attr AND mask) OR value, so once the two agree the bytes
  // have set the attribute whatever playback held before.
  TextScreen otherScreen_;
  AnsiConsole other_;
  bool known_ = false;
  bool attributeKnown_ = false;
  bool heldCr_ = false;  // a CR that a following LF would make a line end
  bool played_ = false;
  uint8_t attributeBeforePlayed_ = 0x07;
};

}  // namespace kob
