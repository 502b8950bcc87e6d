// Arbitrary bytes as the cells of a picture (character and attribute bytes in the screen's
// layout): its BBS article and a movie of it must hold no code but SGR and no control byte, every
// line ending in a reset; and the bytes as a movie for the pager must play to their end (or to
// the bound on gotos) without a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

#include "files/bbs_article.h"
#include "files/bbs_movie.h"
#include "files/pager_movie.h"

namespace {

// Every escape is ESC [ digits and ; m; no other byte below 32 but CR and LF at line ends.
void checkSgrOnly(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c == 0x1b) {
      if (i + 1 >= s.size() || s[i + 1] != '[') std::abort();
      size_t j = i + 2;
      while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
      if (j >= s.size() || s[j] != 'm') std::abort();
      i = j;
    } else if (c == '\n') {
      const size_t lineEnd = i > 0 && s[i - 1] == '\r' ? i - 1 : i;
      if (lineEnd < 3 || s.substr(lineEnd - 3, 3) != "\x1b[m") std::abort();
    } else if ((c < 32 && c != '\r') || c == 127) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kob::TextScreen screen;
  std::memcpy(screen.data(), data, std::min<size_t>(size, kob::TextScreen::Bytes));
  std::string article;
  kob::writeBbsArticle(screen, 1, kob::TextScreen::Rows, kob::LineEnd::CrLf, article);
  checkSgrOnly(article);
  std::ostringstream movie;
  kob::BbsMovieWriter writer(movie, kob::LineEnd::Lf, kob::MovieEnd::Loop);
  writer.frame(kob::TextScreen(), 100'000);
  writer.frame(screen, 100'000);
  writer.finish();
  checkSgrOnly(movie.str());

  // The bytes themselves as a movie: each page takes time or a goto's wait, so a bounded number
  // of pages covers any loop.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kob::PagerMovie pm(bytes, size ? data[0] : 1);
  kob::TextScreen page;
  for (int i = 0; i < 64 && !pm.over(); ++i) {
    const kob::PagerMovie::Page p = pm.next(page);
    if (p.kind != kob::PagerMovie::Kind::End && p.micros < kob::kBbsMinFrameMicros && p.waitMicros == 0) std::abort();
  }
  kob::runPagerMovie(bytes, [](const kob::TextScreen&, int64_t) {});
  return 0;
}
