#include "files/bbs_article.h"

#include <array>
#include <cstring>
#include <string_view>

#include "console/cell_glyphs.h"
#include "console/text_append.h"

namespace kob {

namespace {

constexpr uint8_t kDefault = 0x07;

bool bright(uint8_t a) { return (a & 0x08) != 0; }
bool blinking(uint8_t a) { return (a & 0x80) != 0; }
int fgOf(uint8_t a) { return kPcAnsiColour[a & 7]; }
int bgOf(uint8_t a) { return kPcAnsiColour[(a >> 4) & 7]; }

// Parameters as text, each followed by ';' (the last one is cut).
void param(std::string& s, int v) {
  appendNumber(s, v);
  s.push_back(';');
}

// The line starts the pager treats on its own: quote colouring and the frame header forms.
bool pagerRestyles(std::string_view line) {
  static constexpr std::string_view kStarts[] = {": ", "> ", "\xa1\xb0", "==>", "^L", "\x0c"};
  for (std::string_view s : kStarts)
    if (line.substr(0, s.size()) == s) return true;
  return false;
}

}  // namespace

void appendBbsSgr(uint8_t from, uint8_t to, std::string& out) {
  if (from == to) return;
  // Without a reset: only what changes; possible when nothing has to be switched off.
  std::string plain, reset;
  const bool canKeep = !(bright(from) && !bright(to)) && !(blinking(from) && !blinking(to));
  if (canKeep) {
    if (bright(to) && !bright(from)) param(plain, 1);
    if (blinking(to) && !blinking(from)) param(plain, 5);
    if (fgOf(to) != fgOf(from)) param(plain, 30 + fgOf(to));
    if (bgOf(to) != bgOf(from)) param(plain, 40 + bgOf(to));
  }
  // With a reset: everything that differs from the default.
  if (to != kDefault) param(reset, 0);
  if (bright(to)) param(reset, 1);
  if (blinking(to)) param(reset, 5);
  if (fgOf(to) != 7) param(reset, 30 + fgOf(to));
  if (bgOf(to) != 0) param(reset, 40 + bgOf(to));
  const std::string& best = canKeep && plain.size() <= reset.size() ? plain : reset;
  out += "\x1b[";
  out.append(best, 0, best.empty() ? 0 : best.size() - 1);
  out.push_back('m');
}

uint8_t bbsSingleByte(uint8_t ch) {
  if (ch == 0) return ' ';
  if (ch < 32 || ch >= 127) return '?';
  return ch;
}

void appendBbsLine(const uint8_t* cells, int cols, LineEnd end, std::string& out) {
  std::array<uint8_t, 512> kinds{};
  if (cols > static_cast<int>(kinds.size())) cols = static_cast<int>(kinds.size());
  pairRow(cells, cols, kinds.data());
  // The last cell that shows something other than a default blank.
  int last = cols - 1;
  while (last >= 0 && kinds[static_cast<size_t>(last)] == kSingleCell &&
         bbsSingleByte(cells[last * 2]) == ' ' && cells[last * 2 + 1] == kDefault)
    --last;
  const size_t start = out.size();
  uint8_t state = kDefault;
  for (int c = 0; c <= last; ++c) {
    const uint8_t ch = cells[c * 2], attr = cells[c * 2 + 1];
    appendBbsSgr(state, attr, out);
    state = attr;
    out.push_back(static_cast<char>(kinds[static_cast<size_t>(c)] == kSingleCell ? bbsSingleByte(ch) : ch));
  }
  if (pagerRestyles(std::string_view(out).substr(start))) out.insert(start, "\x1b[m");
  out += end == LineEnd::CrLf ? "\x1b[m\r\n" : "\x1b[m\n";
}

void writeBbsArticle(const TextScreen& screen, int first, int last, LineEnd end, std::string& out) {
  for (int r = first; r <= last; ++r)
    appendBbsLine(screen.data() + TextScreen::offsetOf(r, 1), TextScreen::Cols, end, out);
}

}  // namespace kob
