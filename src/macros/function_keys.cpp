// The default texts of F1..F10.
#include "macros/function_keys.h"

#include "console/big5.h"

namespace kob {

// Nine keys give one character spelled out as its two Big5 bytes; only key 7 gets its text through
// B5.
std::string defaultFunctionKeyText(int n) {
  switch (n) {
    case 1: return "\xA1\xB3";  // ○
    case 2: return "\xA1\xB4";  // ●
    case 3: return "\xA1\xB7";  // ◎
    case 4: return "\xA1\xC0";  // ㊣
    case 5: return "\xA1\xF2";  // ⊕
    case 6: return "\xA1\xF3";  // ⊙
    case 7: return B5("星雲");
    case 8: return "\xA1\xB8";  // ☆
    case 9: return "\xA1\xB9";  // ★
    case 10: return "\xA2\x69";  // █
    // A number outside 1..10, such as 0, gives an empty string.
    default: return {};
  }
}

}  // namespace kob
