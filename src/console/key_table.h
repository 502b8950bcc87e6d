// The KeyTable: every named key the editor binds, built once at start-up.
#pragma once
#include <string>

#include "console/key.h"

namespace kob {

struct KeyTable {
  // Alt-1..Alt-9, Alt-0 joined (20 bytes) and Alt-F1..Alt-F10 joined (20 bytes).
  std::string altDigitKeys;
  std::string altFnKeys;
};

KeyTable buildKeyTable();
// The number n of a key in a joined list: n = (p + 1) / 2 for its position p counted from 1;
// 0 when the key is not in the list.
int keyNumberIn(const std::string& joined, const Key& k);

}  // namespace kob
