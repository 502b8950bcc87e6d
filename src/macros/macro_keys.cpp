#include "macros/macro_keys.h"

#include <string_view>

#include "console/popups.h"
#include "console/text_append.h"

namespace kob {

namespace {

// One number field: blanks before it are skipped; it ends at a blank, a comma or the line end.
// Returns false when no digits were found.
bool readNumber(std::string_view line, size_t& pos, long& value) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  bool neg = false;
  if (pos < line.size() && (line[pos] == '-' || line[pos] == '+')) neg = line[pos++] == '-';
  size_t start = pos;
  long v = 0;
  while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
    if (v < 100000) v = v * 10 + (line[pos] - '0');
    ++pos;
  }
  bool any = pos > start;
  // Whatever else stands in the field up to its end is not part of the number.
  while (pos < line.size() && line[pos] != ' ' && line[pos] != ',') ++pos;
  // A comma closes the field.
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos < line.size() && line[pos] == ',') ++pos;
  value = neg ? -v : v;
  return any;
}

std::string readTextField(std::string_view line, size_t pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  std::string t;
  if (pos < line.size() && line[pos] == '"') {
    size_t end = line.find('"', pos + 1);
    t = std::string(line.substr(pos + 1, end == std::string_view::npos ? std::string_view::npos : end - pos - 1));
  } else {
    size_t end = line.find(',', pos);
    t = std::string(line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    while (!t.empty() && t.back() == ' ') t.pop_back();
  }
  if (t.size() > 255) t.resize(255);
  return t;
}

}  // namespace

void readMacroRecords(std::istream& in, MacroTable& table) {
  std::string line;
  bool atEnd = false;
  while (!atEnd && std::getline(in, line)) {
    // A Ctrl-Z ends a DOS text file; what follows it is no record.
    if (const size_t z = line.find('\x1a'); z != std::string::npos) {
      line.resize(z);
      atEnd = true;
    }
    line.resize(textBeforeLf(line).size());
    if (line.find_first_not_of(' ') == std::string::npos) continue;  // an empty line is no record
    size_t pos = 0;
    long set = 0, entry = 0;
    bool okSet = readNumber(line, pos, set);
    bool okEntry = readNumber(line, pos, entry);
    if (!okSet || !okEntry) continue;
    if (set < 0 || set > 10 || entry < 0 || entry > 10) continue;
    table.at(static_cast<int>(set), static_cast<int>(entry)) = upperCase(readTextField(line, pos));
  }
}

}  // namespace kob
