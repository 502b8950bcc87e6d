// The terminal key decoder as first written: a switch cascade over the final bytes, kept for the
// fuzz target and a test, which check the table-driven one against it on every byte sequence.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/big5.h"
#include "console/key.h"
#include "console/text_append.h"

namespace kobref {
namespace keyref {

using kob::Key;
using kob::encodeUtf8;
using kob::toBig5;
namespace keys = kob::keys;

class RefKeyDecoder {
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
  // A CSI or SS3 sequence starting at pending_[at] ('[' or 'O'); alt from an Esc prefix.
  Step sequence(size_t at, bool alt, bool settle);
  Step utf8(size_t at, bool settle);
  void emitCsi(char final, const int* p, int np, bool alt);
  void emitTilde(int code, int mod, bool alt);
  void emitSgrMouse(const int* p, bool release);
  void emitLetterKey(int code, int mod, bool alt);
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


inline constexpr uint8_t kEsc = 27;

// DOS scan codes of the letters a..z (what Alt-letter delivers).
inline constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

inline bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline Key altLetter(int c) {
  int lower = (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return Key::ext(kLetterScan[lower - 'a']);
}

// Modifier parameter of the xterm forms: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
struct Mods {
  bool shift = false, alt = false, ctrl = false;
};
inline Mods modsOf(int param, bool altPrefix) {
  Mods m;
  int bits = param > 1 ? param - 1 : 0;
  m.shift = (bits & 1) != 0;
  m.alt = altPrefix || (bits & 2) != 0 || (bits & 8) != 0;
  m.ctrl = (bits & 4) != 0;
  return m;
}

inline Key arrow(char dir, bool alt) {
  switch (dir) {
    case 'A':
      return alt ? keys::AltUp : keys::Up;
    case 'B':
      return alt ? keys::AltDown : keys::Down;
    case 'C':
      return alt ? keys::AltRight : keys::Right;
    default:
      return alt ? keys::AltLeft : keys::Left;
  }
}

// Function key n; any of Alt, Shift or Ctrl gives the Alt form (the macro-set keys).
inline Key functionKey(int n, const Mods& m) { return (m.alt || m.shift || m.ctrl) ? keys::AltFn(n) : keys::F(n); }

inline void RefKeyDecoder::feed(std::string_view bytes, int64_t nowMs) {
  // The LF of a pasted CR LF that a read boundary cut off from its CR: the line end was one
  // Enter already.
  if (crAwaitsLf_ && !bytes.empty() && bytes[0] == '\n' && nowMs - crMs_ < kEscTimeoutMs)
    bytes.remove_prefix(1);
  crAwaitsLf_ = false;
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastFeedMs_ = nowMs;
}

inline bool RefKeyDecoder::next(Key& out, int64_t nowMs) {
  if (keys_.empty() && !pending_.empty()) decode(nowMs - lastFeedMs_ >= kEscTimeoutMs);
  if (keys_.empty()) return false;
  out = keys_.front();
  keys_.pop_front();
  return true;
}

inline bool RefKeyDecoder::ready(int64_t nowMs) {
  if (keys_.empty() && !pending_.empty()) decode(nowMs - lastFeedMs_ >= kEscTimeoutMs);
  return !keys_.empty();
}

inline int RefKeyDecoder::msUntilSettled(int64_t nowMs) const {
  if (pending_.empty()) return -1;
  int64_t left = lastFeedMs_ + kEscTimeoutMs - nowMs;
  return left < 0 ? 0 : static_cast<int>(left);
}

inline void RefKeyDecoder::decode(bool settle) {
  while (!pending_.empty()) {
    if (decodeOne(settle) == Step::NeedMore) break;
  }
}

inline RefKeyDecoder::Step RefKeyDecoder::decodeOne(bool settle) {
  uint8_t b = static_cast<uint8_t>(pending_[0]);
  if (b == kEsc) return escape(settle);
  if (b >= 0x80) return utf8(0, settle);
  consume(1);
  if (b == 127 || b == 8) {
    push(keys::Backspace);
  } else if (b == 13) {
    if (!pending_.empty() && pending_[0] == '\n') {
      consume(1);  // a pasted CR LF line end
    } else if (pending_.empty()) {
      crAwaitsLf_ = true;  // its LF may come with the next read
      crMs_ = lastFeedMs_;
    }
    push(keys::Enter);
  } else if (b != 0) {  // Ctrl-Space (NUL) has no DOS key of its own
    push(Key::byte(b));
  }
  return Step::Done;
}

inline RefKeyDecoder::Step RefKeyDecoder::escape(bool settle) {
  if (pending_.size() == 1) {
    if (!settle) return Step::NeedMore;
    consume(1);
    push(keys::Esc);
    return Step::Done;
  }
  uint8_t b1 = static_cast<uint8_t>(pending_[1]);
  if (b1 == '[' || b1 == 'O') return sequence(1, false, settle);
  if (b1 == kEsc) {
    if (pending_.size() == 2 && !settle) return Step::NeedMore;
    if (pending_.size() > 2 && (pending_[2] == '[' || pending_[2] == 'O')) return sequence(2, true, settle);
    consume(1);
    push(keys::Esc);
    return Step::Done;
  }
  if (b1 >= 0x20 && b1 < 0x7F) {
    consume(2);
    emitAltChar(b1);
    return Step::Done;
  }
  if (b1 == 127 || b1 == 8 || b1 == 13 || b1 == 10 || b1 == 9) {
    // Alt with Backspace, Enter or Tab: the plain key.
    consume(1);
    return decodeOne(settle);
  }
  consume(1);
  push(keys::Esc);
  return Step::Done;
}

inline void RefKeyDecoder::emitAltChar(uint8_t c) {
  if (isLetter(c)) {
    push(altLetter(c));
  } else if (c >= '1' && c <= '9') {
    push(keys::AltDigit(c - '0'));
  } else if (c == '0') {
    push(keys::AltDigit(10));
  } else if (c == '-') {
    push(Key::ext(130));
  } else if (c == '=') {
    push(Key::ext(131));
  } else {
    push(keys::Esc);
    push(Key::byte(c));
  }
}

inline RefKeyDecoder::Step RefKeyDecoder::sequence(size_t at, bool alt, bool settle) {
  // An unfinished sequence that timed out was an Esc key followed by ordinary typing.
  auto giveUp = [&]() {
    if (!settle) return Step::NeedMore;
    consume(1);
    push(keys::Esc);
    return Step::Done;
  };
  const size_t n = pending_.size();
  const bool ss3 = pending_[at] == 'O';
  size_t i = at + 1;
  if (i >= n) return giveUp();

  if (!ss3 && pending_[i] == '[') {  // Linux console F1..F5: CSI [ A..E
    if (i + 1 >= n) return giveUp();
    char f = pending_[i + 1];
    consume(i + 2);
    if (f >= 'A' && f <= 'E') push(functionKey(f - 'A' + 1, modsOf(1, alt)));
    return Step::Done;
  }

  if (!ss3 && pending_[i] == 'M') {  // X10 mouse report: CSI M and three bytes, all dropped
    if (n - i < 4) {
      if (!settle) return Step::NeedMore;
      consume(n);
    } else {
      consume(i + 4);
    }
    return Step::Done;
  }

  int params[4] = {0, 0, 0, 0};
  int np = 0;
  bool havePrivate = false, inParam = false, skipSub = false;
  bool sgrMouse = false;
  for (; i < n; ++i) {
    uint8_t c = static_cast<uint8_t>(pending_[i]);
    if (i > at + 24) {  // far too long for a key: drop it
      consume(i);
      return Step::Done;
    }
    if (c >= '0' && c <= '9') {
      if (skipSub) continue;
      if (!inParam) {
        if (np < 4) ++np;
        inParam = true;
      }
      if (params[np - 1] < 10000) params[np - 1] = params[np - 1] * 10 + (c - '0');
      continue;
    }
    if (c == ';') {
      if (!inParam && np < 4) ++np;  // an empty parameter
      inParam = false;
      skipSub = false;
      continue;
    }
    if (c == ':') {  // sub-parameters (kitty): only the first value counts
      skipSub = true;
      continue;
    }
    if (c == '<' || c == '=' || c == '>' || c == '?') {
      if (!havePrivate && c == '<') sgrMouse = true;
      havePrivate = true;
      continue;
    }
    if (c == '$') break;                 // rxvt's Shift form ends with '$'
    if (c >= 0x20 && c <= 0x2F) continue;  // other intermediates
    if (c >= 0x40 && c <= 0x7E) break;
    // A control byte inside a sequence: what came so far was no key.
    consume(i);
    return Step::Done;
  }
  if (i >= n) return giveUp();
  char final = pending_[i];
  consume(i + 1);
  if (havePrivate) {  // replies and reports, no keys; SGR mouse reports are mouse keys
    if (sgrMouse && np == 3 && (final == 'M' || final == 'm')) emitSgrMouse(params, final == 'm');
    return Step::Done;
  }
  if (ss3) {
    int mod = np >= 1 ? params[np - 1] : 1;  // the old xterm form ESC O 2 P
    Mods m = modsOf(mod, alt);
    if (final >= 'A' && final <= 'D') {
      push(arrow(final, m.alt));
    } else if (final >= 'a' && final <= 'd') {
      push(arrow(static_cast<char>(final - 32), alt));
    } else if (final == 'H') {
      push(keys::Home);
    } else if (final == 'F') {
      push(keys::End);
    } else if (final >= 'P' && final <= 'S') {
      push(functionKey(final - 'P' + 1, m));
    } else if (final == 'M') {
      push(keys::Enter);
    } else if (final >= 'j' && final <= 'y') {  // application keypad
      static constexpr char kPad[] = "*+,-./0123456789";
      push(Key::byte(static_cast<uint8_t>(kPad[final - 'j'])));
    }
    return Step::Done;
  }
  emitCsi(final, params, np, alt);
  return Step::Done;
}

inline void RefKeyDecoder::emitCsi(char final, const int* p, int np, bool alt) {
  int code = np >= 1 && p[0] > 0 ? p[0] : 1;
  int mod = np >= 2 ? p[1] : 1;
  Mods m = modsOf(mod, alt);
  switch (final) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
      push(arrow(final, m.alt));
      return;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt Shift-arrows
      push(arrow(static_cast<char>(final - 32), alt));
      return;
    case 'H':
      push(keys::Home);
      return;
    case 'F':
      push(keys::End);
      return;
    case 'R':
      // ESC [ row ; col R is a cursor position report. Only row 1 with a column of 2 to 8 is
      // also F3 with modifiers; any other report is no key and is dropped.
      if (np >= 2 && (p[0] != 1 || mod < 2 || mod > 8)) return;
      push(functionKey(3, m));
      return;
    case 'P':
    case 'Q':
    case 'S':
      push(functionKey(final - 'P' + 1, m));
      return;
    case 'Z':
      push(Key::ext(15));  // Shift-Tab
      return;
    case '~':
      if (code == 27 && np >= 3) {  // xterm modifyOtherKeys: CSI 27;mod;char ~
        emitLetterKey(p[2], mod, alt);
        return;
      }
      emitTilde(code, mod, alt);
      return;
    case '$':
      emitTilde(code, 2, alt);
      return;
    case '^':
      emitTilde(code, 5, alt);
      return;
    case '@':
      emitTilde(code, 6, alt);
      return;
    case 'u':
      emitLetterKey(code, mod, alt);
      return;
    default:
      return;
  }
}

// The number forms CSI n ~: an editing key, a function key (n 1..10, Shift, Alt or Ctrl making it
// Alt-Fn), or a Shift-F1..F10 of rxvt and the Linux console (F11..F20 of the VT220 keyboard).
struct TildeForm {
  int code;
  Key key;  // the editing key, or empty for a function key
  int fn;   // 1..10
  bool shifted;
};
inline constexpr TildeForm kTildeForms[] = {
    {1, keys::Home, 0, false}, {7, keys::Home, 0, false}, {2, keys::Ins, 0, false},
    {3, keys::Del, 0, false},  {4, keys::End, 0, false},  {8, keys::End, 0, false},
    {5, keys::PgUp, 0, false}, {6, keys::PgDn, 0, false},
    {11, {}, 1, false}, {12, {}, 2, false}, {13, {}, 3, false}, {14, {}, 4, false}, {15, {}, 5, false},
    {17, {}, 6, false}, {18, {}, 7, false}, {19, {}, 8, false}, {20, {}, 9, false}, {21, {}, 10, false},
    {23, {}, 1, true},  {24, {}, 2, true},  {25, {}, 3, true},  {26, {}, 4, true},  {28, {}, 5, true},
    {29, {}, 6, true},  {31, {}, 7, true},  {32, {}, 8, true},  {33, {}, 9, true},  {34, {}, 10, true},
    {200, keys::PasteBegin, 0, false}, {201, keys::PasteEnd, 0, false},
};

// SGR mouse: button code (bits 0-1 button, 4/8/16 Shift/Alt/Ctrl, 32 motion, 64 wheel, 128 extra),
// column, row; only cells of the 80x25 screen.
inline void RefKeyDecoder::emitSgrMouse(const int* p, bool release) {
  const int b = p[0], col = p[1], row = p[2];
  if (col < 1 || col > 80 || row < 1 || row > 25) return;
  if (b >= 128) return;
  uint8_t mods = 0;
  if (b & 4) mods |= kob::kMouseShift;
  if (b & 8) mods |= kob::kMouseAlt;
  if (b & 16) mods |= kob::kMouseCtrl;
  const uint8_t button = static_cast<uint8_t>(b % 4);
  kob::MouseAction a;
  if (b & 64) {
    a = kob::MouseAction::Wheel;
  } else if (button == 3) {
    return;
  } else if (release) {
    a = kob::MouseAction::Release;
  } else if (b & 32) {
    a = kob::MouseAction::Drag;
  } else {
    a = kob::MouseAction::Press;
  }
  push(Key::mouse(a, button, row, col, mods));
}

inline void RefKeyDecoder::emitTilde(int code, int mod, bool alt) {
  for (const TildeForm& f : kTildeForms) {
    if (f.code != code) continue;
    if (!f.key.empty()) {
      push(f.key);
    } else {
      push(f.shifted ? keys::AltFn(f.fn) : functionKey(f.fn, modsOf(mod, alt)));
    }
    return;
  }
}

inline void RefKeyDecoder::emitLetterKey(int code, int mod, bool alt) {
  Mods m = modsOf(mod, alt);
  if (code == 27) {
    push(keys::Esc);
  } else if (code == 13) {
    push(keys::Enter);
  } else if (code == 9) {
    push(keys::Tab);
  } else if (code == 127 || code == 8) {
    push(keys::Backspace);
  } else if (m.alt && (isLetter(code) || (code >= '0' && code <= '9') || code == '-' || code == '=')) {
    emitAltChar(static_cast<uint8_t>(code));
  } else if (m.ctrl && isLetter(code)) {
    push(Key::byte(static_cast<uint8_t>(code & 0x1F)));
  } else if (code >= 0x20 && code < 0x7F) {
    push(Key::byte(static_cast<uint8_t>(code)));
  } else if (code >= 0x80 && code <= 0x10FFFF) {
    char u[4];
    const size_t len = encodeUtf8(static_cast<uint32_t>(code), u);
    bool ok = false;
    std::string b5 = toBig5(std::string_view(u, len), &ok);
    if (!ok || b5.empty()) {
      ++unmapped_;
      return;
    }
    for (char ch : b5) push(Key::byte(static_cast<uint8_t>(ch)));
  }
}

inline RefKeyDecoder::Step RefKeyDecoder::utf8(size_t at, bool settle) {
  uint8_t b = static_cast<uint8_t>(pending_[at]);
  size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (len == 0) {  // not the start of a UTF-8 character
    consume(at + 1);
    ++unmapped_;
    return Step::Done;
  }
  size_t have = pending_.size() - at;
  for (size_t k = 1; k < len && k < have; ++k) {
    uint8_t c = static_cast<uint8_t>(pending_[at + k]);
    if ((c & 0xC0) != 0x80) {  // broken character: drop its start
      consume(at + k);
      ++unmapped_;
      return Step::Done;
    }
  }
  if (have < len) {
    if (!settle) return Step::NeedMore;
    consume(pending_.size());
    ++unmapped_;
    return Step::Done;
  }
  bool ok = false;
  std::string b5 = toBig5(std::string_view(pending_).substr(at, len), &ok);
  consume(at + len);
  if (!ok || b5.empty()) {
    ++unmapped_;
    return Step::Done;
  }
  for (char ch : b5) push(Key::byte(static_cast<uint8_t>(ch)));
  return Step::Done;
}

}  // namespace keyref

using keyref::RefKeyDecoder;

}  // namespace kobref
