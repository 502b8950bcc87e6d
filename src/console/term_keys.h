// Turns the bytes a terminal sends into DOS keys. No I/O of its own: the platform feeds it what
// it read together with the time, and asks for keys; tests feed it tables of sequences.
//
// Understood: the xterm/VTE/kitty forms (CSI A, CSI 1;3A, SS3 P, CSI 15;2~, CSI u), the VT220
// and rxvt forms (CSI 11~, CSI 7~, CSI 2$, CSI 11^), the Linux console (CSI [A for F1), Alt as a
// modifier parameter or as an Esc prefix, and UTF-8 text, which becomes Big5 bytes. Mouse reports
// in the SGR form become mouse keys (Key::isMouse); the X10 form is read and dropped; the markers
// of a bracketed paste become keys::PasteBegin and keys::PasteEnd.
// Shift-F1..F10 and Ctrl-F1..F10 deliver Alt-F1..Alt-F10, for desktops that keep Alt-Fn.
// The forms are tables in term_keys.cpp (final bytes, numbers, character codes, Alt characters),
// each row a sequence, its keys and how its modifiers choose; one matcher reads them.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/key.h"

namespace kob {

// Takes the first cursor position report for row 1 (ESC [ 1 ; col R) out of bytes read from the
// terminal and gives its column; false, bytes unchanged, when there is none. The start-up width
// probe asks for one; what surrounds it was typed by the user.
bool takeRowOneCursorReport(std::string& bytes, int& col);

class KeyDecoder {
 public:
  // How long an Esc waits for the rest of a sequence before it counts as the Esc key.
  static constexpr int kEscTimeoutMs = 40;

  // Bytes read from the terminal at time nowMs (any monotonic millisecond clock).
  void feed(std::string_view bytes, int64_t nowMs);
  // The next complete key. An Esc, or an unfinished sequence, is settled once kEscTimeoutMs
  // passed since the last bytes arrived.
  bool next(Key& out, int64_t nowMs);
  // Milliseconds until next() could settle what waits; -1 when nothing waits on time.
  int msUntilSettled(int64_t nowMs) const;
  // Typed characters that had no Big5 code (nothing was typed for them), counted since the
  // last call; the platform sounds a cue for them.
  int takeUnmapped() {
    int n = unmapped_;
    unmapped_ = 0;
    return n;
  }
  bool idle() const { return pending_.empty() && keys_.empty(); }
  // A complete key is waiting (what next() would give now).
  bool ready(int64_t nowMs);

 private:
  enum class Step { Done, NeedMore };
  void decode(bool settle);
  Step decodeOne(bool settle);
  Step escape(bool settle);
  struct Sequence;
  // A CSI or SS3 sequence starting at pending_[at] ('[' or 'O'); alt from an Esc prefix.
  Step sequence(size_t at, bool alt, bool settle);
  // The key a read sequence names in the tables of forms, if any.
  void match(const Sequence& s);
  Step utf8(size_t at, bool settle);
  // A character code with its modifier number (kitty, modifyOtherKeys).
  void emitCharCode(int code, int mod, bool alt);
  void emitAltChar(uint8_t c);
  void push(Key k) { keys_.push_back(k); }
  void consume(size_t n) { pending_.erase(0, n); }

  std::string pending_;
  std::deque<Key> keys_;
  int64_t lastFeedMs_ = 0;
  int unmapped_ = 0;
  // A CR ended the bytes read so far: an LF arriving within the Esc timeout belongs to it.
  bool crAwaitsLf_ = false;
  int64_t crMs_ = 0;
};

}  // namespace kob
