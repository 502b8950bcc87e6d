#include "files/bbs_movie.h"

#include <algorithm>

#include "files/art_file.h"

namespace kob {

std::string bbsSeconds(int64_t micros) {
  std::string s = std::to_string(micros / 1'000'000);
  int64_t frac = micros % 1'000'000;
  if (frac == 0) return s;
  std::string digits = std::to_string(frac);
  digits.insert(0, 6 - digits.size(), '0');
  while (digits.back() == '0') digits.pop_back();
  return s + "." + digits;
}

BbsMovieWriter::BbsMovieWriter(std::ostream& out, LineEnd end, MovieEnd ending)
    : out_(out), end_(end), ending_(ending) {}

void BbsMovieWriter::header(std::string_view commands) {
  std::string h = "\x1b[30;40m^L";
  h.append(commands);
  h += end_ == LineEnd::CrLf ? "\x1b[m\r\n" : "\x1b[m\n";
  out_.write(h.data(), static_cast<std::streamsize>(h.size()));
}

void BbsMovieWriter::frame(const TextScreen& screen, int64_t micros) {
  if (rowUsed(screen, 24)) row24Used_ = true;
  rows_.clear();
  writeBbsArticle(screen, 1, kBbsFrameRows, end_, rows_);
  if (havePending_ && rows_ == pending_) {
    pendingMicros_ += micros;
    return;
  }
  flush();
  pending_.swap(rows_);
  pendingMicros_ = micros;
  havePending_ = true;
}

void BbsMovieWriter::flush() {
  if (!havePending_) return;
  // The pager keeps at most an hour a frame: a longer one is the same frame again.
  int64_t left = std::max(pendingMicros_, kBbsMinFrameMicros);
  while (left > 0) {
    int64_t t = std::min(left, kBbsMaxFrameMicros);
    // Never leave a rest the pager would lengthen to its minimum.
    if (left - t > 0 && left - t < kBbsMinFrameMicros) t = left - kBbsMinFrameMicros;
    header(bbsSeconds(t));
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    ++frames_;
    total_ += t;
    left -= t;
  }
  havePending_ = false;
}

void BbsMovieWriter::finish() {
  if (!havePending_) frame(TextScreen(), 0);
  pendingMicros_ += kBbsHoldMicros;
  flush();  // keeps pending_: the final picture follows the ending's header again
  header(ending_ == MovieEnd::End ? "E" : ending_ == MovieEnd::Pause ? "P" : "Gf1");
  out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
}

}  // namespace kob

namespace kob {

bool sampleBbsMovie(const ArtFile& art, int bitsPerSecond, int64_t frameMicros, BbsMovieWriter& writer,
                    std::string& error) {
  // Each picture holds from its sample time until the next one; the start is the blank screen.
  TextScreen shown;
  int64_t since = 0;
  const bool ok = animateArt(
      art, bitsPerSecond, frameMicros,
      [&](const TextScreen& screen, int64_t at) {
        const int64_t t = std::max(since, (at + frameMicros - 1) / frameMicros * frameMicros);
        if (t > since) writer.frame(shown, t - since);
        shown = screen;
        since = t;
      },
      error);
  if (!ok) return false;
  writer.frame(shown, 0);
  writer.finish();
  return true;
}

}  // namespace kob
