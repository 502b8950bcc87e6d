// The console-channel interpreter as first written: one byte at a time through a state switch,
// every digit clamped and stored. The fuzz target and a test check the fast one against it.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "console/text_screen.h"

namespace kobref {

using kob::TextScreen;

class RefConsole {
 public:
  explicit RefConsole(TextScreen& screen, std::function<void()> bell = {});

  // Start a use of the channel: the cursor starts where the screen cursor stands, and a
  // sequence left unfinished by an earlier use is dropped.
  void open();
  // Interpret bytes; parser state is kept across calls, so a sequence may be split.
  void write(std::string_view bytes);
  // End a use of the channel. The attribute and the saved position are kept for the next use.
  void close();

  uint8_t attribute() const { return attr_; }
  void setAttribute(uint8_t a) { attr_ = a; }

  static constexpr int MaxParams = 16;
  static constexpr int MaxParamValue = 9999;
  // Longest quoted string (key reassignment) skipped before the sequence is given up.
  static constexpr int MaxStringLength = 255;

 private:
  void finishSequence(uint8_t final);
  void sgr();
  void putText(uint8_t ch);
  void putRun(const uint8_t* p, size_t n);
  void control(uint8_t ch);
  // The column as moves see it: a cursor waiting after column 80 stands in column 81, so a
  // row of w cells that ends in column 80 is undone by ESC[wD. Moves clamp to 1..80.
  int column() const;
  void moveTo(int row, int col);
  int waitRow(int row) const;
  int waitCol(int col) const;
  void lineFeed();
  int param(int i, int missing) const;

  TextScreen& screen_;
  std::function<void()> bell_;
  uint8_t attr_ = 0x07;
  int savedRow_ = 1, savedCol_ = 1;  // savedCol_ 81: saved while waiting

  enum class State : uint8_t { Text, Esc, Csi, CsiString };
  State state_ = State::Text;
  int params_[MaxParams] = {};
  int nParams_ = 0;      // parameters begun (a ';' begins the next one)
  int stringLength_ = 0;
  bool private_ = false;  // a private marker, an intermediate byte or a string: ignore the sequence
};


namespace ref_detail {

constexpr uint8_t Esc = 27;

// Bytes that are not simply drawn: ESC and the controls the DOS console acts on.
constexpr std::array<bool, 256> makeSpecial() {
  std::array<bool, 256> t{};
  for (uint8_t b : {uint8_t{7}, uint8_t{8}, uint8_t{9}, uint8_t{10}, uint8_t{13}, Esc}) t[b] = true;
  return t;
}
constexpr std::array<bool, 256> Special = makeSpecial();

struct SgrRule {
  uint8_t mask, value;
};
// Each parameter works on the attribute byte as attr = (attr AND mask) OR value.
constexpr SgrRule SgrFixed[9] = {
    {0x00, 0x07},  // 0 reset
    {0xFF, 0x08},  // 1 bright
    {0xFF, 0x00},  // 2 (nothing)
    {0xFF, 0x00},  // 3 (nothing)
    {0xF8, 0x01},  // 4 underline
    {0xFF, 0x80},  // 5 blink
    {0xFF, 0x00},  // 6 (nothing)
    {0xF8, 0x70},  // 7 reverse
    {0x88, 0x00},  // 8 concealed
};
// The ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) in PC bits.
constexpr uint8_t PcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace ref_detail
using namespace ref_detail;

inline RefConsole::RefConsole(TextScreen& screen, std::function<void()> bell)
    : screen_(screen), bell_(std::move(bell)) {}

inline void RefConsole::open() { state_ = State::Text; }

inline void RefConsole::close() {}

inline int RefConsole::param(int i, int missing) const {
  if (i >= std::min(nParams_, MaxParams)) return missing;
  int v = params_[i];
  return v == 0 ? missing : v;
}

inline int RefConsole::column() const {
  return screen_.waiting() ? TextScreen::Cols + 1 : screen_.cursorCol();
}

inline void RefConsole::moveTo(int row, int col) { screen_.setCursor(row, col); }

inline int RefConsole::waitRow(int row) const { return screen_.waiting() ? screen_.screenCursorRow() : row; }
inline int RefConsole::waitCol(int col) const { return screen_.waiting() ? 1 : col; }

inline void RefConsole::lineFeed() {
  int row = screen_.cursorRow();
  const int col = column();
  if (row < 24) {
    ++row;
  } else if (row == 24) {
    screen_.scrollUp(attr_);  // rows 1..24 scroll; row 25 never does
  }
  screen_.setCursor(row, col);
}

inline void RefConsole::putText(uint8_t ch) {
  if (screen_.waiting()) screen_.newLine(attr_);
  screen_.putByte(ch, attr_);
}

// A run of plain bytes: whole row pieces stored directly, the column-80 wait kept by putByte.
inline void RefConsole::putRun(const uint8_t* p, size_t n) {
  while (n > 0) {
    if (screen_.waiting()) screen_.newLine(attr_);
    const int row = screen_.cursorRow();
    const int col = screen_.cursorCol();
    const size_t room = static_cast<size_t>(TextScreen::Cols - col + 1);
    const size_t m = std::min(n, room);
    const bool reachesEnd = m == room;
    const size_t direct = reachesEnd ? m - 1 : m;
    uint8_t* cell = screen_.data() + TextScreen::offsetOf(row, col);
    const uint8_t a = attr_;
    for (size_t i = 0; i < direct; ++i) {
      cell[2 * i] = p[i];
      cell[2 * i + 1] = a;
    }
    screen_.setCursor(row, col + static_cast<int>(direct));
    if (reachesEnd) screen_.putByte(p[direct], a);  // column 80: the cursor now waits
    p += m;
    n -= m;
  }
}

inline void RefConsole::control(uint8_t ch) {
  // A line feed or tab after a byte in column 80 acts from where the next byte would go, as on
  // the DOS console, whose cursor had already wrapped: a waiting cursor must not fall back onto
  // column 80, where the next byte would overwrite the row's last cell.
  if ((ch == 9 || ch == 10) && screen_.waiting()) screen_.newLine(attr_);
  const int row = screen_.cursorRow();
  const int col = column();
  switch (ch) {
    case 7:
      if (bell_) bell_();
      break;
    case 8:
      moveTo(row, std::max(1, col - 1));
      break;
    case 9:
      moveTo(row, std::min(TextScreen::Cols, ((col - 1) / 8 + 1) * 8 + 1));
      break;
    case 10:
      lineFeed();
      break;
    case 13:
      moveTo(row, 1);
      break;
    default:
      break;
  }
}

inline void RefConsole::sgr() {
  const int n = std::max(1, std::min(nParams_, MaxParams));  // ESC[m means ESC[0m
  uint8_t a = attr_;
  for (int i = 0; i < n; ++i) {
    const int v = i < nParams_ ? params_[i] : 0;
    if (v <= 8) {
      a = static_cast<uint8_t>((a & SgrFixed[v].mask) | SgrFixed[v].value);
    } else if (v >= 30 && v <= 37) {
      a = static_cast<uint8_t>((a & 0xF8) | PcColour[v - 30]);
    } else if (v >= 40 && v <= 47) {
      a = static_cast<uint8_t>((a & 0x8F) | (PcColour[v - 40] << 4));
    }
  }
  attr_ = a;
}

inline void RefConsole::finishSequence(uint8_t final) {
  state_ = State::Text;
  if (private_) return;
  const int row = screen_.cursorRow();
  const int col = column();
  switch (final) {
    case 'H':
    case 'f':
      moveTo(param(0, 1), param(1, 1));
      break;
    // While the cursor waits after column 80, up, down and right moves start where the next
    // byte would go (column 1 of the next row; row 24 and 25 stay), the cell the editor takes as
    // the reference of relative codes. Left moves count from column 81 of the row, so a block
    // ending in column 80 steps back in place.
    case 'A':
      moveTo(waitRow(row) - param(0, 1), waitCol(col));
      break;
    case 'B':
      moveTo(waitRow(row) + param(0, 1), waitCol(col));
      break;
    case 'C':
      moveTo(waitRow(row), waitCol(col) + param(0, 1));
      break;
    case 'D':
      moveTo(row, col - param(0, 1));
      break;
    case 's':
      savedRow_ = row;
      savedCol_ = col;
      break;
    case 'u':
      if (savedCol_ > TextScreen::Cols) {
        // Saved while waiting after column 80: rewriting that cell in place waits again.
        moveTo(savedRow_, TextScreen::Cols);
        screen_.putByte(screen_.readChar(savedRow_, TextScreen::Cols),
                        screen_.readAttr(savedRow_, TextScreen::Cols));
      } else {
        moveTo(savedRow_, savedCol_);
      }
      break;
    case 'J':
      // Whatever the parameter, the driver cleared the whole screen and went home.
      for (int r = 1; r <= TextScreen::Rows; ++r)
        for (int c = 1; c <= TextScreen::Cols; ++c) screen_.setCell(r, c, ' ', attr_);
      moveTo(1, 1);
      break;
    case 'K': {
      // After a full row the DOS cursor had already gone on to column 1 of the next row, the
      // cell relative traces take as the reference, so that row is erased; on rows 24 and 25
      // a waiting cursor stands past the end of the picture and nothing is erased.
      if (screen_.waiting() && row >= 24) break;
      const int eraseRow = screen_.waiting() ? row + 1 : row;
      for (int c = waitCol(col); c <= TextScreen::Cols; ++c) screen_.setCell(eraseRow, c, ' ', attr_);
      break;
    }
    case 'm':
      sgr();
      break;
    default:
      break;  // key reassignment (p), status report (6n) and the rest: a picture only
  }
}

inline void RefConsole::write(std::string_view bytes) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* const end = p + bytes.size();
  while (p < end) {
    switch (state_) {
      case State::Text: {
        const uint8_t* q = p;
        while (q < end && !Special[*q]) ++q;
        if (q != p) {
          putRun(p, static_cast<size_t>(q - p));
          p = q;
          break;
        }
        const uint8_t ch = *p++;
        if (ch == Esc) {
          state_ = State::Esc;
        } else {
          control(ch);
        }
        break;
      }
      case State::Esc: {
        const uint8_t ch = *p++;
        if (ch == '[') {
          state_ = State::Csi;
          nParams_ = 0;
          params_[0] = 0;
          private_ = false;
        } else {
          // Not a sequence: the driver drew the ESC and the byte after it as characters.
          state_ = State::Text;
          putText(Esc);
          putText(ch);
        }
        break;
      }
      case State::Csi: {
        const uint8_t ch = *p;
        if (ch >= '0' && ch <= '9') {
          if (nParams_ == 0) nParams_ = 1;
          if (nParams_ <= MaxParams) {
            int& v = params_[nParams_ - 1];
            v = std::min(v * 10 + (ch - '0'), MaxParamValue);
          }
          ++p;
        } else if (ch == ';') {
          if (nParams_ == 0) nParams_ = 1;
          if (nParams_ <= MaxParams) {
            ++nParams_;
            if (nParams_ <= MaxParams) params_[nParams_ - 1] = 0;
          }
          ++p;
        } else if (ch == '"') {
          state_ = State::CsiString;
          private_ = true;
          stringLength_ = 0;
          ++p;
        } else if (ch >= 0x20 && ch <= 0x3F) {
          private_ = true;  // '?', '=', '<', '>' and intermediate bytes
          ++p;
        } else if (ch >= 0x40 && ch <= 0x7E) {
          ++p;
          finishSequence(ch);
        } else {
          // A control or non-ASCII byte breaks the sequence off; the byte itself is handled
          // as ordinary input.
          state_ = State::Text;
        }
        break;
      }
      case State::CsiString: {
        const uint8_t ch = *p++;
        if (ch == '"') {
          state_ = State::Csi;
        } else if (++stringLength_ > MaxStringLength) {
          state_ = State::Text;
        }
        break;
      }
    }
  }
}

}  // namespace kobref
