// The MacroTable and the configuration file "Active.Cfg" that fills it.
#pragma once
#include <array>
#include <istream>
#include <string>

namespace kob {

// Texts indexed by set 0..10 and entry 0..10; index 0 is never used.
struct MacroTable {
  // No `{}` initialiser: the strings start empty anyway, and with one Clang 14 crashes on a
  // default-constructed table inside a loop body.
  std::array<std::array<std::string, 11>, 11> entry;
  std::string& at(int set, int e) { return entry[static_cast<size_t>(set)][static_cast<size_t>(e)]; }
  const std::string& at(int set, int e) const {
    return entry[static_cast<size_t>(set)][static_cast<size_t>(e)];
  }
};

// Read every record of a configuration stream into the table (later records replace earlier
// ones; a record whose set or entry lies outside 0..10 is skipped).
void readMacroRecords(std::istream& in, MacroTable& table);

}  // namespace kob
