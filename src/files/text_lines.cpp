#include "files/text_lines.h"

#include <array>

#include "console/text_append.h"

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
  if (!cut) line.resize(textBeforeLf(line).size());
  if (line.size() > maxBytes) line.resize(maxBytes);
  return any;
}

bool readLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!in.eof()) line.resize(textBeforeLf(line).size());
  return true;
}

bool readLinePieces(std::istream& in, const std::function<void(std::string_view)>& text,
                    const std::function<void()>& lineEnd, size_t chunk) {
  std::streambuf* sb = in.rdbuf();
  if (sb == nullptr) return false;
  std::array<char, kLineChunk> buf;
  if (chunk == 0 || chunk > buf.size()) chunk = buf.size();
  bool inLine = false;     // bytes of an unfinished line have been given
  bool pendingCr = false;  // the last chunk ended in a CR whose meaning the next byte decides
  for (;;) {
    const std::streamsize got = sb->sgetn(buf.data(), static_cast<std::streamsize>(chunk));
    if (got <= 0) break;
    std::string_view rest(buf.data(), static_cast<size_t>(got));
    if (pendingCr) {
      pendingCr = false;
      if (rest.front() == '\n') {
        lineEnd();
        inLine = false;
        rest.remove_prefix(1);
      } else {
        text("\r");
      }
    }
    for (size_t nl; (nl = rest.find('\n')) != std::string_view::npos;) {
      const std::string_view piece = textBeforeLf(rest.substr(0, nl));
      if (!piece.empty()) text(piece);
      lineEnd();
      inLine = false;
      rest.remove_prefix(nl + 1);
    }
    if (!rest.empty()) {
      inLine = true;
      if (rest.back() == '\r') {
        pendingCr = true;
        rest.remove_suffix(1);
      }
      if (!rest.empty()) text(rest);
    }
  }
  if (pendingCr) text("\r");  // a CR at the very end belongs to the last line
  if (inLine) lineEnd();
  return !in.bad();
}

}  // namespace kob
