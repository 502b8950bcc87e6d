/*
 * Runs traced bytes through a console interpreter to follow the cursor, saved position and
 * attribute. feed() takes out line ends and hands the runs to write(), which also drives a second
 * console until both attributes agree. at() and holdsSaved() answer false until anchor() or a
 * restored state makes the position known.
 */
#include "ansi/trace_replay.h"

namespace kob {

TraceReplay::TraceReplay() : console_(screen_), other_(otherScreen_) {
  console_.open();
  forgetAttribute();
}

void TraceReplay::forget() {
  known_ = false;
  heldCr_ = false;
  played_ = false;
  console_.open();
  console_.resetSaved();
  forgetAttribute();
}

void TraceReplay::forgetAttribute() {
  attributeKnown_ = false;
  other_.open();
  // The complement differs in every bit: 0x07 starts the other console at 0xF8. console_ must
  // therefore be open before this runs.
  other_.setAttribute(static_cast<uint8_t>(~console_.attribute()));
}

void TraceReplay::write(std::string_view bytes) {
  console_.write(bytes);
  if (attributeKnown_) return;
  other_.write(bytes);
  attributeKnown_ = other_.attribute() == console_.attribute();
}

void TraceReplay::anchor(int row, int col) {
  screen_.setCursor(row, col);
  known_ = true;
}

void TraceReplay::feed(std::string_view bytes) {
  // Line ends are cut out as playback's line reader does; runs between them go through whole.
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char ch = bytes[i];
    if (ch != '\n' && ch != '\r') continue;
    if (heldCr_) {
      heldCr_ = false;
      if (ch != '\n') write("\r");  // a CR of its own is text to the console
    }
    write(bytes.substr(start, i - start));
    // Held even after the call returns, since its LF may be the first byte of the next call.
    if (ch == '\r') heldCr_ = true;
    start = i + 1;
  }
  if (start < bytes.size()) {
    if (heldCr_) {
      heldCr_ = false;
      write("\r");
    }
    write(bytes.substr(start));
  }
}

void TraceReplay::feedPlayed(std::string_view bytes) {
  // Only the first played text since settled() records the attribute; later ones would record a
  // played file's.
  if (!played_) {
    played_ = true;
    attributeBeforePlayed_ = attributeKnown_ ? attribute() : 0x07;
  }
  feed(bytes);
}

bool TraceReplay::at(int r, int c) const {
  if (!known_ || row() != r || col() != c) return false;
  return !(screen_.waiting() && screen_.cursorRow() >= 24);
}

bool TraceReplay::holdsSaved(int r, int c) const {
  if (!known_ || !console_.hasSaved()) return false;
  int sr = console_.savedRow(), sc = console_.savedCol();
  // A position saved past the last column of row 5 is compared as (6, 1).
  if (sc > TextScreen::Cols) {  // saved while waiting: the next byte goes to the next row
    if (sr >= 24) return false;
    ++sr;
    sc = 1;
  }
  return sr == r && sc == c;
}

TraceReplay::State TraceReplay::state() const {
  return {screen_.cursorRow(), screen_.cursorCol(), screen_.waiting(), console_.attribute(),
          console_.savedRow(),  console_.savedCol(),  console_.hasSaved(), known_,
          attributeKnown_,      other_.attribute(), played_,           attributeBeforePlayed_};
}

void TraceReplay::restore(const State& s) {
  screen_.setCursor(s.row, s.col);
  // setCursor() alone does not bring back waiting; writing the cell's own character and attribute
  // again does, and leaves the picture unchanged.
  if (s.waiting) screen_.putByte(screen_.readChar(s.row, s.col), screen_.readAttr(s.row, s.col));
  console_.setAttribute(s.attribute);
  console_.setSaved(s.savedRow, s.savedCol, s.hasSaved);
  known_ = s.known;
  attributeKnown_ = s.attributeKnown;
  played_ = s.played;
  attributeBeforePlayed_ = s.attributeBeforePlayed;
  other_.open();
  // While the attribute is uncertain, the comparison resumes from the second console's saved
  // attribute.
  other_.setAttribute(s.otherStart);
}

}  // namespace kob
