// kobaltine play of a movie for the BBS pager on the scripted platform's virtual clock: each
// frame for its time, the pause waits for a key, the end, the loop, Space and Enter go on, + and
// - do nothing, q stops.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/key.h"
#include "console/scripted_platform.h"
#include "files/bbs_movie.h"
#include "macros/play_files.h"
#include "test_support.h"

using kob::Key;

namespace {

struct MovieRig {
  kobtest::TempFolder dir;
  kob::ScriptedPlatform plat{dir.path()};
  std::vector<kob::ArtFile> files;
  std::vector<std::pair<int64_t, char>> shown;  // time, the letter in row 1 column 1

  explicit MovieRig(kob::MovieEnd ending) {
    plat.onFrame = [this](const kob::TextScreen& s, int64_t t) { shown.emplace_back(t, static_cast<char>(s.readChar(1, 1))); };
    kob::TextScreen a, b;
    a.setCell(1, 1, 'A', 0x07);
    b.setCell(1, 1, 'B', 0x07);
    std::ostringstream out;
    kob::BbsMovieWriter w(out, kob::LineEnd::CrLf, ending);
    w.frame(a, 500'000);
    w.frame(b, 300'000);
    w.finish();
    kobtest::writeFile(dir / "m.bbs", out.str());
    kob::ArtFile f;
    std::string err;
    EXPECT_TRUE(kob::openArtFile(dir / "m.bbs", f, err)) << err;
    files.push_back(f);
  }
  kob::PlayResult play() { return kob::playArtFiles(plat, files, 2400, false); }
};

using Shown = std::vector<std::pair<int64_t, char>>;

TEST(PlayMovie, FramesForTheirTimesThenTheEnd) {
  MovieRig rig(kob::MovieEnd::End);
  rig.plat.feedAt(100'000, Key::byte('+'));  // no speed in a movie
  const kob::PlayResult r = rig.play();
  EXPECT_EQ(rig.shown, (Shown{{0, 'A'}, {500'000, 'B'}, {2'800'000, 'B'}}));
  EXPECT_EQ(r.last.readChar(1, 1), 'B');
  EXPECT_EQ(r.speed, 2400);
}

TEST(PlayMovie, KeysAndEndings) {
  struct Case {
    const char* what;
    kob::MovieEnd ending;
    std::vector<std::pair<int64_t, Key>> keys;
    Shown want;
  };
  const Case cases[] = {
      {"Space goes to the next frame", kob::MovieEnd::End, {{100'000, Key::byte(' ')}},
       {{0, 'A'}, {100'000, 'B'}, {2'400'000, 'B'}}},
      {"Enter too", kob::MovieEnd::End, {{200'000, kob::keys::Enter}}, {{0, 'A'}, {200'000, 'B'}, {2'500'000, 'B'}}},
      {"q stops", kob::MovieEnd::End, {{200'000, Key::byte('q')}}, {{0, 'A'}}},
      {"the pause waits for a key", kob::MovieEnd::Pause, {{9'000'000, Key::byte('x')}},
       {{0, 'A'}, {500'000, 'B'}, {2'800'000, 'B'}, {9'000'000, 'B'}}},
      {"the loop goes back after the goto's wait", kob::MovieEnd::Loop, {{3'000'000, Key::byte('q')}},
       {{0, 'A'}, {500'000, 'B'}, {2'900'000, 'A'}}},
  };
  for (const Case& c : cases) {
    MovieRig rig(c.ending);
    for (const auto& [t, k] : c.keys) rig.plat.feedAt(t, k);
    rig.play();
    EXPECT_EQ(rig.shown, c.want) << c.what;
  }
}

}  // namespace
