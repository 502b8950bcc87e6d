// The Active.Cfg reader on arbitrary bytes: every text it keeps is in upper case (no byte
// from a to z), and reading the same bytes again gives the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "macros/macro_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  kob::MacroTable a, b;
  {
    std::istringstream in(bytes);
    kob::readMacroRecords(in, a);
  }
  {
    std::istringstream in(bytes);
    kob::readMacroRecords(in, b);
  }
  if (a.entry != b.entry) std::abort();
  for (const auto& set : a.entry)
    for (const std::string& text : set)
      for (char ch : text)
        if (ch >= 'a' && ch <= 'z') std::abort();
  return 0;
}
