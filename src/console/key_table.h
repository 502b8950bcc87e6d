// The KeyTable: the macro keys' numbering. Start-up joins each run of macro keys into one string
// of their bytes, and a key's number is its place in its run. (The named keys themselves are the
// constants of console/key.h; what each key does is the binding table's, core/key_bindings.)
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

// The macro set an Alt-F key chooses (Alt-F1 1 .. Alt-F10 10); 0 for any other key.
int macroSetNumber(const KeyTable& t, const Key& k);
// The entry of the current set an Alt-digit key plays (Alt-1 1 .. Alt-9 9, Alt-0 10); 0 for any
// other key.
int macroEntryNumber(const KeyTable& t, const Key& k);

}  // namespace kob
