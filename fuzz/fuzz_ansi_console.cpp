// Arbitrary bytes through the console-channel interpreter, split into two writes at a point the
// data chooses: the cursor must stay on the screen and nothing may fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/ansi_console.h"
#include "console/text_screen.h"

namespace {

void checkCursor(const kob::TextScreen& scr) {
  const int r = scr.cursorRow(), c = scr.cursorCol();
  if (r < 1 || r > kob::TextScreen::Rows || c < 1 || c > kob::TextScreen::Cols) std::abort();
  const int sr = scr.screenCursorRow(), sc = scr.screenCursorCol();
  if (sr < 1 || sr > kob::TextScreen::Rows || sc < 1 || sc > kob::TextScreen::Cols) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  kob::TextScreen scr;
  int bells = 0;
  kob::AnsiConsole con(scr, [&bells] { ++bells; });
  // The first byte picks the cut and the starting cursor.
  const size_t cut = size > 1 ? data[0] % size : 0;
  scr.setCursor(1 + data[0] % kob::TextScreen::Rows, 1 + data[0] % kob::TextScreen::Cols);
  const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t at = cut < all.size() ? cut : all.size();
  con.open();
  con.write(all.substr(0, at));
  checkCursor(scr);
  con.write(all.substr(at));
  checkCursor(scr);
  con.close();
  return 0;
}
