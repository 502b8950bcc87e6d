// A Key as one key press delivers it: one byte for an ordinary key, or 0 and a scan code.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kob {

struct Key {
  uint8_t len = 0;
  uint8_t b0 = 0;
  uint8_t b1 = 0;

  static constexpr Key byte(uint8_t c) { return Key{1, c, 0}; }
  static constexpr Key ext(uint8_t scan) { return Key{2, 0, scan}; }

  constexpr bool empty() const { return len == 0; }
  constexpr bool extended() const { return len == 2; }
  constexpr uint8_t scan() const { return b1; }
  // The bytes of the key, as they compare in the KeyTable.
  std::string bytes() const {
    std::string s;
    if (len >= 1) s.push_back(static_cast<char>(b0));
    if (len == 2) s.push_back(static_cast<char>(b1));
    return s;
  }
  friend constexpr bool operator==(const Key& a, const Key& b) {
    return a.len == b.len && (a.len < 1 || a.b0 == b.b0) && (a.len < 2 || a.b1 == b.b1);
  }
};

// Named keys by their DOS bytes (scan codes in decimal).
namespace keys {
constexpr Key AltA = Key::ext(30), AltB = Key::ext(48), AltC = Key::ext(46), AltD = Key::ext(32),
              AltE = Key::ext(18), AltF = Key::ext(33), AltG = Key::ext(34), AltH = Key::ext(35),
              AltI = Key::ext(23), AltJ = Key::ext(36), AltK = Key::ext(37), AltL = Key::ext(38),
              AltM = Key::ext(50), AltN = Key::ext(49), AltO = Key::ext(24), AltP = Key::ext(25),
              AltQ = Key::ext(16), AltR = Key::ext(19), AltS = Key::ext(31), AltT = Key::ext(20),
              AltU = Key::ext(22), AltV = Key::ext(47), AltW = Key::ext(17), AltX = Key::ext(45),
              AltY = Key::ext(21), AltZ = Key::ext(44);
constexpr Key Ins = Key::ext(82), Del = Key::ext(83), Home = Key::ext(71), End = Key::ext(79),
              PgUp = Key::ext(73), PgDn = Key::ext(81);
constexpr Key Up = Key::ext(72), Down = Key::ext(80), Left = Key::ext(75), Right = Key::ext(77);
constexpr Key AltUp = Key::ext(152), AltDown = Key::ext(160), AltLeft = Key::ext(155),
              AltRight = Key::ext(157);
// What the platform delivers for a typed character that has no Big5 code: it types nothing
// and the editor answers with its refusal cue.
constexpr Key Untypable = Key::ext(0);
constexpr Key Backspace = Key::byte(8), Tab = Key::byte(9), Enter = Key::byte(13), Esc = Key::byte(27);
// F1..F10 are scan codes 59..68; Alt-F1..Alt-F10 104..113; Alt-1..Alt-0 120..129.
constexpr Key F(int n) { return Key::ext(static_cast<uint8_t>(58 + n)); }
constexpr Key AltFn(int n) { return Key::ext(static_cast<uint8_t>(103 + n)); }
constexpr Key AltDigit(int n) { return Key::ext(static_cast<uint8_t>(119 + n)); }  // n 1..10, 10 = Alt-0
}  // namespace keys

}  // namespace kob
