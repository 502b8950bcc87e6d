// What a file is taken for: the editor's own files (made by its code) and art made elsewhere.
#include "files/art_kind.h"

#include <gtest/gtest.h>

#include <functional>

#include "ansi/builders.h"
#include "console/snapshot_format.h"
#include "macros/block_macro.h"
#include "test_support.h"

namespace {

namespace keys = kob::keys;
using kob::ArtEncoding;
using kob::ArtLayout;
using kob::Key;

// Each byte becomes a key of its own, so a Big5 character in the string reaches the editor as two
// keys, first byte then second.
std::vector<Key> text(const std::string& t) {
  std::vector<Key> ks;
  for (char ch : t) ks.push_back(Key::byte(static_cast<uint8_t>(ch)));
  return ks;
}
std::vector<Key> times(Key k, int n) { return std::vector<Key>(static_cast<size_t>(n), k); }
// The left operand is taken by value and grown, so the shared static key lists below can be joined
// to others without being changed.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A drawing session traced by the editor into Logo1.Buf.
std::string traced(char coordMode, char traceMode, const std::vector<Key>& ks) {
  // The state is set before tracing starts and the keys run only after that. Each call makes its
  // own rig, so two traces joined in one file come from separate sessions that both begin at row
  // 3, column 5.
  kobtest::StartedRig rig;
  auto& st = rig.st();
  st.coordMode = coordMode;
  st.cursorRow = 3;
  st.cursorCol = 5;
  st.refRow = 3;
  st.refCol = 5;
  // Modes G and O need more than the trace letter: G has the grid mode switched on as well, and O
  // needs an object to stamp and a limit on it, here "@" and 2.
  if (traceMode == 'G') st.gridMode = 'G';
  if (traceMode == 'O') {
    st.objectText = "@";
    st.objectLimit = 2;
  }
  rig.trace(traceMode);
  rig.feedKeys(ks);
  rig.loop();
  // The trace file is closed before it is read back, so the returned bytes are those of a finished
  // file.
  rig.ed.trace.file().close();
  return rig.buf();
}

const std::vector<Key>& session() {
  static const std::vector<Key> ks = text("Hello there, a line of typing") + times(keys::Down, 2) +
                                     text(B5("中文字的畫面") + "and more") + times(keys::Down, 3) +
                                     text("0123456789abcdefghij") + times(keys::PgDn, 3) + times(keys::Right, 12) +
                                     text("end");
  return ks;
}
const std::vector<Key>& gridSession() {
  // From row 3, column 5 the strokes run right to column 35, down to row 13, left to column 15 and
  // up to row 8, so all four directions and three corners occur.
  static const std::vector<Key> ks = times(keys::Right, 30) + times(keys::Down, 10) + times(keys::Left, 20) +
                                     times(keys::Up, 5);
  return ks;
}

kob::TextScreen samplePicture() {
  kob::TextScreen s;
  const std::string zh = B5("圖畫的文字");
  // Seven rows are filled: 2, 5, 8 and so on to 20. The five characters are ten bytes, one to a
  // cell, so they take columns 10 to 19 and each pair spans two cells.
  for (int r = 2; r <= 20; r += 3) {
    for (size_t i = 0; i < zh.size(); ++i) s.setCell(r, 10 + static_cast<int>(i), static_cast<uint8_t>(zh[i]), 0x1E);
    s.setCell(r, 40, '#', static_cast<uint8_t>(0x0C + r % 3));
  }
  return s;
}

// Item B's file in a scan order: ESC[2J and a line per row or column, each placing itself.
std::string screenExport(char order) {
  kob::TextScreen s = samplePicture();
  // Orders '1' to '4' go by rows and '5' to '8' by columns; the remainder by 4 then picks the same
  // four patterns for both, so '7' is to columns what '3' is to rows.
  const bool rows = order <= '4';
  const int n = rows ? 24 : 80;
  std::vector<int> seq;
  // The patterns are forwards, backwards, from both ends inwards and from the middle outwards. For
  // 24 rows the third gives 1, 24, 2, 23 up to 12, 13 and the fourth 12, 13, 11, 14 up to 1, 24.
  // Both n are even, so the pairs visit each line exactly once.
  switch ((order - '1') % 4) {
    case 0: for (int k = 1; k <= n; ++k) seq.push_back(k); break;
    case 1: for (int k = n; k >= 1; --k) seq.push_back(k); break;
    case 2: for (int k = 1; k <= n / 2; ++k) seq.insert(seq.end(), {k, n + 1 - k}); break;
    default: for (int k = n / 2; k >= 1; --k) seq.insert(seq.end(), {k, n + 1 - k}); break;
  }
  std::string out = "\x1b[2J";
  for (int k : seq) out += (rows ? kob::rowAnsiText(s, k, true) : kob::columnAnsiText(s, k, true)) + "\r\n";
  return out;
}

std::string macroFile() {
  kobtest::StartedRig rig;
  rig.ed.con.screen() = samplePicture();
  rig.st().cursorRow = 2;
  rig.st().cursorCol = 8;
  // All input is queued before blockToMacro is called, because it runs directly and not through
  // the main loop: first the moves to the far corner and Enter, then the file name. From row 2,
  // column 8 the moves lead to row 14, column 28, so the text is inside the block and the '#' in
  // column 40 is not.
  rig.feedKeys(times(keys::Right, 20) + times(keys::Down, 12) + std::vector<Key>{keys::Enter});
  rig.plat.feedText("b.mac");
  rig.plat.feed(keys::Enter);
  kob::blockToMacro(rig.ed);
  return kobtest::readFile(rig.dir / "b.mac");
}

// A played multi-line file stamped into an absolute trace: a line end, the Alt-W position record
// and the file's lines, each with CR LF, between traced records.
std::string stampedFile() {
  std::string b = traced('1', 'K', text("before the stamp, typed"));
  b += "\r\n" + kob::absolutePositionCode(5, 10);
  // Only the first of the four lines is placed by a position code; the others depend on the CR LF
  // before them, as lines of art made elsewhere do.
  for (int i = 0; i < 4; ++i) b += B5("印章") + std::string("line ") + char('0' + i) + "\r\n";
  return b + traced('1', 'K', text("and typing after it goes on"));
}

std::string big5Article(int lines, bool colours) {
  const std::string words[] = {B5("今天天氣很好，我們去公園散步。"), B5("這是一篇測試用的文章，有很多字。"),
                               B5("作者：某人　看板：藝術"), ""};
  std::string a;
  for (int i = 0; i < lines; ++i) {
    if (colours && i % 2 == 0) a += "\x1b[1;3" + std::to_string(1 + i % 7) + "m";
    a += words[i % 4];
    if (colours) a += "\x1b[m";
    a += "\r\n";
  }
  return a;
}

std::string big5BlockArt() {
  // Big5 blocks and lines, two-colour characters split by a colour code.
  std::string a;
  for (int i = 0; i < 20; ++i) {
    a += "\x1b[1;33;44m" + B5("▇▇▆▅") + "\x1b[31m" + B5("█").substr(0, 1) + "\x1b[32m" + B5("█").substr(1) +
         B5("─│┼◢◣") + "\x1b[m\r\n";
  }
  return a;
}

// CP437 scene art: shades, half and full blocks, lines, colour codes, CR LF.
std::string cp437Blocks(bool lineEnds) {
  std::string a = "\x1b[0m";
  const std::string row1 = "\x1b[1;34m\xDB\xDB\xDB\xDC\xDC\x1b[0;36;44m\xB0\xB1\xB2\xDF\xDF\x1b[0m   \xDE\xDD";
  const std::string row2 = "\x1b[33m\xC9\xCD\xCD\xCD\xBB \xBA hi \xBA \xC8\xCD\xCD\xBC\x1b[1;35m\xFE\xFA\xF9";
  for (int i = 0; i < 30; ++i) {
    std::string r = (i % 2 ? row2 : row1) + "\x1b[0m";
    // Without lineEnds the text holds no CR or LF at all, so the decision has to be made with no
    // line ends to go by.
    if (lineEnds)
      a += r + "\r\n";
    else
      a += r + std::string(80 - (i % 2 ? 24 : 15), ' ');  // a full row wraps by itself
  }
  return a;
}

struct KindCase {
  // Also the name of the generated test, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // A function and not a string, so the editor sessions behind some cases run inside their own
  // test and not while the table is being built.
  std::function<std::string()> bytes;
  // Handed to decideArtKind as the caller's knowledge; the test does not work it out from the
  // bytes.
  bool snapshot;
  ArtEncoding encoding;
  ArtLayout layout;
  bool certain;
};

class ArtKindTable : public ::testing::TestWithParam<KindCase> {};

TEST_P(ArtKindTable, TakesEachKindOfFileForWhatItIs) {
  const KindCase& c = GetParam();
  const std::string bytes = c.bytes();
  const kob::ArtKind k = kob::decideArtKind(bytes, c.snapshot);
  EXPECT_EQ(k.encoding, c.encoding) << c.name;
  EXPECT_EQ(k.layout, c.layout) << c.name;
  EXPECT_EQ(k.certain, c.certain) << c.name;
  // Fed in small pieces, a pair or a sequence split between them, the decision is the same.
  kob::ArtScanner s;
  // Seven is odd, so the cuts also fall inside two-byte characters; substr shortens the last piece
  // by itself. Only encoding and layout are compared for this second decision.
  for (size_t i = 0; i < bytes.size(); i += 7) s.feed(std::string_view(bytes).substr(i, 7));
  const kob::ArtKind k2 = kob::decideArtKind(s.evidence(), c.snapshot);
  EXPECT_EQ(k2.encoding, k.encoding);
  EXPECT_EQ(k2.layout, k.layout);
}

// From here on the bare name is the encoding, while the helpers above use B5(...) to make Big5
// bytes.
constexpr auto B5 = ArtEncoding::Big5;
constexpr auto CP = ArtEncoding::Cp437;
constexpr auto SCR = ArtLayout::Screen;
constexpr auto CAN = ArtLayout::Canvas;

KindCase exportCase(char order) {
  static const char* names[] = {"export_order1", "export_order2", "export_order3", "export_order4",
                                "export_order5", "export_order6", "export_order7", "export_order8"};
  // The order is captured by value because the lambda runs long after this function has returned.
  return {names[order - '1'], [order] { return screenExport(order); }, false, B5, SCR, true};
}

// Canvas is never expected to be certain, as it is a guess from the bytes. Screen is certain
// except for the trace with a stamped file in it. Two edges are fixed here: an empty file counts
// as a certain Screen, and a file with both kinds of bytes goes to Big5.
INSTANTIATE_TEST_SUITE_P(
    Files, ArtKindTable,
    ::testing::Values(
        KindCase{"absolute_typing", [] { return traced('1', 'K', session()); }, false, B5, SCR, true},
        KindCase{"relative_typing", [] { return traced('0', 'K', session()); }, false, B5, SCR, true},
        KindCase{"absolute_pagedown", [] { return traced('1', 'P', session()); }, false, B5, SCR, true},
        KindCase{"absolute_object", [] { return traced('1', 'O', session()); }, false, B5, SCR, true},
        KindCase{"absolute_every_move", [] { return traced('1', 'M', session()); }, false, B5, SCR, true},
        KindCase{"absolute_grid_lines", [] { return traced('1', 'G', gridSession()); }, false, B5, SCR, true},
        KindCase{"relative_grid_lines", [] { return traced('0', 'G', gridSession()); }, false, B5, SCR, true},
        KindCase{"absolute_with_stamped_file", stampedFile, false, B5, SCR, false},
        exportCase('1'), exportCase('2'), exportCase('3'), exportCase('4'), exportCase('5'), exportCase('6'),
        exportCase('7'), exportCase('8'),
        KindCase{"snapshot", [] { return kob::encodeSnapshot(samplePicture()); }, true, B5, SCR, true},
        KindCase{"macro_file", macroFile, false, B5, SCR, true},
        KindCase{"article_with_colours", [] { return big5Article(60, true); }, false, B5, CAN, false},
        KindCase{"long_article", [] { return big5Article(3000, false); }, false, B5, CAN, false},
        KindCase{"big5_block_art", big5BlockArt, false, B5, CAN, false},
        KindCase{"cp437_blocks", [] { return cp437Blocks(true); }, false, CP, CAN, false},
        KindCase{"cp437_wrapped_rows", [] { return cp437Blocks(false); }, false, CP, CAN, false},
        KindCase{"both_byte_kinds", [] { return big5Article(20, true) + cp437Blocks(true); }, false, B5, CAN, false},
        KindCase{"empty", [] { return std::string(); }, false, B5, SCR, true},
        KindCase{"plain_ascii_lines", [] { return std::string("one\r\ntwo\r\n"); }, false, B5, CAN, false}),
    [](const ::testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

// The name must match as a whole, in any letter case, with a single digit that is not 0. The bytes
// fed are a coloured article, which the table above expects as an uncertain Canvas, so the flag
// alone must turn the result into a certain Screen.
TEST(ArtKind, ABufferNameIsTheEditorsWhateverTheBytes) {
  for (const char* n : {"Logo1.Buf", "logo9.buf", "LOGO5.BUF"}) EXPECT_TRUE(kob::isBufferName(n)) << n;
  for (const char* n : {"Logo0.Buf", "Logo10.Buf", "Logo1.Bux", "xLogo1.Buf", "Logo1.Buf.ans"})
    EXPECT_FALSE(kob::isBufferName(n)) << n;
  kob::ArtScanner s;
  s.feed(big5Article(30, true));
  kob::ArtEvidence ev = s.evidence();
  ev.bufferName = true;
  const kob::ArtKind k = kob::decideArtKind(ev, false);
  EXPECT_EQ(k.layout, ArtLayout::Screen);
  EXPECT_TRUE(k.certain);
}

TEST(ChooseArtKind, OptionsOverrideAndTheNoteNamesTheOtherReading) {
  const kob::ArtKind guessed = kob::decideArtKind(big5Article(10, true));
  const kob::ArtKind plain = kob::decideArtKind(screenExport('1'));
  struct Case {
    const char* name;
    kob::ArtKind kind;
    kob::ArtChoice choice;
    ArtEncoding encoding;
    ArtLayout layout;
    const char* note;  // "" when nothing is said
  };
  // The note appears only for a guessed kind and offers only the options not yet given: with cp437
  // chosen, just --layout=screen is left to name. With both given, or with a kind that was
  // certain, it stays empty, even when an option overrides the layout.
  const Case cases[] = {
      {"guessed", guessed, {}, B5, CAN,
       "kobaltine: took 'a.ans' for big5 art in the canvas layout; --from=cp437 or --layout=screen reads it otherwise"},
      {"encoding given", guessed, {"cp437", ""}, CP, CAN,
       "kobaltine: took 'a.ans' for cp437 art in the canvas layout; --layout=screen reads it otherwise"},
      {"layout given", guessed, {"", "screen"}, B5, SCR,
       "kobaltine: took 'a.ans' for big5 art in the screen layout; --from=cp437 reads it otherwise"},
      {"both given", guessed, {"big5", "screen"}, B5, SCR, ""},
      {"the editor's file", plain, {}, B5, SCR, ""},
      {"the editor's file read as canvas", plain, {"", "canvas"}, B5, CAN, ""},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a note from the case before cannot pass for this one's.
    std::string note;
    const kob::ArtKind k = kob::chooseArtKind(c.kind, c.choice, "a.ans", note);
    EXPECT_EQ(k.encoding, c.encoding) << c.name;
    EXPECT_EQ(k.layout, c.layout) << c.name;
    EXPECT_EQ(note, c.note) << c.name;
  }
}

}  // namespace
