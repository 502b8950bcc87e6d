/*
 * Plays a text as timed pages, each opened by a line that starts with a form feed or one of the ^L
 * forms. Positions are byte offsets of line starts in bytes_: pos_ is where the pager stands,
 * while clock_ carries the page time from one header to the next. next() looks for a header from
 * pos_, obeys its letters, follows gotos through jump() and draws the lines below it.
 * runPagerMovie() calls it until the movie ends or starts to repeat, adding up the times.
 * MappedFile, apart from this, maps a file read-only for as long as it lives.
 */
#include "files/pager_movie.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "console/ansi_console.h"
#include "files/bbs_movie.h"

namespace kob {

namespace {

bool isTimeChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; }
bool isAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A goto's number: +n and -n from the current one, n itself; 0 or less (or no number) stays.
int offsetNumber(std::string_view s, int current) {
  if (s.empty()) return current;
  // The copy gives strtol its closing null, and 12 characters bound the value. With current 5,
  // "+2" gives 7, "-2" gives 3, and "-9" comes to -4, so 5 stays.
  const std::string digits(s.substr(0, std::min<size_t>(s.size(), 12)));
  const long v = std::strtol(digits.c_str(), nullptr, 10);
  long n = 0;
  if (s[0] == '+' || s[0] == '-') n = current + v;
  else if (s[0] >= '0' && s[0] <= '9') n = v;
  return n <= 0 || n > 1'000'000'000 ? current : static_cast<int>(n);
}

// The start of the first of the lines (from the top, at most maxLines of them) for which
// found(start) holds; npos when none does.
template <class Found>
size_t firstLineWhere(std::string_view bytes, Found found, int maxLines = std::numeric_limits<int>::max()) {
  // found sees the line starts in order and is not called again after its first true, so callers
  // may count inside it. An empty rest after the final LF is no line.
  size_t at = 0;
  for (int line = 0; line < maxLines && at < bytes.size(); ++line) {
    if (found(at)) return at;
    const size_t lf = bytes.find('\n', at);
    if (lf == std::string_view::npos) break;
    at = lf + 1;
  }
  return std::string_view::npos;
}

}  // namespace

size_t pagerHeaderLength(std::string_view line) {
  // The longest form has 12 bytes, so the 16 that callers pass are enough. None contains an LF, so
  // a match cannot run over into the next line.
  static constexpr std::string_view kForms[] = {"\x0c", "^L", "\x1b[30;40m^L", "==\x1b[30;40m^L"};
  for (std::string_view f : kForms)
    if (line.substr(0, f.size()) == f) return f.size();
  return 0;
}

bool isPagerMovie(std::string_view bytes) {
  const auto header = [&](size_t at) { return pagerHeaderLength(bytes.substr(at, 16)) != 0; };
  return firstLineWhere(bytes, header, kBbsFrameRows) != std::string_view::npos;
}

PagerMovie::PagerMovie(std::string_view bytes, uint32_t seed) : bytes_(bytes), rng_(seed ? seed : 1) {
  // The last line: the one the final LF ends, or the bytes after it.
  size_t end = bytes_.size();
  // "a\nb\n" and "a\nb" both give last_ = 2; an empty text gives 0.
  if (end > 0 && bytes_[end - 1] == '\n') --end;
  const size_t lf = end == 0 ? std::string_view::npos : bytes_.rfind('\n', end - 1);
  last_ = lf == std::string_view::npos ? 0 : lf + 1;
}

size_t PagerMovie::lineEnd(size_t at) const {
  const size_t lf = bytes_.find('\n', at);
  return lf == std::string_view::npos ? bytes_.size() : lf;
}

size_t PagerMovie::nextLine(size_t at) const {
  // The pager never moves past the start of the last line.
  if (at >= last_) return at;
  // Below last_ an LF always lies ahead, at the latest the one just before last_, so find cannot
  // fail here.
  return bytes_.find('\n', at) + 1;
}

int PagerMovie::lineNoOf(size_t at) const {
  return static_cast<int>(std::count(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// lineNo from the top (0 the first), or with -n the n-th line from the end; clamped to the file.
size_t PagerMovie::lineStart(int lineNo) const {
  const size_t last = last_;
  if (lineNo < 0) {
    size_t at = last;
    for (int i = -1; i > lineNo && at > 0; --i) {
      // The byte at - 1 is the LF that ends the line before, so the search for that line's start
      // begins at at - 2; below 2 there is only the file's start to go to.
      const size_t lf = at >= 2 ? bytes_.rfind('\n', at - 2) : std::string_view::npos;
      at = lf == std::string_view::npos ? 0 : lf + 1;
    }
    return at;
  }
  size_t at = 0;
  for (int i = 0; i < lineNo && at < last; ++i) at = bytes_.find('\n', at) + 1;
  return std::min(at, last);
}

size_t PagerMovie::lastPage() const { return lineStart(-kBbsFrameRows); }

int PagerMovie::frameNoOf(size_t at) const {
  int n = 0;
  firstLineWhere(bytes_, [&](size_t p) {
    // A header at the position itself still counts, so standing on the first header gives 1, and
    // before it 0.
    if (p > at) return true;
    if (pagerHeaderLength(bytes_.substr(p, 16))) ++n;
    return false;
  });
  return n;
}

size_t PagerMovie::frameStart(int frameNo) const {
  // frameNo drops only on header lines: for 2, the first header leaves 1 and the second reaches 0
  // and matches. A number past the last frame goes to the last line.
  const size_t found =
      firstLineWhere(bytes_, [&](size_t p) { return pagerHeaderLength(bytes_.substr(p, 16)) && --frameNo == 0; });
  return found != std::string_view::npos ? found : lineStart(-1);
}

size_t PagerMovie::namedFrame(std::string_view name) const {
  const size_t found = firstLineWhere(bytes_, [&](size_t p) {
    const size_t h = pagerHeaderLength(bytes_.substr(p, 16));
    const std::string_view line = bytes_.substr(p, lineEnd(p) - p);
    // The name must end at the line's end or before a character that is no letter or digit, so
    // that "ab" does not match a header named "abc". The size test comes first and keeps the later
    // indexes inside the line.
    return h && line.size() > h + name.size() && line[h] == ':' && line.substr(h + 1, name.size()) == name &&
           (line.size() == h + 1 + name.size() || !isAlnum(line[h + 1 + name.size()]));
  });
  return found != std::string_view::npos ? found : lineStart(-1);
}

bool PagerMovie::jump(std::string_view target, size_t& to) {
  // Choices split by commas: one of them at random.
  size_t n = 0;
  for (char c : target) n += c == ',';
  if (n > 0) {
    rng_ = rng_ * 1103515245u + 12345u;
    // The low bits of such a generator repeat after few steps, hence the shift. For "a,b,c" n is 2
    // and pick is 0 to 2: that many choices are cut from the front.
    size_t pick = (rng_ >> 8) % (n + 1);
    while (pick-- > 0) target.remove_prefix(target.find(',') + 1);
    target = target.substr(0, target.find(','));
  }
  if (target.empty()) return false;
  const std::string_view number = target.substr(1);
  switch (target[0]) {
    case 'p': {
      const int curr = lineNoOf(pos_) / kBbsFrameRows + 1, want = offsetNumber(number, curr);
      // False means no goto happens: to is left alone and next() shows the frame as an ordinary
      // one.
      if (want == curr) return false;
      to = lineStart((want - 1) * kBbsFrameRows);
      return true;
    }
    case 'f': {
      const int curr = frameNoOf(pos_), want = offsetNumber(number, curr);
      if (want == curr) return false;
      to = frameStart(want);
      return true;
    }
    case 'l': {
      const int curr = lineNoOf(pos_) + 1, want = offsetNumber(number, curr);
      if (want == curr) return false;
      to = lineStart(want - 1);
      return true;
    }
    case ':': {
      size_t len = 0;
      while (len < number.size() && isAlnum(number[len])) ++len;
      if (len == 0) return false;
      to = namedFrame(number.substr(0, len));
      return true;
    }
    default:
      return false;
  }
}

void PagerMovie::draw(size_t from, bool stopAtHeader, TextScreen& screen) const {
  screen = TextScreen();
  screen.setCursorShape(false, 13, 15);
  AnsiConsole con(screen);
  con.open();
  int row = 1;
  for (size_t at = from; at < bytes_.size() && row <= kBbsFrameRows;) {
    const size_t end = lineEnd(at);
    const std::string_view line = bytes_.substr(at, end - at);
    if (stopAtHeader && pagerHeaderLength(line)) break;
    screen.setCursor(row, 1);
    con.write(line);
    // A line that wraps or moves the cursor down pushes the next one further: begun on row 5 and
    // left on row 6, it is followed on row 7. Moving up never takes the next line back.
    row = std::max(row + 1, screen.cursorRow() + 1);
    at = end + 1;
  }
  con.close();
  // The pager's status line covers row 24; row 25 is no part of its page.
  for (int r = kBbsFrameRows + 1; r <= TextScreen::Rows; ++r) screen.blankRow(r, 1, 0x07);
}

PagerMovie::Page PagerMovie::endAt(size_t from, TextScreen& screen) {
  over_ = true;
  // Starting no later than the last page fills the screen with the file's end; headers there are
  // drawn as text.
  draw(std::min(from, lastPage()), false, screen);
  return Page{};
}

PagerMovie::Page PagerMovie::next(TextScreen& screen) {
  Page page;
  if (over_) return page;
  int jumps = 0;
  for (;;) {
    // The next header from where the pager stands; none: the movie is over.
    while (!pagerHeaderLength(bytes_.substr(pos_, 16))) {
      const size_t n = nextLine(pos_);
      if (n == pos_) {
        Page end = endAt(pos_, screen);
        // Time spent in gotos before the end goes along, since endAt() returns a fresh Page.
        end.waitMicros = page.waitMicros;
        return end;
      }
      pos_ = n;
    }
    const size_t header = pos_, end = lineEnd(header);
    const std::string_view line = bytes_.substr(header, end - header);
    size_t p = pagerHeaderLength(line);
    bool timed = true, moved = false;
    page.kind = Kind::Frame;
    while (p < line.size()) {
      const char c = line[p];
      if (c == 'S') {
        ++p;  // the pager keeps to a clock from here; frames are timed one by one here
      } else if (c == 'E') {
        Page e = endAt(nextLine(header), screen);
        e.waitMicros = page.waitMicros;
        return e;
      } else if (c == 'P' || c == '#') {
        page.kind = Kind::Pause;
        // An untimed header leaves clock_ as it was, and the page still carries that value.
        timed = false;
        break;
      } else if (c == 'G') {
        std::string_view target = line.substr(p + 1);
        size_t len = 0;
        while (len < target.size() && target[len] > ' ' && static_cast<uint8_t>(target[len]) < 0x80) ++len;
        size_t to = header;
        // A goto to its own header is not followed, as it would come straight back here.
        moved = jump(target.substr(0, len), to) && to != header;
        if (moved) pos_ = to;
        timed = false;
        break;
      } else if (c == ':') {
        const size_t close = line.find(':', p + 1);
        // A name is skipped up to its closing colon, so letters or a time may follow it; without
        // that colon the rest of the line is passed over.
        p = close == std::string_view::npos ? line.size() : close + 1;
      } else if (c == 'K') {
        if (p + 2 < line.size() && line[p + 1] == '#') {
          const size_t close = line.find('#', p + 2);
          p = close == std::string_view::npos ? line.size() : close + 1;
        } else {
          timed = false;
          break;
        }
      } else if (c == 'O') {
        ++p;
        if (p < line.size() && line[p] == '=') ++p;
        // p may now lie past the line's end, which the test before the time is read allows for.
        ++p;  // the pager steps over one more byte here
        break;
      } else {
        break;
      }
    }
    if (moved) {
      page.waitMicros += kGotoMicros;
      // Gotos that lead only to one another would never reach a frame; the limit turns them into
      // the end.
      if (++jumps > kMaxJumps) {
        Page e = endAt(pos_, screen);
        e.waitMicros = page.waitMicros;
        return e;
      }
      continue;
    }
    if (timed && p < line.size()) {
      std::string t;
      while (p < line.size() && t.size() < 15 && isTimeChar(line[p])) t.push_back(line[p++]);
      if (!t.empty()) {
        // "0" becomes 0.1 s. A header without a time keeps the last one set, because clock_
        // outlives the call.
        const float s = std::clamp(std::strtof(t.c_str(), nullptr), 0.1f, 3600.0f);
        // The pager cuts its float's microseconds, which makes 2.3 last 2.299999 s; rounded here.
        clock_ = std::llround(static_cast<double>(s) * 1e6);
      }
    }
    page.micros = clock_;
    page.at = header;
    pos_ = nextLine(header);
    // On the last line nextLine() stays put, so nothing is left to draw and the page is blank; the
    // next call meets the same header again.
    draw(pos_ == header ? bytes_.size() : pos_, true, screen);
    return page;
  }
}

MovieRun runPagerMovie(std::string_view bytes, const std::function<void(const TextScreen&, int64_t)>& frame) {
  PagerMovie movie(bytes);
  MovieRun run;
  TextScreen screen, last;
  size_t lastAt = 0;
  for (;;) {
    const PagerMovie::Page p = movie.next(screen);
    // A goto, or the last line's header again: from here the pager would play on as it likes.
    const bool loops = p.kind != PagerMovie::Kind::End && run.frames > 0 && (p.waitMicros > 0 || p.at <= lastAt);
    if (p.kind == PagerMovie::Kind::End || loops) {
      // An end reached without a goto holds its own screen; otherwise the last frame shown is
      // held. Two frames of 2 s and 3 s give calls at 0, 2,000,000 and 5,000,000, the last being
      // the held picture.
      if (p.kind == PagerMovie::Kind::End && p.waitMicros == 0) last = screen;
      frame(last, run.micros);
      return run;
    }
    run.micros += p.waitMicros;
    frame(screen, run.micros);
    run.micros += p.micros;
    ++run.frames;
    last = screen;
    lastAt = p.at;
  }
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(data_, size_);
}

bool MappedFile::open(const std::filesystem::path& p, uint64_t bytes, std::string& error) {
  // mmap refuses a length of 0, so an empty file succeeds with nothing mapped and the path is not
  // even opened.
  if (bytes == 0) return true;
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "'" + p.string() + "': " + std::strerror(errno);
    return false;
  }
  void* m = ::mmap(nullptr, static_cast<size_t>(bytes), PROT_READ, MAP_PRIVATE, fd, 0);
  // errno is kept before close can change it; the mapping itself outlasts the descriptor.
  const int err = errno;
  ::close(fd);
  if (m == MAP_FAILED) {
    error = "'" + p.string() + "': " + std::strerror(err);
    return false;
  }
  data_ = m;
  size_ = static_cast<size_t>(bytes);
  return true;
}

}  // namespace kob
