// A Key as one key press delivers it: one byte for an ordinary key, or 0 and a scan code. The
// terminal also delivers two kinds of input that are no DOS keys: mouse reports (the action, the
// button and where) and the markers around a paste. Only the callers that ask for them see them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kob {

// What a mouse report tells: a button went down or up, the pointer moved with a button held, or
// the wheel turned.
enum class MouseAction : uint8_t { Press = 1, Release = 2, Drag = 3, Wheel = 4 };
// The buttons (for the wheel: 0 up, 1 down, 2 left, 3 right).
enum class MouseButton : uint8_t { Left = 0, Middle = 1, Right = 2 };
// Modifier bits of a mouse report.
constexpr uint8_t kMouseShift = 1, kMouseAlt = 2, kMouseCtrl = 4;

struct Key {
  static constexpr uint8_t MouseLen = 3, PasteLen = 4;

  uint8_t len = 0;  // 1 a byte, 2 an extended key, MouseLen a mouse report, PasteLen a paste marker
  uint8_t b0 = 0;   // the byte; a mouse report's action; a paste marker: 1 begins, 0 ends
  uint8_t b1 = 0;   // the scan code; a mouse report's button
  uint8_t mods = 0;            // a mouse report's modifier bits
  uint8_t row = 0, col = 0;    // a mouse report's cell, 1-based

  static constexpr Key byte(uint8_t c) { return Key{1, c, 0, 0, 0, 0}; }
  static constexpr Key ext(uint8_t scan) { return Key{2, 0, scan, 0, 0, 0}; }
  static constexpr Key mouse(MouseAction a, uint8_t button, int row, int col, uint8_t mods = 0) {
    return Key{MouseLen, static_cast<uint8_t>(a), button, mods, static_cast<uint8_t>(row), static_cast<uint8_t>(col)};
  }
  static constexpr Key paste(bool begins) { return Key{PasteLen, static_cast<uint8_t>(begins ? 1 : 0), 0, 0, 0, 0}; }

  constexpr bool empty() const { return len == 0; }
  constexpr bool extended() const { return len == 2; }
  constexpr uint8_t scan() const { return b1; }
  constexpr bool isMouse() const { return len == MouseLen; }
  constexpr bool isPasteMarker() const { return len == PasteLen; }
  constexpr MouseAction action() const { return static_cast<MouseAction>(b0); }
  constexpr bool isMouse(MouseAction a, MouseButton b) const {
    return isMouse() && action() == a && b1 == static_cast<uint8_t>(b);
  }
  // A button pressed: what counts as a key where any key goes on.
  constexpr bool isClick() const { return isMouse() && action() == MouseAction::Press; }
  // A key of the keyboard: neither a mouse report nor a paste marker.
  constexpr bool isKeyboardKey() const { return !isMouse() && !isPasteMarker(); }
  // What goes on where any key goes on: a keyboard key or a click (not the wheel, a release or
  // a paste marker).
  constexpr bool isKeyOrClick() const { return isKeyboardKey() || isClick(); }
  // The bytes of the key, as they compare in the KeyTable (none for mouse reports and markers).
  std::string bytes() const {
    std::string s;
    if (len == 1 || len == 2) s.push_back(static_cast<char>(b0));
    if (len == 2) s.push_back(static_cast<char>(b1));
    return s;
  }
  friend constexpr bool operator==(const Key& a, const Key& b) {
    return a.len == b.len && (a.len < 1 || a.b0 == b.b0) && (a.len < 2 || a.b1 == b.b1) &&
           (a.len != MouseLen || (a.mods == b.mods && a.row == b.row && a.col == b.col));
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
constexpr Key PasteBegin = Key::paste(true), PasteEnd = Key::paste(false);
constexpr Key AltFn(int n) { return Key::ext(static_cast<uint8_t>(103 + n)); }
constexpr Key AltDigit(int n) { return Key::ext(static_cast<uint8_t>(119 + n)); }  // n 1..10, 10 = Alt-0
}  // namespace keys

}  // namespace kob
