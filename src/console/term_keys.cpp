#include "console/term_keys.h"

#include <algorithm>

#include "console/big5.h"
#include "console/text_append.h"
#include "console/text_screen.h"

namespace kob {

// The key forms are data: each table row is one form a terminal sends, and the matcher below
// reads them. A new terminal's key is a new row.
namespace {

constexpr uint8_t kEsc = 27;

// The sequences: CSI (ESC [), SS3 (ESC O), and the Linux console's function keys (ESC [ [).
enum Intro : uint8_t { Csi = 1, Ss3 = 2, Linux = 4 };

// How a form's modifiers choose between its plain key and its Alt key. The xterm modifier number
// is 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta); CSI carries it as its second number, SS3 as its last
// (the old xterm ESC O 3 P). An Esc before the sequence is Alt too.
enum class Mod : uint8_t {
  None,    // the plain key whatever the modifiers
  Alt,     // Alt or Meta gives the Alt key
  Prefix,  // only an Esc prefix gives the Alt key (rxvt's shifted arrows carry no number)
  Any,     // Alt, Shift or Ctrl give the Alt key: Shift-Fn and Ctrl-Fn reach the macro sets too
};

struct Mods {
  bool shift = false, alt = false, ctrl = false;
};
Mods modsOf(int number, bool altPrefix) {
  Mods m;
  int bits = number > 1 ? number - 1 : 0;
  m.shift = (bits & 1) != 0;
  m.alt = altPrefix || (bits & 2) != 0 || (bits & 8) != 0;
  m.ctrl = (bits & 4) != 0;
  return m;
}

struct KeyForm {
  uint8_t intro;  // the Intro values the form comes with
  char final;     // its final byte
  Key plain, alt;
  Mod mod;
  // ESC [ row ; col R is also a cursor position report: with two numbers the form is a key only
  // as row 1 with a column of 2 to 8 (F3 with modifiers); any other report is no key.
  bool report = false;
};

// The forms told apart by their final byte alone.
constexpr KeyForm kFinalForms[] = {
    {Csi | Ss3, 'A', keys::Up, keys::AltUp, Mod::Alt},
    {Csi | Ss3, 'B', keys::Down, keys::AltDown, Mod::Alt},
    {Csi | Ss3, 'C', keys::Right, keys::AltRight, Mod::Alt},
    {Csi | Ss3, 'D', keys::Left, keys::AltLeft, Mod::Alt},
    {Csi | Ss3, 'a', keys::Up, keys::AltUp, Mod::Prefix},  // rxvt Shift-arrows (CSI), Ctrl (SS3)
    {Csi | Ss3, 'b', keys::Down, keys::AltDown, Mod::Prefix},
    {Csi | Ss3, 'c', keys::Right, keys::AltRight, Mod::Prefix},
    {Csi | Ss3, 'd', keys::Left, keys::AltLeft, Mod::Prefix},
    {Csi | Ss3, 'H', keys::Home, keys::Home, Mod::None},
    {Csi | Ss3, 'F', keys::End, keys::End, Mod::None},
    {Csi | Ss3, 'P', keys::F(1), keys::AltFn(1), Mod::Any},
    {Csi | Ss3, 'Q', keys::F(2), keys::AltFn(2), Mod::Any},
    {Ss3, 'R', keys::F(3), keys::AltFn(3), Mod::Any},
    {Csi, 'R', keys::F(3), keys::AltFn(3), Mod::Any, true},
    {Csi | Ss3, 'S', keys::F(4), keys::AltFn(4), Mod::Any},
    {Csi, 'Z', Key::ext(15), Key::ext(15), Mod::None},  // Shift-Tab
    {Ss3, 'M', keys::Enter, keys::Enter, Mod::None},     // the application keypad
    {Ss3, 'j', Key::byte('*'), Key::byte('*'), Mod::None},
    {Ss3, 'k', Key::byte('+'), Key::byte('+'), Mod::None},
    {Ss3, 'l', Key::byte(','), Key::byte(','), Mod::None},
    {Ss3, 'm', Key::byte('-'), Key::byte('-'), Mod::None},
    {Ss3, 'n', Key::byte('.'), Key::byte('.'), Mod::None},
    {Ss3, 'o', Key::byte('/'), Key::byte('/'), Mod::None},
    {Ss3, 'p', Key::byte('0'), Key::byte('0'), Mod::None},
    {Ss3, 'q', Key::byte('1'), Key::byte('1'), Mod::None},
    {Ss3, 'r', Key::byte('2'), Key::byte('2'), Mod::None},
    {Ss3, 's', Key::byte('3'), Key::byte('3'), Mod::None},
    {Ss3, 't', Key::byte('4'), Key::byte('4'), Mod::None},
    {Ss3, 'u', Key::byte('5'), Key::byte('5'), Mod::None},
    {Ss3, 'v', Key::byte('6'), Key::byte('6'), Mod::None},
    {Ss3, 'w', Key::byte('7'), Key::byte('7'), Mod::None},
    {Ss3, 'x', Key::byte('8'), Key::byte('8'), Mod::None},
    {Ss3, 'y', Key::byte('9'), Key::byte('9'), Mod::None},
    {Linux, 'A', keys::F(1), keys::AltFn(1), Mod::Any},
    {Linux, 'B', keys::F(2), keys::AltFn(2), Mod::Any},
    {Linux, 'C', keys::F(3), keys::AltFn(3), Mod::Any},
    {Linux, 'D', keys::F(4), keys::AltFn(4), Mod::Any},
    {Linux, 'E', keys::F(5), keys::AltFn(5), Mod::Any},
};

// The CSI forms whose first number is a character code, with its modifiers: kitty's CSI code u
// and xterm's modifyOtherKeys CSI 27 ; mod ; code ~. Looked for before the number forms.
struct CharCodeForm {
  char final;
  int first;    // the first number the form needs (0: the code itself stands there)
  int numbers;  // how many numbers it needs at least
  int codeAt;   // which number is the code
};
constexpr CharCodeForm kCharCodeForms[] = {
    {'u', 0, 0, 0},
    {'~', 27, 3, 2},
};

// The finals of the CSI number forms (CSI n ~), and the modifier number each stands for: rxvt
// ends its Shift, Ctrl and Ctrl-Shift keys with $, ^ and @ (0: the modifier is the second number).
struct NumberFinal {
  char final;
  int mod;
};
constexpr NumberFinal kNumberFinals[] = {{'~', 0}, {'$', 2}, {'^', 5}, {'@', 6}};

// The number forms: editing keys, function keys (n 1..10), and Shift-F1..F10 of rxvt and the
// Linux console (F11..F20 of the VT220 keyboard), which are the Alt-Fn keys whatever else is held.
struct NumberForm {
  int number;
  Key plain, alt;
  Mod mod;
};
constexpr NumberForm kNumberForms[] = {
    {1, keys::Home, keys::Home, Mod::None},  {7, keys::Home, keys::Home, Mod::None},
    {2, keys::Ins, keys::Ins, Mod::None},    {3, keys::Del, keys::Del, Mod::None},
    {4, keys::End, keys::End, Mod::None},    {8, keys::End, keys::End, Mod::None},
    {5, keys::PgUp, keys::PgUp, Mod::None},  {6, keys::PgDn, keys::PgDn, Mod::None},
    {11, keys::F(1), keys::AltFn(1), Mod::Any},   {12, keys::F(2), keys::AltFn(2), Mod::Any},
    {13, keys::F(3), keys::AltFn(3), Mod::Any},   {14, keys::F(4), keys::AltFn(4), Mod::Any},
    {15, keys::F(5), keys::AltFn(5), Mod::Any},   {17, keys::F(6), keys::AltFn(6), Mod::Any},
    {18, keys::F(7), keys::AltFn(7), Mod::Any},   {19, keys::F(8), keys::AltFn(8), Mod::Any},
    {20, keys::F(9), keys::AltFn(9), Mod::Any},   {21, keys::F(10), keys::AltFn(10), Mod::Any},
    {23, keys::AltFn(1), keys::AltFn(1), Mod::None}, {24, keys::AltFn(2), keys::AltFn(2), Mod::None},
    {25, keys::AltFn(3), keys::AltFn(3), Mod::None}, {26, keys::AltFn(4), keys::AltFn(4), Mod::None},
    {28, keys::AltFn(5), keys::AltFn(5), Mod::None}, {29, keys::AltFn(6), keys::AltFn(6), Mod::None},
    {31, keys::AltFn(7), keys::AltFn(7), Mod::None}, {32, keys::AltFn(8), keys::AltFn(8), Mod::None},
    {33, keys::AltFn(9), keys::AltFn(9), Mod::None}, {34, keys::AltFn(10), keys::AltFn(10), Mod::None},
    // The markers a terminal puts around pasted text (bracketed paste).
    {200, keys::PasteBegin, keys::PasteBegin, Mod::None}, {201, keys::PasteEnd, keys::PasteEnd, Mod::None},
};

// Character codes with a key of their own, whatever the modifiers.
struct CodeKey {
  int code;
  Key key;
};
constexpr CodeKey kCodeKeys[] = {
    {27, keys::Esc}, {13, keys::Enter}, {9, keys::Tab}, {127, keys::Backspace}, {8, keys::Backspace},
};

// The Alt keys of characters, for an Esc prefix (ESC x) and for character codes with Alt; a
// capital letter gives the same key as its small one.
struct AltChar {
  char c;
  Key key;
};
constexpr AltChar kAltChars[] = {
    {'a', keys::AltA}, {'b', keys::AltB}, {'c', keys::AltC}, {'d', keys::AltD}, {'e', keys::AltE},
    {'f', keys::AltF}, {'g', keys::AltG}, {'h', keys::AltH}, {'i', keys::AltI}, {'j', keys::AltJ},
    {'k', keys::AltK}, {'l', keys::AltL}, {'m', keys::AltM}, {'n', keys::AltN}, {'o', keys::AltO},
    {'p', keys::AltP}, {'q', keys::AltQ}, {'r', keys::AltR}, {'s', keys::AltS}, {'t', keys::AltT},
    {'u', keys::AltU}, {'v', keys::AltV}, {'w', keys::AltW}, {'x', keys::AltX}, {'y', keys::AltY},
    {'z', keys::AltZ},
    {'1', keys::AltDigit(1)}, {'2', keys::AltDigit(2)}, {'3', keys::AltDigit(3)}, {'4', keys::AltDigit(4)},
    {'5', keys::AltDigit(5)}, {'6', keys::AltDigit(6)}, {'7', keys::AltDigit(7)}, {'8', keys::AltDigit(8)},
    {'9', keys::AltDigit(9)}, {'0', keys::AltDigit(10)},
    {'-', Key::ext(130)}, {'=', Key::ext(131)},
};

// The mouse report forms. SGR: CSI < button ; column ; row, then M for a press or a move and m for
// a release. The button number carries the button (low two bits), the modifiers (4 Shift, 8 Alt,
// 16 Ctrl), 32 for a move with the button held, 64 for the wheel, 128 for the extra buttons.
// The old X10 form (CSI M and three raw bytes) carries nothing the SGR form does not and breaks
// beyond column 95: it is read whole and dropped, so its bytes are never typed.
constexpr int kMouseMods = 4 | 8 | 16, kMouseMotion = 32, kMouseWheel = 64, kMouseExtra = 128;
constexpr size_t kX10ReportBytes = 3;

// The key a SGR report stands for, or an empty one for a report that stands for nothing (a move
// with no button held, the extra buttons, a cell outside the 80x25 screen).
Key sgrMouseKey(int code, int col, int row, bool release) {
  if (col < 1 || col > TextScreen::Cols || row < 1 || row > TextScreen::Rows || (code & kMouseExtra) != 0) return {};
  const int m = code & kMouseMods;
  const uint8_t mods = static_cast<uint8_t>(((m & 4) ? kMouseShift : 0) | ((m & 8) ? kMouseAlt : 0) |
                                            ((m & 16) ? kMouseCtrl : 0));
  const uint8_t button = static_cast<uint8_t>(code & 3);
  MouseAction a = MouseAction::Press;
  if ((code & kMouseWheel) != 0) {
    a = MouseAction::Wheel;
  } else if (button == 3) {
    return {};  // a move with no button held
  } else if (release) {
    a = MouseAction::Release;
  } else if ((code & kMouseMotion) != 0) {
    a = MouseAction::Drag;
  }
  return Key::mouse(a, button, row, col, mods);
}

// The bytes an Esc prefix leaves as they are: Alt with Backspace, Enter or Tab is the plain key.
constexpr std::string_view kPlainAfterEsc = "\x7f\x08\r\n\t";

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

const Key* altCharKey(int c) {
  const int lower = (c >= 'A' && c <= 'Z') ? c + 32 : c;
  for (const AltChar& a : kAltChars)
    if (a.c == lower) return &a.key;
  return nullptr;
}

Key choose(const Key& plain, const Key& alt, Mod mod, int modNumber, bool altPrefix) {
  const Mods m = modsOf(modNumber, altPrefix);
  switch (mod) {
    case Mod::None:
      return plain;
    case Mod::Alt:
      return m.alt ? alt : plain;
    case Mod::Prefix:
      return altPrefix ? alt : plain;
    case Mod::Any:
      return (m.alt || m.shift || m.ctrl) ? alt : plain;
  }
  return plain;
}

}  // namespace

// A CSI, SS3 or Linux console sequence as read: its numbers (at most four; a missing or empty
// number counts as 1 where it is used) and its final byte.
struct KeyDecoder::Sequence {
  uint8_t intro = Csi;
  char final = 0;
  bool alt = false;  // an Esc came before it
  int num[4] = {0, 0, 0, 0};
  int count = 0;
  int number(int i) const { return i < count && num[i] > 0 ? num[i] : 1; }
  int modifier() const { return intro == Ss3 ? (count >= 1 ? num[count - 1] : 1) : number(1); }
};

bool takeRowOneCursorReport(std::string& bytes, int& col) {
  for (size_t at = bytes.find("\x1b[1;"); at != std::string::npos; at = bytes.find("\x1b[1;", at + 1)) {
    size_t j = at + 4;
    int c = 0;
    while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9' && c < 10000) c = c * 10 + (bytes[j++] - '0');
    if (j == at + 4 || j >= bytes.size() || bytes[j] != 'R') continue;
    bytes.erase(at, j + 1 - at);
    col = c;
    return true;
  }
  return false;
}

void KeyDecoder::feed(std::string_view bytes, int64_t nowMs) {
  // The LF of a pasted CR LF that a read boundary cut off from its CR: the line end was one
  // Enter already.
  if (crAwaitsLf_ && !bytes.empty() && bytes[0] == '\n' && nowMs - crMs_ < kEscTimeoutMs)
    bytes.remove_prefix(1);
  crAwaitsLf_ = false;
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastFeedMs_ = nowMs;
}

bool KeyDecoder::next(Key& out, int64_t nowMs) {
  if (keys_.empty() && !pending_.empty()) decode(nowMs - lastFeedMs_ >= kEscTimeoutMs);
  if (keys_.empty()) return false;
  out = keys_.front();
  keys_.pop_front();
  return true;
}

bool KeyDecoder::ready(int64_t nowMs) {
  if (keys_.empty() && !pending_.empty()) decode(nowMs - lastFeedMs_ >= kEscTimeoutMs);
  return !keys_.empty();
}

int KeyDecoder::msUntilSettled(int64_t nowMs) const {
  if (pending_.empty()) return -1;
  int64_t left = lastFeedMs_ + kEscTimeoutMs - nowMs;
  return left < 0 ? 0 : static_cast<int>(left);
}

void KeyDecoder::decode(bool settle) {
  while (!pending_.empty()) {
    if (decodeOne(settle) == Step::NeedMore) break;
  }
}

KeyDecoder::Step KeyDecoder::decodeOne(bool settle) {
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

KeyDecoder::Step KeyDecoder::escape(bool settle) {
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
  if (kPlainAfterEsc.find(static_cast<char>(b1)) != std::string_view::npos) {
    consume(1);
    return decodeOne(settle);
  }
  consume(1);
  push(keys::Esc);
  return Step::Done;
}

// Esc and a character: its Alt key, or Esc and the character where it has none.
void KeyDecoder::emitAltChar(uint8_t c) {
  if (const Key* k = altCharKey(c)) {
    push(*k);
  } else {
    push(keys::Esc);
    push(Key::byte(c));
  }
}

// Reads a sequence starting at pending_[at] ('[' or 'O') up to its final byte, then matches it.
KeyDecoder::Step KeyDecoder::sequence(size_t at, bool alt, bool settle) {
  // An unfinished sequence that timed out was an Esc key followed by ordinary typing.
  auto giveUp = [&]() {
    if (!settle) return Step::NeedMore;
    consume(1);
    push(keys::Esc);
    return Step::Done;
  };
  const size_t n = pending_.size();
  Sequence s;
  s.intro = pending_[at] == 'O' ? Ss3 : Csi;
  s.alt = alt;
  size_t i = at + 1;
  if (i >= n) return giveUp();

  if (s.intro == Csi && pending_[i] == '[') {  // the Linux console: CSI [ and one byte
    if (i + 1 >= n) return giveUp();
    s.intro = Linux;
    s.final = pending_[i + 1];
    consume(i + 2);
    match(s);
    return Step::Done;
  }

  if (s.intro == Csi && pending_[i] == 'M') {  // an X10 mouse report: dropped whole
    if (n < i + 1 + kX10ReportBytes && !settle) return Step::NeedMore;
    consume(std::min(n, i + 1 + kX10ReportBytes));
    return Step::Done;
  }

  bool havePrivate = false, inParam = false, skipSub = false;
  char privateMark = 0;
  for (; i < n; ++i) {
    uint8_t c = static_cast<uint8_t>(pending_[i]);
    if (i > at + 24) {  // far too long for a key: drop it
      consume(i);
      return Step::Done;
    }
    if (c >= '0' && c <= '9') {
      if (skipSub) continue;
      if (!inParam) {
        if (s.count < 4) ++s.count;
        inParam = true;
      }
      int& v = s.num[s.count - 1];
      if (v < 10000) v = v * 10 + (c - '0');
      continue;
    }
    if (c == ';') {
      if (!inParam && s.count < 4) ++s.count;  // an empty number
      inParam = false;
      skipSub = false;
      continue;
    }
    if (c == ':') {  // sub-parameters (kitty): only the first value counts
      skipSub = true;
      continue;
    }
    if (c == '<' || c == '=' || c == '>' || c == '?') {
      if (!havePrivate) privateMark = static_cast<char>(c);
      havePrivate = true;
      continue;
    }
    if (c == '$') break;                   // rxvt's Shift form ends with '$'
    if (c >= 0x20 && c <= 0x2F) continue;  // other intermediates
    if (c >= 0x40 && c <= 0x7E) break;
    // A control byte inside a sequence: what came so far was no key.
    consume(i);
    return Step::Done;
  }
  if (i >= n) return giveUp();
  s.final = pending_[i];
  consume(i + 1);
  if (havePrivate) {  // replies and reports: no keys, but for the mouse's
    if (privateMark == '<' && (s.final == 'M' || s.final == 'm') && s.count == 3) {
      const Key k = sgrMouseKey(s.num[0], s.num[1], s.num[2], s.final == 'm');
      if (!k.empty()) push(k);
    }
    return Step::Done;
  }
  match(s);
  return Step::Done;
}


// The one matcher: the character-code forms, then the number forms, then the final-byte forms.
// A sequence no row names is no key.
void KeyDecoder::match(const Sequence& s) {
  if (s.intro == Csi) {
    for (const CharCodeForm& f : kCharCodeForms) {
      if (f.final != s.final || s.count < f.numbers || (f.first != 0 && s.number(0) != f.first)) continue;
      emitCharCode(f.codeAt == 0 ? s.number(0) : s.num[f.codeAt], s.modifier(), s.alt);
      return;
    }
    for (const NumberFinal& nf : kNumberFinals) {
      if (nf.final != s.final) continue;
      const int code = s.number(0);
      for (const NumberForm& f : kNumberForms) {
        if (f.number != code) continue;
        push(choose(f.plain, f.alt, f.mod, nf.mod != 0 ? nf.mod : s.modifier(), s.alt));
        break;
      }
      return;
    }
  }
  for (const KeyForm& f : kFinalForms) {
    if ((f.intro & s.intro) == 0 || f.final != s.final) continue;
    if (f.report && s.count >= 2 && (s.num[0] != 1 || s.modifier() < 2 || s.modifier() > 8)) return;
    push(choose(f.plain, f.alt, f.mod, s.modifier(), s.alt));
    return;
  }
}

void KeyDecoder::emitCharCode(int code, int mod, bool alt) {
  for (const CodeKey& k : kCodeKeys) {
    if (k.code == code) {
      push(k.key);
      return;
    }
  }
  const Mods m = modsOf(mod, alt);
  const Key* altKey = m.alt ? altCharKey(code) : nullptr;
  if (altKey != nullptr) {
    push(*altKey);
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

KeyDecoder::Step KeyDecoder::utf8(size_t at, bool settle) {
  const Utf8Start u = utf8Start(pending_, at);
  const size_t len = u.length;
  if (len < 2) {  // not the start of a UTF-8 character
    consume(at + 1);
    ++unmapped_;
    return Step::Done;
  }
  const size_t have = pending_.size() - at;
  if (u.good < std::min(len, have)) {  // broken character: drop its start
    consume(at + u.good);
    ++unmapped_;
    return Step::Done;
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

}  // namespace kob
