// BBS articles and pager movies: the SGR code of each run, an article's bytes, the lines the
// pager would restyle, random pictures read back through an SGR-only terminal, a traced
// buffer's movie frame by frame against playback, merging, long frames, the three endings and
// the command line's checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/cell_glyphs.h"
#include "console/timeline.h"
#include "files/art_file.h"
#include "files/bbs_article.h"
#include "files/bbs_movie.h"
#include "app/export_command.h"
#include "bbs_reader.h"
#include "test_support.h"

using kobtest::TempFolder;
using kobtest::readFile;
using kobtest::writeFile;

namespace {

// Starts at row 1 and stops at row 24 by default, so a test that wants row 25 of the picture in
// the output has to pass 25 itself.
std::string article(const kob::TextScreen& s, int rows = 24, kob::LineEnd end = kob::LineEnd::CrLf) {
  std::string out;
  kob::writeBbsArticle(s, 1, rows, end, out);
  return out;
}

// Goes through a real file so that the tests take the same opening path as the program. A failed
// open is reported but does not stop the caller, which then works on with whatever art holds.
kob::ArtFile artFile(const TempFolder& dir, const std::string& name, const std::string& bytes) {
  writeFile(dir / name, bytes);
  kob::ArtFile art;
  std::string err;
  EXPECT_TRUE(kob::openArtFile(dir / name, art, err)) << err;
  return art;
}

// The folder lives until the return, so the file is still there while drawArt runs. Only the drawn
// screen outlives it.
kob::TextScreen drawn(const std::string& bytes) {
  TempFolder dir;
  kob::ArtPicture pic;
  std::string err;
  EXPECT_TRUE(kob::drawArt(artFile(dir, "a.ans", bytes), pic, err)) << err;
  return pic.screen;
}

// Rows first..last of a, as b must show them: every cell equal.
void expectRows(const kob::TextScreen& want, const kob::TextScreen& got, int first, int last, const std::string& what) {
  // The comparison takes in the attribute as well as the character, so a blank in a wrong colour
  // counts as a difference.
  for (int r = first; r <= last; ++r)
    for (int c = 1; c <= 80; ++c)
      if (want.readChar(r, c) != got.readChar(r, c) || want.readAttr(r, c) != got.readAttr(r, c)) {
        // Only the first differing cell is reported, since one shifted byte could otherwise give
        // hundreds of failures. The failure is not fatal, and the calling test goes on with its
        // next picture.
        ADD_FAILURE() << what << ": row " << r << " column " << c << " differs";
        return;
      }
}

TEST(BbsArticle, EachRunGetsTheShortestCode) {
  // The two bytes are screen attributes: foreground in bits 0 to 2, bright in bit 3, background in
  // bits 4 to 6, blink in bit 7. SGR numbers swap the red and blue bits, so 0x0E (bright and
  // colour 6) is 1;33 and 0x0C (bright and colour 4) is 1;31.
  struct Case {
    const char* what;
    uint8_t from, to;
    const char* code;
  };
  // Bright and blink can only be switched off by a reset here, and a reset means attribute 07,
  // after which whatever differs from 07 is set again: 0x84 to 0x70 gives 0;30;47. Where both ways
  // work, the shorter wins: 0x1F to 0x0E is 33;40 and not 0;1;33, while 0x17 to 0x07 is the bare
  // reset and not 40.
  const Case cases[] = {
      {"same attribute", 0x07, 0x07, ""},
      {"bright yellow", 0x07, 0x0E, "\x1b[1;33m"},
      {"bright switched off: a reset", 0x0E, 0x07, "\x1b[m"},
      {"only the colour changes", 0x0E, 0x0C, "\x1b[31m"},
      {"reverse as colours", 0x07, 0x70, "\x1b[30;47m"},
      {"blink switched off: reset and the rest", 0x84, 0x70, "\x1b[0;30;47m"},
      {"blink on", 0x0F, 0x8F, "\x1b[5m"},
      {"bright and blink from the default", 0x07, 0x8F, "\x1b[1;5m"},
      {"blink off, bright kept", 0x8F, 0x0F, "\x1b[0;1m"},
      {"changes shorter than a reset", 0x1F, 0x0E, "\x1b[33;40m"},
      {"a reset shorter than the changes", 0x17, 0x07, "\x1b[m"},
      {"black on black", 0x07, 0x00, "\x1b[30m"},
  };
  for (const Case& c : cases) {
    // The function appends, so each case needs a string of its own.
    std::string out;
    kob::appendBbsSgr(c.from, c.to, out);
    EXPECT_EQ(out, c.code) << c.what;
  }
}

// A box line; bright yellow 中文, blinking red AB, reverse REV, 中 in two colours, then text.
const std::string kFixture =
    "\x1b[1;3H\xa2\x7a\xa2\x77\xa2\x7b"
    "\x1b[2;1H\x1b[1;33m\xa4\xa4\xa4\xe5\x1b[0m \x1b[5;31mAB\x1b[0;7mREV\x1b[0;32;44m\xa4\x1b[31;47m\xa4\x1b[0m end";

// Pins the whole article byte for byte. Reverse video comes out as plain colours 30;47, with a
// leading 0 because the red AB before it blinks. The last character keeps a colour code between
// its two bytes. Blanks after the last character of a row are not written.
TEST(BbsArticle, FixtureBytes) {
  const kob::TextScreen s = drawn(kFixture);
  std::string want =
      "  \xa2\x7a\xa2\x77\xa2\x7b\x1b[m\r\n"
      "\x1b[1;33m\xa4\xa4\xa4\xe5\x1b[m \x1b[5;31mAB\x1b[0;30;47mREV\x1b[32;44m\xa4\x1b[31;47m\xa4\x1b[m end\x1b[m\r\n";
  // An empty row still gives a reset and a line end, so the article keeps one line for each of the
  // 24 rows.
  for (int r = 3; r <= 24; ++r) want += "\x1b[m\r\n";
  EXPECT_EQ(article(s), want);
  // With LF line ends only the line ends change.
  std::string lf = want;
  // Each pass erases only the CR of the first pair found, which leaves a bare LF that no longer
  // matches, so the loop ends when no pair is left.
  for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
  EXPECT_EQ(article(s, 24, kob::LineEnd::Lf), lf);
}

TEST(BbsArticle, CellsNoBoardHoldsAndLinesThePagerWouldRestyle) {
  struct Case {
    const char* what;
    std::string cells;  // character bytes from column 1, attribute 07
    std::string line;   // the line without its line end
  };
  // The strings with control or NUL bytes carry an explicit length, because a plain literal would
  // be cut at byte 0. In the first case 0xA4 is followed by a blank, which cannot complete a Big5
  // pair, so it counts as lone. The marks from the quote to the frame header get a reset in front,
  // so that the line no longer begins with the text the pager looks for; a colon after a blank
  // needs none.
  const Case cases[] = {
      {"control bytes and a lone high byte show as ?", std::string("a\x1b[2J\x01\x7f\xa4 !", 10), "a?[2J???" " !\x1b[m"},
      {"byte 0 is a blank", std::string("a\0b", 3), "a b\x1b[m"},
      {"a quote mark", ": said", "\x1b[m: said\x1b[m"},
      {"a reply mark", "> said", "\x1b[m> said\x1b[m"},
      {"the reference mark", "\xa1\xb0 note", "\x1b[m\xa1\xb0 note\x1b[m"},
      {"an arrow", "==> x", "\x1b[m==> x\x1b[m"},
      {"a frame header's text", "^L1", "\x1b[m^L1\x1b[m"},
      {"a colon not at the start", " : x", " : x\x1b[m"},
  };
  for (const Case& c : cases) {
    kob::TextScreen s;
    // The cast to an unsigned byte keeps 0xA4 and other high bytes from turning negative. Columns
    // count from 1, the string from 0.
    for (size_t i = 0; i < c.cells.size(); ++i) s.setCell(1, static_cast<int>(i) + 1, static_cast<uint8_t>(c.cells[i]), 0x07);
    EXPECT_EQ(article(s, 1, kob::LineEnd::Lf), c.line + "\n") << c.what;
  }
}

// The picture as an article shows it: what no board holds made '?', byte 0 a blank.
kob::TextScreen asWritten(const kob::TextScreen& s) {
  kob::TextScreen w = s;
  for (int r = 1; r <= 25; ++r) {
    uint8_t kinds[80];
    // Pairing is worked out over the full row of the untouched picture, since whether a high byte
    // is a lone one depends on its neighbours.
    kob::pairRow(s.data() + kob::TextScreen::offsetOf(r, 1), 80, kinds);
    for (int c = 1; c <= 80; ++c) {
      const uint8_t ch = s.readChar(r, c);
      // Both halves of a pair are left alone, even though the lead byte is above 126. Only single
      // cells outside 32 to 126 are replaced.
      if (kinds[c - 1] == kob::kSingleCell && (ch < 32 || ch >= 127))
        w.setCell(r, c, ch == 0 ? ' ' : '?', s.readAttr(r, c));
    }
  }
  return w;
}

// Cells are drawn one over another, so later ones can cut earlier Big5 characters in half and
// leave lone high bytes. Row 25 is filled too, though a movie frame shows only rows 1 to 23.
kob::TextScreen randomPicture(std::mt19937& rng) {
  kob::TextScreen s;
  std::uniform_int_distribution<int> byte(0, 255), kind(0, 9), col(1, 80), row(1, 25);
  const int cells = std::uniform_int_distribution<int>(0, 600)(rng);
  for (int i = 0; i < cells; ++i) {
    const int r = row(rng);
    int c = col(rng);
    const auto attr = static_cast<uint8_t>(byte(rng));
    switch (kind(rng)) {
      case 0:  // a Big5 character, its halves perhaps in two colours
        s.setCell(r, c, 0xA4, attr);
        // The second byte lies in 0x40 to 0x7E, which overlaps printable ASCII, so a reader that
        // loses track of pairs shows wrong text. In about half the cases the second half draws its
        // own attribute.
        s.setCell(r, c + 1, static_cast<uint8_t>(0x40 + byte(rng) % 63), kind(rng) < 5 ? attr : static_cast<uint8_t>(byte(rng)));
        break;
      case 1:  // any byte at all
        s.setCell(r, c, static_cast<uint8_t>(byte(rng)), attr);
        break;
      case 2:  // the bytes of codes and line starts the pager treats on its own
        // The sequence goes in as plain cells, one byte each, and not as a command. Its ESC has to
        // come out as '?', or the reading terminal would move its cursor.
        for (char ch : std::string(":\x1b[1;1H^L>=")) s.setCell(r, c++, static_cast<uint8_t>(ch), attr);
        break;
      default:
        s.setCell(r, c, static_cast<uint8_t>(' ' + byte(rng) % 95), attr);
    }
  }
  return s;
}

TEST(BbsArticle, RandomPicturesReadBackThroughAnSgrOnlyTerminal) {
  // The fixed seed gives the same pictures on each run of a build, so the picture number in a
  // failure can be looked up again.
  std::mt19937 rng(23);
  std::ostringstream movie;
  kob::BbsMovieWriter writer(movie, kob::LineEnd::CrLf, kob::MovieEnd::End);
  std::vector<kob::TextScreen> shown;
  for (int i = 0; i < 300; ++i) {
    const kob::TextScreen s = randomPicture(rng);
    // Asks for 25 rows, one more than the default, so the last row is covered as well.
    const std::vector<std::string> lines = bbstest::splitLines(article(s, 25));
    ASSERT_EQ(lines.size(), 25u);
    kob::TextScreen back;
    std::string err;
    ASSERT_TRUE(bbstest::renderLines(lines, back, err)) << "picture " << i << ": " << err;
    expectRows(asWritten(s), back, 1, 25, "picture " + std::to_string(i));
    // The writer gets the raw picture, while the list keeps the form it should be shown in. The
    // replacement of bytes is thus tested in the movie too.
    writer.frame(s, 200'000);
    shown.push_back(asWritten(s));
  }
  // Has to come before the stream is read, as it completes the movie with the last picture's hold
  // and the end frame.
  writer.finish();
  // The movie of those pictures: every frame's rows read back as its picture's rows 1 to 23.
  std::string err;
  const std::vector<bbstest::Frame> frames = bbstest::readMovie(movie.str(), &err);
  ASSERT_TRUE(err.empty()) << err;
  // The count holds only while neighbouring pictures differ in rows 1 to 23, because the writer
  // merges equal ones.
  ASSERT_EQ(frames.size(), shown.size() + 1);  // and the end
  for (size_t i = 0; i < frames.size(); ++i) {
    ASSERT_EQ(frames[i].rows.size(), 23u) << "frame " << i;
    kob::TextScreen back;
    ASSERT_TRUE(bbstest::renderLines(frames[i].rows, back, err)) << "frame " << i << ": " << err;
    // The end frame has no picture of its own and repeats the last one, so its index is held at
    // the final entry: frame 300 is compared with picture 299.
    expectRows(shown[std::min(i, shown.size() - 1)], back, 1, 23, "frame " + std::to_string(i));
  }
}

// A buffer traced in the editor: typed words on several rows, Chinese among them.
std::string tracedBuffer() {
  // Tracing starts before the words are typed. The keys are queued first and handled when the loop
  // runs; Down and Home put each text on a row of its own from column 1.
  kobtest::StartedRig rig;
  rig.trace('K');
  const char* words[] = {"Posting \xa4\xa4\xa4\xe5 art", "to a board,", "frame by frame.", "\xa2\x7a\xa2\x77\xa2\x7b end"};
  for (const char* w : words) {
    rig.plat.feedText(w);
    rig.plat.feed(kob::keys::Down);
    rig.plat.feed(kob::keys::Home);
  }
  rig.loop();
  return rig.buf();
}

TEST(BbsMovie, TracedBufferFramesAreWhatPlaybackShowsAtTheirTimes) {
  const std::string buffer = tracedBuffer();
  // Guards against a trace too short to test anything. At 9600 bit/s 200 played bytes last about
  // 0.21 s.
  ASSERT_GT(buffer.size(), 200u);
  TempFolder dir;
  const kob::ArtFile art = artFile(dir, "Logo1.Buf", buffer);
  std::string played;  // the bytes playback interprets: line ends dropped
  kob::LineEndDropper drop;
  drop.feed(buffer, played);
  for (int bps : {1200, 9600}) {
    for (int64_t frame : {200'000, 500'000}) {
      const std::string what = std::to_string(bps) + " bit/s, frames of " + std::to_string(frame) + " us";
      std::ostringstream out;
      kob::BbsMovieWriter writer(out, kob::LineEnd::CrLf, kob::MovieEnd::End);
      std::string err;
      ASSERT_TRUE(kob::sampleBbsMovie(art, bps, frame, writer, err)) << err;
      const std::vector<bbstest::Frame> frames = bbstest::readMovie(out.str(), &err);
      ASSERT_TRUE(err.empty()) << what << ": " << err;
      ASSERT_GE(frames.size(), 3u) << what;
      // The last byte's time, rounded up to a frame, then the hold of two seconds.
      const int64_t last = (static_cast<int64_t>(played.size()) * 10'000'000 + bps - 1) / bps;
      // A byte takes ten bits on the line. With 250 played bytes at 1200 bit/s the last byte is
      // done at 2,083,334 us, which rounds up to 2,200,000 for frames of 200,000 us and to
      // 2,500,000 for frames of 500,000 us.
      const int64_t finalAt = (last + frame - 1) / frame * frame;
      int64_t at = 0;
      // Stops before the last frame, which carries the end command and no time.
      for (size_t i = 0; i + 1 < frames.size(); ++i) {
        const bbstest::Frame& f = frames[i];
        ASSERT_TRUE(f.timed) << what << ", frame " << i;
        // Merged frames add up whole samples, and the two seconds of hold are ten frames of 0.2 s
        // or four of 0.5 s, so the last picture passes as well.
        EXPECT_EQ(f.micros % frame, 0) << what << ", frame " << i << " lasts " << f.micros;
        kob::TextScreen back;
        ASSERT_TRUE(bbstest::renderLines(f.rows, back, err)) << err;
        // Every sample the frame spans shows its picture (the last one: from the final on).
        const int64_t until = i + 2 == frames.size() ? at + 1 : at + f.micros;
        // A merged frame is compared at each sample inside it: one that starts at 600,000 us and
        // lasts 400,000 is checked at 600,000 and 800,000. For the last picture the limit of at +
        // 1 leaves a single check.
        for (int64_t t = at; t < until; t += frame)
          expectRows(kob::Timeline::frameAt(played, bps, t), back, 1, 23,
                     what + ", frame " + std::to_string(i) + " at " + std::to_string(t) + " us");
        if (i > 0) {
          EXPECT_NE(f.rows, frames[i - 1].rows) << what << ": unchanged frames are merged";
        }
        at += f.micros;
      }
      // By now the times of all frames but the end are summed, so this pins both the moment of the
      // final picture and the length of the hold.
      EXPECT_EQ(at, finalAt + kob::kBbsHoldMicros) << what;
      EXPECT_EQ(writer.totalMicros(), at) << what;
      EXPECT_EQ(frames.back().commands, "E") << what;
      EXPECT_EQ(frames.back().rows, frames[frames.size() - 2].rows) << what << ": the end shows the final picture";
    }
  }
}

// The two screens differ in opposite corners of the 23 rows a frame shows, so a change in the last
// cell must also be enough to start a new frame.
TEST(BbsMovie, MergesUnchangedFramesSplitsLongOnesAndEnds) {
  kob::TextScreen a, b;
  a.setCell(1, 1, 'A', 0x07);
  b.setCell(23, 80, 'B', 0x1E);
  struct Case {
    const char* what;
    kob::MovieEnd ending;
    std::vector<std::pair<const kob::TextScreen*, int64_t>> in;
    std::vector<int64_t> times;  // of the frames written
    const char* end;
  };
  // The last picture's time has the two seconds of hold added under each ending. In the first long
  // case 7,200,050,000 us gives one full hour and leaves 3,600,050,000. Another full hour would
  // leave only 50,000, under the pager's 0.1 s, so the split is 3,599,950,000 and 100,000 and the
  // sum stays exact.
  const Case cases[] = {
      {"unchanged frames merged", kob::MovieEnd::End, {{&a, 200'000}, {&a, 200'000}, {&b, 200'000}}, {400'000, 2'200'000}, "E"},
      {"a pause at the end", kob::MovieEnd::Pause, {{&a, 300'000}}, {2'300'000}, "P"},
      {"a loop to the first frame", kob::MovieEnd::Loop, {{&b, 100'000}, {&a, 100'000}}, {100'000, 2'100'000}, "Gf1"},
      // The pager keeps at most an hour a frame, and lengthens anything under 0.1 s.
      {"longer than an hour", kob::MovieEnd::End, {{&a, 7'200'050'000}, {&b, 100'000}}, {3'600'000'000, 3'599'950'000, 100'000, 2'100'000}, "E"},
      {"an hour and a little", kob::MovieEnd::End, {{&a, 3'600'050'000}, {&b, 100'000}}, {3'599'950'000, 100'000, 2'100'000}, "E"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    kob::BbsMovieWriter writer(out, kob::LineEnd::Lf, c.ending);
    for (const auto& [s, t] : c.in) writer.frame(*s, t);
    writer.finish();
    const std::vector<bbstest::Frame> frames = bbstest::readMovie(out.str());
    // Fatal, because the loop below indexes the frames by the expected times.
    ASSERT_EQ(frames.size(), c.times.size() + 1) << c.what;
    for (size_t i = 0; i < c.times.size(); ++i) {
      EXPECT_NEAR(frames[i].micros, c.times[i], 300) << c.what << ", frame " << i;
    }
    EXPECT_EQ(frames.back().commands, c.end) << c.what;
    EXPECT_EQ(frames.back().rows, frames[frames.size() - 2].rows) << c.what;
    // The writer counts the pieces of a split picture one by one and leaves the end frame out.
    EXPECT_EQ(writer.frames(), static_cast<int>(c.times.size())) << c.what;
  }
}

struct CmdResult {
  int status;
  std::string err;
};

// Runs the command inside the test process and takes its arguments by value, since argv needs
// writable strings that live through the call.
CmdResult exportBbs(std::vector<std::string> args) {
  // Must come before the pointers are taken: inserting moves the strings and could leave argv
  // pointing at old storage.
  args.insert(args.begin(), "export");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  const int st = kob::runExportCommand(static_cast<int>(argv.size()), argv.data());
  return {st, testing::internal::GetCapturedStderr()};
}

TEST(BbsExport, CommandLine) {
  TempFolder dir;
  writeFile(dir / "a.ans", kFixture);
  writeFile(dir / "empty.ans", "");
  const std::string a = (dir / "a.ans").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* err;  // a part of the message
  };
  // A value such as 1e2 would be 100 and in range, yet it is refused because the exponent form is
  // not accepted as a number here. Speed 0 stands for an unlimited line, which gives a movie no
  // times to sample.
  const Case cases[] = {
      {"a picture without rows", {"--to=bbs", (dir / "empty.ans").string()}, 1, "has no rows"},
      {"a frame too short", {"--to=bbs", "--movie", "--frame=0.05", a}, 2, "0.1 to 3600"},
      {"a frame too long", {"--to=bbs", "--movie", "--frame=3600.5", a}, 2, "0.1 to 3600"},
      {"a frame that is no number", {"--to=bbs", "--movie", "--frame=1e2", a}, 2, "0.1 to 3600"},
      {"a line end unknown", {"--to=bbs", "--line-end=cr", a}, 2, "crlf or lf"},
      {"a movie option elsewhere", {"--to=png", "--movie", a}, 2, "--movie goes with --to=bbs"},
      {"a frame without a movie", {"--to=bbs", "--frame=1", a}, 2, "--frame goes with --movie"},
      {"an unlimited line", {"--to=bbs", "--movie", "--baud=0", a}, 2, "finite line speed"},
  };
  for (const Case& c : cases) {
    const CmdResult r = exportBbs(c.args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
    // A file that cannot be exported gives status 1 and one line on stderr; a wrong command line
    // gives status 2 and two lines.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 1 ? 1 : 2) << c.what << ": " << r.err;
  }
  // The rows an article holds: every row of a canvas, drawn from its cells; rows 1 to 24 of a
  // screen, even when row 25 was drawn on.
  // Lines that are written back as they were read: a bright colour other than white, a reset.
  std::string tall, rows24, rows24Want;
  // The remainder keeps the colours in 30 to 36. Bright white would not come back as read, because
  // from attribute 07 it is written as 1 alone, without the 37.
  for (int r = 1; r <= 30; ++r) tall += "\x1b[1;3" + std::to_string(r % 7) + "mline " + std::to_string(r) + "\x1b[m\r\n";
  for (int r = 1; r <= 24; ++r) {
    rows24 += "Line" + std::to_string(r) + "\r\n";
    rows24Want += "Line" + std::to_string(r) + "\x1b[m\r\n";
  }
  // Together with the line for "top" this makes 24 lines, so text from row 25 would show up as an
  // extra one.
  std::string blank23;
  for (int r = 2; r <= 24; ++r) blank23 += "\x1b[m\r\n";
  struct ArticleCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> options;
    std::string want;  // the article
    const char* note;  // a part of what stderr says
  };
  // The colour canvas leaves its second line green without a reset, and the article still closes
  // that line with one. The 24-row canvas ends in a line end, which must not add an empty 25th
  // row.
  const ArticleCase articles[] = {
      {"a canvas taken by its line ends", "AB\r\nCD\r\nEF\r\n", {}, "AB\x1b[m\r\nCD\x1b[m\r\nEF\x1b[m\r\n", "canvas layout"},
      {"a canvas in colour", "\x1b[1;33m\xa4\x51\x1b[m hi\r\n\x1b[32mline2\r\n", {"--layout=canvas"},
       "\x1b[1;33m\xa4\x51\x1b[m hi\x1b[m\r\n\x1b[32mline2\x1b[m\r\n", ""},
      {"a canvas of 24 rows", rows24, {"--layout=canvas"}, rows24Want, ""},
      {"a canvas taller than the screen", tall, {"--layout=canvas"}, tall, ""},
      {"a screen drawn on row 25", "\x1b[25;1HROW25\x1b[1;1Htop", {"--layout=screen"}, "top\x1b[m\r\n" + blank23,
       "row 25 has content"},
  };
  for (const ArticleCase& c : articles) {
    writeFile(dir / "in.ans", c.bytes);
    std::vector<std::string> args{"--to=bbs", "-o", (dir / "out.bbs").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back((dir / "in.ans").string());
    // Removes the article of the previous case, so that a run which writes nothing cannot pass on
    // old output.
    std::filesystem::remove(dir / "out.bbs");
    const CmdResult r = exportBbs(args);
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(readFile(dir / "out.bbs"), c.want) << c.what;
    // An empty note is found in any text, so those cases check only the status and the article.
    EXPECT_NE(r.err.find(c.note), std::string::npos) << c.what << ": " << r.err;
  }
  // An article next to the file, and a movie where -o says.
  ASSERT_EQ(exportBbs({"--to=bbs", "--line-end=lf", a}).status, 0);
  // Without -o the output takes the input's name with the ending .bbs. The expected bytes come
  // from drawing and writing the same fixture directly.
  EXPECT_EQ(readFile(dir / "a.bbs"), article(drawn(kFixture), 24, kob::LineEnd::Lf));
  const CmdResult m = exportBbs({"--to=bbs", "--movie", "--loop", "--frame=1.5", "-o", (dir / "m.txt").string(), a});
  ASSERT_EQ(m.status, 0) << m.err;
  const std::vector<bbstest::Frame> frames = bbstest::readMovie(readFile(dir / "m.txt"));
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().commands, "Gf1");
  // The reported number leaves out the end frame, which readMovie returns as a frame of its own.
  EXPECT_NE(m.err.find(std::to_string(frames.size() - 1) + " frames"), std::string::npos) << m.err;
}

}  // namespace
