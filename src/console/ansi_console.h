// The ANSI console channel: our own interpreter of the escape sequences that played files hold,
// drawing into the TextScreen the way the DOS console driver did. It shares the screen cursor
// (the driver drew at the BIOS cursor), keeps its own attribute and one saved position.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "console/canvas_screen.h"
#include "console/text_screen.h"

namespace kob {

// One select-graphic-rendition parameter applied to an attribute byte, as the console driver
// does it: attr = (attr AND mask) OR value. Parameters it does not know leave attr as it is.
uint8_t applySgrParameter(uint8_t attr, int parameter);

// The interpreter draws on the editor's 80x25 TextScreen or on a CanvasScreen, where line feeds
// go down without scrolling and the picture grows.
template <class Screen>
class BasicAnsiConsole {
 public:
  explicit BasicAnsiConsole(Screen& screen, std::function<void()> bell = {});

  // Start a use of the channel: the cursor starts where the screen cursor stands, and a
  // sequence left unfinished by an earlier use is dropped.
  void open();
  // Interpret bytes; parser state is kept across calls, so a sequence may be split.
  void write(std::string_view bytes);
  // End a use of the channel. The attribute and the saved position are kept for the next use.
  void close();

  // The last byte drawn began a Big5 pair whose second byte has not come yet: a frame shown
  // now would show half a character that the next byte completes.
  bool leadPending() const { return leadPending_; }

  uint8_t attribute() const { return attr_; }
  void setAttribute(uint8_t a) { attr_ = a; }
  // The position ESC[s saved (column 81: saved while waiting after column 80), and whether an
  // ESC[s has set it since the channel was made or resetSaved.
  int savedRow() const { return savedRow_; }
  int savedCol() const { return savedCol_; }
  bool hasSaved() const { return hasSaved_; }
  void setSaved(int row, int col, bool has) {
    savedRow_ = row;
    savedCol_ = col;
    hasSaved_ = has;
  }
  void resetSaved() { setSaved(1, 1, false); }

  // What one use of the channel leaves for the next: the attribute and the saved position.
  struct Kept {
    uint8_t attr;
    int savedRow, savedCol;
    bool hasSaved;
    friend bool operator==(const Kept&, const Kept&) = default;
  };
  Kept kept() const { return {attr_, savedRow_, savedCol_, hasSaved_}; }
  void restore(const Kept& k) {
    attr_ = k.attr;
    setSaved(k.savedRow, k.savedCol, k.hasSaved);
  }

  static constexpr int MaxParams = 16;
  static constexpr int MaxParamValue = 9999;
  // Longest quoted string (key reassignment) skipped before the sequence is given up.
  static constexpr int MaxStringLength = 255;

 private:
  // Parameter bytes of a control sequence from p on; returns where the sequence parser stopped.
  const uint8_t* csi(const uint8_t* p, const uint8_t* end);
  void beginCsi();
  // The common sequence read whole; it reads up to QuickRoom bytes from p (16 and the two that
  // may begin the next sequence).
  static constexpr int QuickRoom = 32;
  [[gnu::always_inline]] inline const uint8_t* quickCsi(const uint8_t* p);
  void finishSequence(uint8_t final);
  // What a final byte does (its SequenceEnd class), with the parameters read.
  void act(uint8_t action);
  // Position, Up, Down, Right or Left, with the first two parameters (a missing one as 1).
  void moveCursor(uint8_t action, int n0, int n1);
  // The same from the row and column the sequence starts from.
  void placeCursor(uint8_t action, int fromRow, int fromCol, int n0, int n1);
  void sgr();
  void putText(uint8_t ch);
  void putRun(const uint8_t* p, size_t n);
  void eraseRow(int row, int fromCol);
  void control(uint8_t ch);
  // The column as moves see it: a cursor waiting after column 80 stands in column 81, so a
  // row of w cells that ends in column 80 is undone by ESC[wD. Moves clamp to 1..80.
  int column() const;
  void moveTo(int row, int col);
  int waitRow(int row) const;
  int waitCol(int col) const;
  void lineFeed();
  int param(int i, int missing) const;

  static constexpr bool kCanvas = !std::is_same_v<Screen, TextScreen>;

  Screen& screen_;
  std::function<void()> bell_;
  uint8_t attr_ = 0x07;
  int savedRow_ = 1, savedCol_ = 1;  // savedCol_ 81: saved while waiting
  bool hasSaved_ = false;

  enum class State : uint8_t { Text, Esc, Csi, CsiString };
  State state_ = State::Text;
  int params_[MaxParams] = {};  // finished parameters; the one being read is value_
  int value_ = 0;
  int nParams_ = 0;      // parameters begun (a ';' begins the next one)
  int stringLength_ = 0;
  bool private_ = false;  // a private marker, an intermediate byte or a string: ignore the sequence
  bool leadPending_ = false;
};

using AnsiConsole = BasicAnsiConsole<TextScreen>;
using CanvasConsole = BasicAnsiConsole<CanvasScreen>;
extern template class BasicAnsiConsole<TextScreen>;
extern template class BasicAnsiConsole<CanvasScreen>;

}  // namespace kob
