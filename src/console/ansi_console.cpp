#include "console/ansi_console.h"

#include <algorithm>
#include <array>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/big5.h"

namespace kob {

namespace {

constexpr uint8_t Esc = 27;

// Bytes that are not simply drawn: ESC and the controls the DOS console acts on.
constexpr std::array<bool, 256> makeSpecial() {
  std::array<bool, 256> t{};
  for (uint8_t b : {uint8_t{7}, uint8_t{8}, uint8_t{9}, uint8_t{10}, uint8_t{13}, Esc}) t[b] = true;
  return t;
}
constexpr std::array<bool, 256> Special = makeSpecial();

// The first byte at or after p that is not simply drawn, or end. Sixteen bytes at a time pass
// when none of them is below 32, the only place a special byte can be.
inline const uint8_t* findSpecial(const uint8_t* p, const uint8_t* end) {
  if (p < end && Special[*p]) return p;  // a sequence right after a sequence
#if defined(__SSE2__)
  const __m128i top = _mm_set1_epi8(0x1F);
  const auto controlMask = [&top](const uint8_t* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, top), v)));
  };
  // Two pieces a step: most runs of text end within the first 32 bytes.
  while (end - p >= 32) {
    unsigned low = controlMask(p) | (controlMask(p + 16) << 16);
    while (low != 0) {
      const int i = __builtin_ctz(low);
      if (Special[p[i]]) return p + i;
      low &= low - 1;
    }
    p += 32;
  }
  while (end - p >= 16) {
    unsigned low = controlMask(p);
    while (low != 0) {
      const int i = __builtin_ctz(low);
      if (Special[p[i]]) return p + i;
      low &= low - 1;
    }
    p += 16;
  }
#endif
  while (p < end && !Special[*p]) ++p;
  return p;
}

// How many of the last bytes of a run of n are possible Big5 lead bytes (0x81..0xFE), counted
// in the last 16 at once where the run has 16; 0 for a shorter run, which the caller counts.
inline size_t trailingLeads(const uint8_t* p, size_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i v = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16)), _mm_set1_epi8(static_cast<char>(0x81)));
    const __m128i lead = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x7D)), v);
    // Bit 15 is the run's last byte: the lead bytes at the end are the ones above the highest
    // other byte (a sentinel below bit 0 gives 16 when all are).
    const unsigned other = (~static_cast<unsigned>(_mm_movemask_epi8(lead)) & 0xFFFF) << 1 | 1;
    return static_cast<size_t>(16 - (31 - __builtin_clz(other)));
  }
#endif
  (void)p;
  (void)n;
  return 0;
}

// Stores n characters with one attribute into consecutive cells. The last piece of a run of 8
// or more is stored as a whole piece ending at the run's end, over cells already stored.
inline void storeCells(uint8_t* cell, const uint8_t* p, size_t n, uint8_t a) {
#if defined(__SSE2__)
  const __m128i av = _mm_set1_epi8(static_cast<char>(a));
  if (n >= 16) {
    const auto piece = [&](size_t i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * i), _mm_unpacklo_epi8(v, av));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * i + 16), _mm_unpackhi_epi8(v, av));
    };
    size_t i = 0;
    for (; i + 16 <= n; i += 16) piece(i);
    if (i < n) piece(n - 16);
    return;
  }
  if (n >= 8) {
    const auto piece = [&](size_t i) {
      const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * i), _mm_unpacklo_epi8(v, av));
    };
    piece(0);
    if (n > 8) piece(n - 8);
    return;
  }
#endif
  for (size_t i = 0; i < n; ++i) {
    cell[2 * i] = p[i];
    cell[2 * i + 1] = a;
  }
}

// What each byte does inside a control sequence.
enum CsiClass : uint8_t { Breaks, Digit, Semicolon, Quote, Marker, Final };  // digits and ';' go first
constexpr std::array<uint8_t, 256> makeCsiClass() {
  std::array<uint8_t, 256> t{};
  for (int b = 0x20; b <= 0x3F; ++b) t[static_cast<size_t>(b)] = Marker;  // '?', '=', '<', '>', intermediates
  for (int b = '0'; b <= '9'; ++b) t[static_cast<size_t>(b)] = Digit;
  t[';'] = Semicolon;
  t['"'] = Quote;
  for (int b = 0x40; b <= 0x7E; ++b) t[static_cast<size_t>(b)] = Final;
  return t;
}
constexpr std::array<uint8_t, 256> CsiClasses = makeCsiClass();

// What a byte after a parameter does: ';' begins the next one, a final byte ends the sequence
// with its action, any other byte (a digit, a marker, a control) is none of these. Looked up
// once per parameter, so that the end of a sequence is one jump to its action.
enum SequenceEnd : uint8_t { NoEnd, NextParam, Sgr, Position, Up, Down, Right, Left, Save, Restore, EraseScreen, EraseLine, OtherFinal };
constexpr std::array<uint8_t, 256> makeSequenceEnds() {
  std::array<uint8_t, 256> t{};
  for (int b = 0x40; b <= 0x7E; ++b) t[static_cast<size_t>(b)] = OtherFinal;
  t[';'] = NextParam;
  t['m'] = Sgr;
  t['H'] = Position;
  t['f'] = Position;
  t['A'] = Up;
  t['B'] = Down;
  t['C'] = Right;
  t['D'] = Left;
  t['s'] = Save;
  t['u'] = Restore;
  t['J'] = EraseScreen;
  t['K'] = EraseLine;
  return t;
}
constexpr std::array<uint8_t, 256> SequenceEnds = makeSequenceEnds();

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

// The rule of every parameter of up to two digits; those beyond 47 change nothing (rule 2).
constexpr int SgrRuleCount = 100;
constexpr std::array<SgrRule, SgrRuleCount> makeSgrRules() {
  std::array<SgrRule, SgrRuleCount> t{};
  for (int v = 0; v < SgrRuleCount; ++v) t[static_cast<size_t>(v)] = {0xFF, 0x00};
  for (int v = 0; v <= 8; ++v) t[static_cast<size_t>(v)] = SgrFixed[v];
  for (int v = 0; v < 8; ++v) {
    t[static_cast<size_t>(30 + v)] = {0xF8, kPcAnsiColour[v]};
    t[static_cast<size_t>(40 + v)] = {0x8F, static_cast<uint8_t>(kPcAnsiColour[v] << 4)};
  }
  return t;
}
constexpr std::array<SgrRule, SgrRuleCount> SgrRules = makeSgrRules();

// The rule of a parameter of at most two digits.
inline uint8_t applySgrRule(uint8_t a, uint8_t v) {
  const SgrRule& rule = SgrRules[v];
  return static_cast<uint8_t>((a & rule.mask) | rule.value);
}

// The 16 bytes after a sequence's start, classed at once: which are digits, which are ';', the
// number of at most two digits that begins the window (0 where none does: an empty parameter)
// and the one that begins after each position, so that the k-th ';' at i gives parameter k + 1
// as after[i]. Past the window, two filler values that a start after the last parameter reads.
struct ParamWindow {
  static constexpr int Size = 16;
  static constexpr unsigned ZeroFiller = 1u << Size;  // reads 0: a missing parameter
  // Four places that read 2, an SGR change of nothing: the first four starts past the last
  // parameter.
  static constexpr unsigned SgrFillers = 0xFu << (Size + 1);
  unsigned digits, semicolons;
  unsigned first;
  alignas(16) uint8_t after[2 * Size];
  // The parameter after the first ';' of seps, or the filler's value if there is none.
  uint8_t next(unsigned seps, unsigned filler) const { return next(seps | filler); }
  // The same with the fillers among the places of seps (one at least).
  uint8_t next(unsigned places) const { return after[static_cast<unsigned>(__builtin_ctz(places))]; }
};

inline void readWindow(const uint8_t* p, ParamWindow& w) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
  const __m128i x = _mm_and_si128(d, isDigit);
  // A digit followed by a digit begins a two-digit number: 10 x + the next digit.
  const __m128i twoDigits = _mm_and_si128(_mm_srli_si128(isDigit, 1), isDigit);
  const __m128i x2 = _mm_add_epi8(x, x);
  const __m128i x8 = _mm_add_epi8(_mm_add_epi8(x2, x2), _mm_add_epi8(x2, x2));
  const __m128i ten = _mm_add_epi8(_mm_add_epi8(x8, x2), _mm_srli_si128(x, 1));
  const __m128i value = _mm_or_si128(_mm_and_si128(twoDigits, ten), _mm_andnot_si128(twoDigits, x));
  w.first = static_cast<unsigned>(_mm_cvtsi128_si32(value)) & 0xFF;
  _mm_store_si128(reinterpret_cast<__m128i*>(w.after), _mm_srli_si128(value, 1));
  _mm_store_si128(reinterpret_cast<__m128i*>(w.after + ParamWindow::Size), _mm_setr_epi8(0, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  w.digits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
  w.semicolons = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(';'))));
#else
  uint8_t value[ParamWindow::Size + 1] = {};
  w.digits = 0;
  w.semicolons = 0;
  for (int i = 0; i < ParamWindow::Size; ++i) {
    const unsigned d = static_cast<unsigned>(p[i] - '0');
    const unsigned e = static_cast<unsigned>(p[i + 1] - '0');
    if (d < 10) w.digits |= 1u << i;
    if (p[i] == ';') w.semicolons |= 1u << i;
    value[i] = static_cast<uint8_t>(d >= 10 ? 0 : (e < 10 && i + 1 < ParamWindow::Size) ? d * 10 + e : d);
  }
  w.first = value[0];
  for (int i = 0; i < 2 * ParamWindow::Size; ++i) w.after[i] = i < ParamWindow::Size ? value[i + 1] : 0;
  for (int i = 1; i <= 4; ++i) w.after[ParamWindow::Size + i] = 2;
#endif
}

// How a position or a move sets the cursor from its parameters n0 and n1: the row is
// (the cursor's row AND fromCursor) + rowBy n0, the column (the cursor's column AND fromCursor)
// + colBy0 n0 + colBy1 n1; asIs takes the cursor where it stands rather than where the next byte
// would go.
struct CursorRule {
  int fromCursor;
  bool asIs;
  int rowBy, colBy0, colBy1;
};
constexpr CursorRule CursorRules[] = {
    {-1, true, 0, 0, 0},    // SGR, the cursor not waiting: stays where it is
    {0, false, 1, 0, 1},    // Position: row n0, column n1
    {-1, false, -1, 0, 0},  // Up
    {-1, false, 1, 0, 0},   // Down
    {-1, false, 0, 1, 0},   // Right
    {-1, true, 0, -1, 0},   // Left
};
static_assert(Position == Sgr + 1 && Up == Position + 1 && Down == Position + 2 && Right == Position + 3 && Left == Position + 4);

}  // namespace

uint8_t applySgrParameter(uint8_t a, int v) {
  const SgrRule& rule = SgrRules[static_cast<size_t>(v >= 0 && v < SgrRuleCount ? v : 2)];
  return static_cast<uint8_t>((a & rule.mask) | rule.value);
}

template <class Screen>
BasicAnsiConsole<Screen>::BasicAnsiConsole(Screen& screen, std::function<void()> bell)
    : screen_(screen), bell_(std::move(bell)) {}

template <class Screen>
void BasicAnsiConsole<Screen>::open() {
  state_ = State::Text;
  leadPending_ = false;
}

template <class Screen>
void BasicAnsiConsole<Screen>::close() {}

template <class Screen>
int BasicAnsiConsole<Screen>::param(int i, int missing) const {
  if (i >= std::min(nParams_, MaxParams)) return missing;
  int v = params_[i];
  return v == 0 ? missing : v;
}

template <class Screen>
int BasicAnsiConsole<Screen>::column() const {
  return screen_.waiting() ? Screen::Cols + 1 : screen_.cursorCol();
}

template <class Screen>
void BasicAnsiConsole<Screen>::moveTo(int row, int col) { screen_.setCursor(row, col); }

template <class Screen>
int BasicAnsiConsole<Screen>::waitRow(int row) const { return screen_.waiting() ? screen_.screenCursorRow() : row; }
template <class Screen>
int BasicAnsiConsole<Screen>::waitCol(int col) const { return screen_.waiting() ? 1 : col; }

template <class Screen>
void BasicAnsiConsole<Screen>::lineFeed() {
  int row = screen_.cursorRow();
  const int col = column();
  if constexpr (kCanvas) {
    ++row;  // a canvas grows instead
  } else if (row < screen_.scrollRows()) {
    ++row;
  } else if (row == screen_.scrollRows()) {
    screen_.scrollUp(attr_);  // rows 1..24 scroll (1..25 for art from elsewhere)
  }
  screen_.setCursor(row, col);
}

template <class Screen>
void BasicAnsiConsole<Screen>::putText(uint8_t ch) {
  leadPending_ = !leadPending_ && isBig5Lead(ch);
  if (screen_.waiting()) screen_.newLine(attr_);
  screen_.putByte(ch, attr_);
}

// A run of plain bytes: whole row pieces stored directly, the column-80 wait kept by moveOn.
template <class Screen>
void BasicAnsiConsole<Screen>::putRun(const uint8_t* p, size_t n) {
  // A byte that begins no pair ends any pair, so only the run's tail of possible lead bytes
  // counts: each of them turns the pending state over.
  size_t k = n - trailingLeads(p, n);
  while (k > 0 && isBig5Lead(p[k - 1])) --k;  // only when the last 16 bytes all are lead bytes
  const bool odd = ((n - k) & 1) != 0;
  leadPending_ = k == 0 ? leadPending_ != odd : odd;
  while (n > 0) {
    if (screen_.waiting()) screen_.newLine(attr_);
    const int col = screen_.cursorCol();
    const size_t m = std::min(n, static_cast<size_t>(Screen::Cols - col + 1));
    storeCells(screen_.cellAt(screen_.cursorRow(), col), p, m, attr_);
    screen_.moveOn(static_cast<int>(m));  // to column 80 and beyond: the cursor now waits
    p += m;
    n -= m;
  }
}

template <class Screen>
void BasicAnsiConsole<Screen>::eraseRow(int row, int fromCol) { screen_.blankRow(row, fromCol, attr_); }

template <class Screen>
void BasicAnsiConsole<Screen>::control(uint8_t ch) {
  // A line feed or tab after a byte in column 80 acts from where the next byte would go, as on
  // the DOS console, whose cursor had already wrapped: a waiting cursor must not fall back onto
  // column 80, where the next byte would overwrite the row's last cell.
  if ((ch == 9 || ch == 10) && screen_.waiting()) screen_.newLine(attr_);
  if (ch != 7) leadPending_ = false;  // the cursor moves on: no byte completes the pair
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
      moveTo(row, std::min(Screen::Cols, ((col - 1) / 8 + 1) * 8 + 1));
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

template <class Screen>
void BasicAnsiConsole<Screen>::sgr() {
  const int n = std::max(1, std::min(nParams_, MaxParams));  // ESC[m means ESC[0m
  uint8_t a = attr_;
  for (int i = 0; i < n; ++i) a = applySgrParameter(a, i < nParams_ ? params_[i] : 0);
  attr_ = a;
}

template <class Screen>
void BasicAnsiConsole<Screen>::finishSequence(uint8_t final) {
  state_ = State::Text;
  if (!private_) act(SequenceEnds[final]);
}

// A position or a move, from its first two parameters n0 and n1 (a missing one is 1), in one
// formula for all of them with no branch on which it is. While the cursor waits after column 80,
// up, down and right moves start where the next byte would go (column 1 of the next row; row 24
// and 25 stay), the cell the editor takes as the reference of relative codes. Left moves count
// from column 81 of the row, so a block ending in column 80 steps back in place.
template <class Screen>
inline void BasicAnsiConsole<Screen>::moveCursor(uint8_t action, int n0, int n1) {
  const bool asIs = CursorRules[action - Sgr].asIs;
  const int row = screen_.cursorRow();
  const int col = column();
  placeCursor(action, asIs ? row : waitRow(row), asIs ? col : waitCol(col), n0, n1);
}

template <class Screen>
inline void BasicAnsiConsole<Screen>::placeCursor(uint8_t action, int fromRow, int fromCol, int n0, int n1) {
  const CursorRule& rule = CursorRules[action - Sgr];
  moveTo((fromRow & rule.fromCursor) + rule.rowBy * n0,
         (fromCol & rule.fromCursor) + rule.colBy0 * n0 + rule.colBy1 * n1);
}

template <class Screen>
void BasicAnsiConsole<Screen>::act(uint8_t action) {
  if (action == Sgr) {
    sgr();
    return;
  }
  leadPending_ = false;  // the cursor may move on: no byte completes the pair
  const int row = screen_.cursorRow();
  const int col = column();
  switch (action) {
    case Position:
    case Up:
    case Down:
    case Right:
    case Left:
      moveCursor(action, param(0, 1), param(1, 1));
      break;
    case Save:
      savedRow_ = row;
      savedCol_ = col;
      hasSaved_ = true;
      break;
    case Restore:
      if (savedCol_ > Screen::Cols) {
        // Saved while waiting after column 80: rewriting that cell in place waits again.
        moveTo(savedRow_, Screen::Cols);
        screen_.putByte(screen_.readChar(savedRow_, Screen::Cols),
                        screen_.readAttr(savedRow_, Screen::Cols));
      } else {
        moveTo(savedRow_, savedCol_);
      }
      break;
    case EraseScreen:
      // Whatever the parameter, the driver cleared the whole screen and went home.
      if constexpr (kCanvas) {
        screen_.clearAll();
      } else {
        for (int r = 1; r <= TextScreen::Rows; ++r) eraseRow(r, 1);
        moveTo(1, 1);
      }
      break;
    case EraseLine: {
      // After a full row the DOS cursor had already gone on to column 1 of the next row, the
      // cell relative traces take as the reference, so that row is erased; on the last scrolling
      // row and below a waiting cursor stands past the end of the picture and nothing is erased.
      if constexpr (!kCanvas) {
        if (screen_.waiting() && row >= screen_.scrollRows()) break;
      }
      eraseRow(screen_.waiting() ? row + 1 : row, waitCol(col));
      break;
    }
    default:
      break;  // key reassignment (p), status report (6n) and the rest: a picture only
  }
}

template <class Screen>
void BasicAnsiConsole<Screen>::beginCsi() {
  state_ = State::Csi;
  nParams_ = 0;
  value_ = 0;
  private_ = false;
}

// The parameter being read stays in a register; it is stored when a ';' or the final byte ends
// it. Digits saturate at MaxParamValue: from 1000 on, one more digit passes 9999.
template <class Screen>
const uint8_t* BasicAnsiConsole<Screen>::csi(const uint8_t* p, const uint8_t* end) {
  int v = value_;
  int n = nParams_;
  bool marked = private_;
  while (p < end) {
    uint8_t ch = *p;
    unsigned d = static_cast<unsigned>(ch - '0');
    if (d < 10) {
      if (n == 0) n = 1;
      // The digits of one number in a row, without going back to the classes.
      do {
        v = v < 1000 ? v * 10 + static_cast<int>(d) : MaxParamValue;
        if (++p == end) goto out;
        ch = *p;
        d = static_cast<unsigned>(ch - '0');
      } while (d < 10);
    }
    if (ch == ';') {
      if (n == 0) n = 1;
      if (n <= MaxParams) {
        params_[n - 1] = v;
        ++n;
        v = 0;
      }
      ++p;
      continue;
    }
    switch (CsiClasses[ch]) {
      case Final:
        if (n >= 1 && n <= MaxParams) params_[n - 1] = v;
        nParams_ = n;
        private_ = marked;
        finishSequence(ch);
        return p + 1;
      case Marker:
        marked = true;
        ++p;
        continue;
      case Quote:
        value_ = v;
        nParams_ = n;
        private_ = true;
        state_ = State::CsiString;
        stringLength_ = 0;
        return p + 1;
      default:
        // A control or non-ASCII byte breaks the sequence off; the byte itself is handled as
        // ordinary input.
        state_ = State::Text;
        return p;
    }
  }
out:
  value_ = v;
  nParams_ = n;
  private_ = marked;
  return p;
}

// A whole sequence whose parameters lie within the 16 bytes from p and have at most two digits,
// read with no branch per parameter; nullptr, with nothing done, for any other sequence, which
// the general parser takes from the start. An empty parameter reads as 0, which is missing: the
// same as one not begun.
template <class Screen>
const uint8_t* BasicAnsiConsole<Screen>::quickCsi(const uint8_t* p) {
  ParamWindow w;
  readWindow(p, w);
  const unsigned digits = w.digits;
  // The first byte that is neither a digit nor a ';': at most the one just past the window
  // (bits 16 and up are set).
  const int f = __builtin_ctz(~(digits | w.semicolons));
  const unsigned before = (1u << f) - 1;
  const uint8_t action = SequenceEnds[p[f]];
  // A third digit, or after the parameters a byte other than a final one (a marker, a quote, a
  // control, or past the window a digit or a ';').
  if ((digits & (digits >> 1) & (digits >> 2) & before) != 0 || action <= NextParam) return nullptr;
  // Parameter k + 1 begins after the k-th ';'; past the last one a start reads a filler value.
  const unsigned separators = w.semicolons & before;
  const uint8_t* const next = p + f + 1;
  if (action > Left) {
    int n = 0;
    params_[n++] = w.first;
    for (unsigned seps = separators; seps != 0; seps &= seps - 1) params_[n++] = w.next(seps, 0);
    nParams_ = n;
    act(action);
    return next;
  }
  // An SGR sequence and a position or move are taken alike, with no branch on which it is: the
  // attribute as the parameters would set it and the cursor as they would move it are both
  // worked out, and the one the sequence does not change is given its old value back.
  uint8_t a = applySgrRule(attr_, w.first);
  // Four more parameters whatever their count, the missing ones as fillers, which change
  // nothing; only a longer sequence loops.
  unsigned places = separators | ParamWindow::SgrFillers;
  const auto step = [&] {
    a = applySgrRule(a, w.next(places));
    places &= places - 1;
  };
  step(), step(), step(), step();  // written out: no loop counter
  for (unsigned seps = places & 0xFFFF; seps != 0; seps &= seps - 1) a = applySgrRule(a, w.next(seps, 0));
  const int v0 = w.first;
  const int v1 = w.next(separators, ParamWindow::ZeroFiller);
  const int n0 = v0 + (v0 == 0), n1 = v1 + (v1 == 0);
  const bool sgr = action == Sgr;
  if (screen_.waiting()) {
    // SGR keeps the cursor waiting, where a move to where it stands would end the wait.
    if (sgr) {
      attr_ = a;
    } else {
      leadPending_ = false;
      moveCursor(action, n0, n1);
    }
    return next;
  }
  // Not waiting, the cursor stands where the next byte goes: every sequence starts from it.
  placeCursor(action, screen_.cursorRow(), screen_.cursorCol(), n0, n1);  // SGR: it stays
  const uint8_t keep = static_cast<uint8_t>(sgr ? 0x00 : 0xFF);
  attr_ = static_cast<uint8_t>((a & ~keep) | (attr_ & keep));
  leadPending_ = leadPending_ && sgr;  // the cursor may move on: no byte completes the pair
  return next;
}

template <class Screen>
void BasicAnsiConsole<Screen>::write(std::string_view bytes) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* const end = p + bytes.size();
  while (p < end) {
    switch (state_) {
      case State::Text: {
        const uint8_t* q = findSpecial(p, end);
        if (q != p) {
          putRun(p, static_cast<size_t>(q - p));
          p = q;
          if (p == end) break;
        }
        const uint8_t ch = *p++;
        if (ch != Esc) {
          control(ch);
        } else if (p < end && *p == '[') {
          ++p;
          // Sequences that follow one another go straight from one to the next.
          bool inSequence = true;
          while (end - p >= QuickRoom) {
            const uint8_t* done = quickCsi(p);
            if (!done) break;
            p = done;  // at least QuickRoom - 17 bytes remain
            if (p[0] != Esc || p[1] != '[') {
              inSequence = false;
              break;
            }
            p += 2;
          }
          if (inSequence) {
            beginCsi();
            p = csi(p, end);
          }
        } else {
          state_ = State::Esc;
        }
        break;
      }
      case State::Esc: {
        const uint8_t ch = *p++;
        if (ch == '[') {
          beginCsi();
          p = csi(p, end);
        } else {
          // Not a sequence: the driver drew the ESC and the byte after it as characters.
          state_ = State::Text;
          putText(Esc);
          putText(ch);
        }
        break;
      }
      case State::Csi:
        p = csi(p, end);
        break;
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

template class BasicAnsiConsole<TextScreen>;
template class BasicAnsiConsole<CanvasScreen>;

}  // namespace kob
