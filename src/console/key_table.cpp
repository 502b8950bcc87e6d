/*
 * Joins the bytes of the ten keys in each macro run and turns a key's offset there back into its
 * number.
 */
#include "console/key_table.h"

namespace kob {

KeyTable buildKeyTable() {
  KeyTable t;
  for (int n = 1; n <= 10; ++n) {
    t.altDigitKeys += keys::AltDigit(n).bytes();
    t.altFnKeys += keys::AltFn(n).bytes();
  }
  return t;
}

int keyNumberIn(const std::string& joined, const Key& k) {
  std::string b = k.bytes();
  if (b.empty()) return 0;
  size_t p = joined.find(b);
  if (p == std::string::npos) return 0;
  // p counts from 0 with two bytes a key, so Alt-0 at p = 18 gives 20 / 2 = 10.
  return (static_cast<int>(p) + 1 + 1) / 2;
}

int macroSetNumber(const KeyTable& t, const Key& k) { return keyNumberIn(t.altFnKeys, k); }

int macroEntryNumber(const KeyTable& t, const Key& k) { return keyNumberIn(t.altDigitKeys, k); }

}  // namespace kob
