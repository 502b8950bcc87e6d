// Playing a pager movie as the pager does: an exported movie page by page, and bad input from
// the pager's own rules (broken headers, times out of range, gotos to nothing, loops of gotos,
// a header on the last line), never a hang.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "files/bbs_movie.h"
#include "files/art_file.h"
#include "files/pager_movie.h"
#include "test_support.h"

namespace {

const std::string kH = "\x1b[30;40m^L";

// What next() gave: kind, time, wait, and the first cells of row 1.
struct Seen {
  kob::PagerMovie::Kind kind;
  int64_t micros, wait;
  std::string row1;
};

std::vector<Seen> play(const std::string& bytes, int most = 20) {
  kob::PagerMovie movie(bytes);
  std::vector<Seen> seen;
  kob::TextScreen s;
  for (int i = 0; i < most && !movie.over(); ++i) {
    const kob::PagerMovie::Page p = movie.next(s);
    std::string row;
    for (int c = 1; c <= 6; ++c) row.push_back(static_cast<char>(s.readChar(1, c)));
    while (!row.empty() && row.back() == ' ') row.pop_back();
    seen.push_back({p.kind, p.micros, p.waitMicros, row});
  }
  return seen;
}

constexpr auto F = kob::PagerMovie::Kind::Frame;
constexpr auto P = kob::PagerMovie::Kind::Pause;
constexpr auto E = kob::PagerMovie::Kind::End;

TEST(PagerMovie, AnExportedMoviePlaysFrameByFrame) {
  kob::TextScreen a, b;
  a.setCell(1, 1, 'A', 0x1E);
  b.setCell(1, 1, 'B', 0x07);
  b.setCell(24, 1, 'x', 0x07);  // the pager's status line: not shown
  for (auto ending : {kob::MovieEnd::End, kob::MovieEnd::Pause, kob::MovieEnd::Loop}) {
    std::ostringstream out;
    kob::BbsMovieWriter w(out, kob::LineEnd::CrLf, ending);
    w.frame(a, 300'000);
    w.frame(b, 200'000);
    w.finish();
    const std::string bytes = out.str();
    kob::PagerMovie movie(bytes);
    kob::TextScreen s;
    kob::PagerMovie::Page p = movie.next(s);
    EXPECT_EQ(p.kind, F);
    EXPECT_EQ(p.micros, 300'000);
    EXPECT_EQ(s.readChar(1, 1), 'A');
    EXPECT_EQ(s.readAttr(1, 1), 0x1E);
    p = movie.next(s);
    EXPECT_EQ(p.micros, 2'200'000);
    EXPECT_EQ(s.readChar(1, 1), 'B');
    EXPECT_EQ(s.readChar(24, 1), ' ');
    p = movie.next(s);
    if (ending == kob::MovieEnd::Loop) {
      // Back to the first frame after the pager's wait at the goto.
      EXPECT_EQ(p.kind, F);
      EXPECT_EQ(p.waitMicros, kob::PagerMovie::kGotoMicros);
      EXPECT_EQ(s.readChar(1, 1), 'A');
      continue;
    }
    EXPECT_EQ(p.kind, ending == kob::MovieEnd::Pause ? P : E);
    EXPECT_EQ(s.readChar(1, 1), 'B');
    if (ending == kob::MovieEnd::Pause) {
      EXPECT_EQ(movie.next(s).kind, E);  // no frame after the pause: the last page
      EXPECT_EQ(s.readChar(1, 1), 'B');
    }
    EXPECT_TRUE(movie.over());
  }
}

TEST(PagerMovie, BadInputPlaysAsThePagerWould) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Seen> want;
  };
  const Case cases[] = {
      {"lines before the first header and broken headers are text",
       "intro\n" + kH + "0.5\none\n\x1b[30;40m^X2\n^l3\n",
       {{F, 500'000, 0, "one"}, {E, 0, 0, "intro"}}},
      {"times out of range are clamped; none keeps the one before",
       kH + "0.01\na\n" + kH + "99999\nb\n" + kH + "\nc\n" + kH + "-5\nd\n" + kH + "x2\ne\n",
       {{F, 100'000, 0, "a"}, {F, 3'600'000'000, 0, "b"}, {F, 3'600'000'000, 0, "c"}, {F, 100'000, 0, "d"},
        {F, 100'000, 0, "e"}, {E, 0, 0, "^L0.01"}}},
      {"the first frame without a time lasts a second",
       "\x0c\none\n^L2\ntwo\n",
       {{F, 1'000'000, 0, "one"}, {F, 2'000'000, 0, "two"}, {E, 0, 0, "\x0c"}}},
      {"a goto to a frame that does not exist ends the movie",
       kH + "1\none\n" + kH + "Gf9\nlast\n",
       {{F, 1'000'000, 0, "one"}, {E, 0, kob::PagerMovie::kGotoMicros, "^L1"}}},
      {"gotos that only lead to gotos stop at the bound",
       kH + "0.5\none\n" + kH + "Gf3\n" + kH + "Gf2\nz\n",
       {{F, 500'000, 0, "one"},
        {E, 0, (kob::PagerMovie::kMaxJumps + 1) * kob::PagerMovie::kGotoMicros, "^L0.5"}}},
      {"a goto to its own frame stays and shows what follows",
       kH + "0.5\none\n" + kH + "Gf2\ntwo\n",
       {{F, 500'000, 0, "one"}, {F, 500'000, 0, "two"}, {E, 0, 0, "^L0.5"}}},
      {"a named frame and a relative goto",
       kH + ":top:0.5\none\n" + kH + "0.7\ntwo\n" + kH + "G:top\n",
       {{F, 500'000, 0, "one"}, {F, 700'000, 0, "two"}, {F, 500'000, kob::PagerMovie::kGotoMicros, "one"}}},
      {"a header on the last line repeats, one blank frame a call",
       kH + "0.5\none\n" + kH + "0.2",
       {{F, 500'000, 0, "one"}, {F, 200'000, 0, ""}, {F, 200'000, 0, ""}}},
      // The page after E is taken from the file's last page at the latest: here the whole file.
      {"a pause and an end in the middle",
       kH + "P\nstop\n" + kH + "E\nend\n" + kH + "1\nnever\n",
       {{P, 1'000'000, 0, "stop"}, {E, 0, 0, "^LP"}}},
  };
  for (const Case& c : cases) {
    const std::vector<Seen> got = play(c.bytes, static_cast<int>(c.want.size()));
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.want[i].kind) << c.what << ", page " << i;
      EXPECT_EQ(got[i].micros, c.want[i].micros) << c.what << ", page " << i;
      EXPECT_EQ(got[i].wait, c.want[i].wait) << c.what << ", page " << i;
      EXPECT_EQ(got[i].row1, c.want[i].row1) << c.what << ", page " << i;
    }
  }
}

TEST(PagerMovie, TellsAMovieByAHeaderInTheFirstPage) {
  EXPECT_TRUE(kob::isPagerMovie(kH + "1\n"));
  EXPECT_TRUE(kob::isPagerMovie(std::string(22, '\n') + "^L1\n"));
  EXPECT_FALSE(kob::isPagerMovie(std::string(23, '\n') + "^L1\n"));
  EXPECT_FALSE(kob::isPagerMovie("\x1b[2;3Htext ^L\n"));
  EXPECT_FALSE(kob::isPagerMovie(""));
}

}  // namespace

namespace {

TEST(PagerMovie, ExportsTakeTheFramesThePagerShowsOnce) {
  kob::TextScreen a, b;
  a.setCell(1, 1, 'A', 0x07);
  b.setCell(1, 1, 'B', 0x07);
  for (auto ending : {kob::MovieEnd::End, kob::MovieEnd::Loop}) {
    std::ostringstream out;
    kob::BbsMovieWriter w(out, kob::LineEnd::CrLf, ending);
    w.frame(a, 500'000);
    w.frame(b, 300'000);
    w.finish();
    kobtest::TempFolder dir;
    kobtest::writeFile(dir / "m.txt", out.str());
    kob::ArtFile art;
    std::string err;
    ASSERT_TRUE(kob::openArtFile(dir / "m.txt", art, err)) << err;
    std::vector<std::pair<int64_t, char>> frames;
    ASSERT_TRUE(kob::animateArt(
        art, 2400, 50'000, [&](const kob::TextScreen& s, int64_t t) { frames.emplace_back(t, static_cast<char>(s.readChar(1, 1))); },
        err));
    // A loop ends before it goes back; the end's page is the final picture.
    EXPECT_EQ(frames, (std::vector<std::pair<int64_t, char>>{{0, 'A'}, {500'000, 'B'}, {2'800'000, 'B'}}));
    kob::ArtPicture pic;
    ASSERT_TRUE(kob::drawArt(art, pic, err));
    EXPECT_EQ(pic.screen.readChar(1, 1), 'B');
    const kob::MovieRun run = kob::runPagerMovie(out.str(), [](const kob::TextScreen&, int64_t) {});
    EXPECT_EQ(run.frames, 2);
    EXPECT_EQ(run.micros, 2'800'000);
  }
}

}  // namespace
