#include "files/text_lines.h"

namespace kob {

bool readCutLine(std::istream& in, std::string& line, size_t maxBytes) {
  line.clear();
  bool any = false, cut = false;
  std::streambuf* buf = in.rdbuf();
  if (buf == nullptr) return false;
  for (;;) {
    const int ch = buf->sbumpc();
    if (ch == std::char_traits<char>::eof()) break;
    any = true;
    if (ch == '\n') break;
    // One byte past the width is kept so that the CR of a line end can still be seen.
    if (line.size() <= maxBytes) {
      line.push_back(static_cast<char>(ch));
    } else {
      cut = true;
    }
  }
  if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > maxBytes) line.resize(maxBytes);
  return any;
}

bool readLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace kob
