// Arbitrary bytes through the console-channel interpreter, split into two writes at a point the
// data chooses: the cursor must stay on the screen, nothing may fault, and the screen, cursor,
// attribute and bells must be those of the plain byte-at-a-time interpreter after each write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ansi_console_reference.h"

#include "console/ansi_console.h"
#include "console/text_screen.h"

namespace {

void checkCursor(const kob::TextScreen& scr) {
  const int r = scr.cursorRow(), c = scr.cursorCol();
  if (r < 1 || r > kob::TextScreen::Rows || c < 1 || c > kob::TextScreen::Cols) std::abort();
  const int sr = scr.screenCursorRow(), sc = scr.screenCursorCol();
  if (sr < 1 || sr > kob::TextScreen::Rows || sc < 1 || sc > kob::TextScreen::Cols) std::abort();
}

void checkSame(const kob::TextScreen& a, const kob::TextScreen& b, const kob::AnsiConsole& ca,
               const kobref::RefConsole& cb, int bellsA, int bellsB) {
  if (std::memcmp(a.data(), b.data(), kob::TextScreen::Bytes) != 0) std::abort();
  if (a.cursorRow() != b.cursorRow() || a.cursorCol() != b.cursorCol() || a.waiting() != b.waiting())
    std::abort();
  if (ca.attribute() != cb.attribute() || bellsA != bellsB) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  kob::TextScreen scr;
  int bells = 0;
  kob::AnsiConsole con(scr, [&bells] { ++bells; });
  kob::TextScreen refScr;
  int refBells = 0;
  kobref::RefConsole ref(refScr, [&refBells] { ++refBells; });
  // The first byte picks the cut and the starting cursor.
  const size_t cut = size > 1 ? data[0] % size : 0;
  scr.setCursor(1 + data[0] % kob::TextScreen::Rows, 1 + data[0] % kob::TextScreen::Cols);
  refScr.setCursor(scr.cursorRow(), scr.cursorCol());
  const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t at = cut < all.size() ? cut : all.size();
  con.open();
  ref.open();
  con.write(all.substr(0, at));
  ref.write(all.substr(0, at));
  checkCursor(scr);
  checkSame(scr, refScr, con, ref, bells, refBells);
  con.write(all.substr(at));
  ref.write(all.substr(at));
  checkCursor(scr);
  checkSame(scr, refScr, con, ref, bells, refBells);
  con.close();
  ref.close();
  // The same bytes one at a time: every state must carry over between writes.
  kob::TextScreen oneScr;
  int oneBells = 0;
  kob::AnsiConsole one(oneScr, [&oneBells] { ++oneBells; });
  oneScr.setCursor(1 + data[0] % kob::TextScreen::Rows, 1 + data[0] % kob::TextScreen::Cols);
  one.open();
  for (size_t i = 0; i < all.size(); ++i) one.write(all.substr(i, 1));
  checkSame(oneScr, refScr, one, ref, oneBells, refBells);
  return 0;
}
