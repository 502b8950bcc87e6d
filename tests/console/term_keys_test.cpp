// The key decoder: what terminals send, turned into DOS keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/big5.h"
#include "console/term_keys.h"

using kob::Key;
using kob::KeyDecoder;
namespace keys = kob::keys;

namespace {

// Feeds the bytes at time 0 and collects the keys, first without and then with the timeout.
std::vector<Key> decodeAll(KeyDecoder& d, const std::string& bytes) {
  std::vector<Key> out;
  d.feed(bytes, 0);
  Key k;
  while (d.next(k, 0)) out.push_back(k);
  while (d.next(k, 1000)) out.push_back(k);
  return out;
}

std::vector<Key> decodeAll(const std::string& bytes) {
  KeyDecoder d;
  return decodeAll(d, bytes);
}

std::string show(const std::vector<Key>& ks) {
  std::string s;
  for (const Key& k : ks) {
    s += k.extended() ? "ext " + std::to_string(k.scan()) : "byte " + std::to_string(k.b0);
    s += "; ";
  }
  return s;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Key> want;
};

}  // namespace

TEST(TermKeys, SequencesOfTheCommonTerminals) {
  const std::vector<Case> cases = {
      // arrows: xterm/VTE normal and application mode, modifier forms
      {"xterm Up", "\x1b[A", {keys::Up}},
      {"xterm Down", "\x1b[B", {keys::Down}},
      {"xterm Right", "\x1b[C", {keys::Right}},
      {"xterm Left", "\x1b[D", {keys::Left}},
      {"application Up", "\x1bOA", {keys::Up}},
      {"application Left", "\x1bOD", {keys::Left}},
      {"xterm Alt-Up", "\x1b[1;3A", {keys::AltUp}},
      {"xterm Alt-Down", "\x1b[1;3B", {keys::AltDown}},
      {"xterm Alt-Right", "\x1b[1;3C", {keys::AltRight}},
      {"xterm Alt-Left", "\x1b[1;3D", {keys::AltLeft}},
      {"xterm Alt-Shift-Up", "\x1b[1;4A", {keys::AltUp}},
      {"xterm Ctrl-Up is Up", "\x1b[1;5A", {keys::Up}},
      {"Esc prefix Alt-Up (rxvt)", "\x1b\x1b[A", {keys::AltUp}},
      {"Esc prefix Alt-Left application", "\x1b\x1bOD", {keys::AltLeft}},
      {"rxvt Shift-Right", "\x1b[c", {keys::Right}},
      {"rxvt Ctrl-Left", "\x1bOd", {keys::Left}},
      // editing keys: VT220 / xterm / rxvt / Linux console
      {"Ins", "\x1b[2~", {keys::Ins}},
      {"Del", "\x1b[3~", {keys::Del}},
      {"PgUp", "\x1b[5~", {keys::PgUp}},
      {"PgDn", "\x1b[6~", {keys::PgDn}},
      {"Home VT220/Linux", "\x1b[1~", {keys::Home}},
      {"End VT220/Linux", "\x1b[4~", {keys::End}},
      {"Home rxvt", "\x1b[7~", {keys::Home}},
      {"End rxvt", "\x1b[8~", {keys::End}},
      {"Home xterm", "\x1b[H", {keys::Home}},
      {"End xterm", "\x1b[F", {keys::End}},
      {"Home application", "\x1bOH", {keys::Home}},
      {"End application", "\x1bOF", {keys::End}},
      {"Shift-Ins rxvt", "\x1b[2$", {keys::Ins}},
      {"Ctrl-Del xterm", "\x1b[3;5~", {keys::Del}},
      // function keys
      {"F1 xterm", "\x1bOP", {keys::F(1)}},
      {"F4 xterm", "\x1bOS", {keys::F(4)}},
      {"F1 VT220/rxvt", "\x1b[11~", {keys::F(1)}},
      {"F4 VT220/rxvt", "\x1b[14~", {keys::F(4)}},
      {"F5", "\x1b[15~", {keys::F(5)}},
      {"F6", "\x1b[17~", {keys::F(6)}},
      {"F10", "\x1b[21~", {keys::F(10)}},
      {"F1 Linux console", "\x1b[[A", {keys::F(1)}},
      {"F5 Linux console", "\x1b[[E", {keys::F(5)}},
      {"Alt-F1 xterm", "\x1b[1;3P", {keys::AltFn(1)}},
      {"Alt-F4 xterm", "\x1b[1;3S", {keys::AltFn(4)}},
      {"Alt-F5 xterm", "\x1b[15;3~", {keys::AltFn(5)}},
      {"Alt-F10 xterm", "\x1b[21;3~", {keys::AltFn(10)}},
      {"Alt-F1 old xterm", "\x1bO3P", {keys::AltFn(1)}},
      {"Alt-F2 Esc prefix", "\x1b\x1bOQ", {keys::AltFn(2)}},
      {"Alt-F7 Esc prefix", "\x1b\x1b[18~", {keys::AltFn(7)}},
      {"Alt-F1 Esc prefix Linux console", "\x1b\x1b[[A", {keys::AltFn(1)}},
      // the second way to the macro sets: Shift-F and Ctrl-F
      {"Shift-F1 xterm", "\x1b[1;2P", {keys::AltFn(1)}},
      {"Ctrl-F3 xterm", "\x1b[1;5R", {keys::AltFn(3)}},
      {"Shift-F6 xterm", "\x1b[17;2~", {keys::AltFn(6)}},
      {"Ctrl-F10 xterm", "\x1b[21;5~", {keys::AltFn(10)}},
      {"Shift-F1 Linux console/rxvt", "\x1b[23~", {keys::AltFn(1)}},
      {"Shift-F2 Linux console/rxvt", "\x1b[24~", {keys::AltFn(2)}},
      {"Shift-F3 Linux console/rxvt", "\x1b[25~", {keys::AltFn(3)}},
      {"Shift-F5 Linux console/rxvt", "\x1b[28~", {keys::AltFn(5)}},
      {"Shift-F10 Linux console/rxvt", "\x1b[34~", {keys::AltFn(10)}},
      {"number 16 between the function keys is no key", "\x1b[16~", {}},
      {"number 30 between the shifted ones is no key", "\x1b[30~", {}},
      {"Ctrl-F1 rxvt", "\x1b[11^", {keys::AltFn(1)}},
      {"Ctrl-Shift-F9 rxvt", "\x1b[20@", {keys::AltFn(9)}},
      // Alt with letters and digits, as Esc prefix and as the kitty / modifyOtherKeys forms
      {"Alt-h", "\x1bh", {keys::AltH}},
      {"Alt-H (shifted) is the same key", "\x1bH", {keys::AltH}},
      {"Alt-x", "\x1bx", {keys::AltX}},
      {"Alt-q", "\x1bq", {keys::AltQ}},
      {"Alt-z", "\x1bz", {keys::AltZ}},
      {"Alt-1", "\x1b" "1", {keys::AltDigit(1)}},
      {"Alt-9", "\x1b" "9", {keys::AltDigit(9)}},
      {"Alt-0", "\x1b" "0", {keys::AltDigit(10)}},
      {"Alt-g kitty CSI u", "\x1b[103;3u", {keys::AltG}},
      {"Alt-5 modifyOtherKeys", "\x1b[27;3;53~", {keys::AltDigit(5)}},
      {"Esc kitty CSI u", "\x1b[27u", {keys::Esc}},
      // plain keys
      {"Backspace DEL", "\x7f", {keys::Backspace}},
      {"Backspace BS", "\x08", {keys::Backspace}},
      {"Enter CR", "\r", {keys::Enter}},
      {"a lone LF is Ctrl-J, no Enter", "\n", {Key::byte(10)}},
      {"pasted CR LF line end is one Enter", "a\r\nb", {Key::byte('a'), keys::Enter, Key::byte('b')}},
      {"CR, CR LF, CR are three Enters", "\r\r\n\r", {keys::Enter, keys::Enter, keys::Enter}},
      {"LF CR is Ctrl-J and Enter", "\n\r", {Key::byte(10), keys::Enter}},
      // cursor position reports: only row 1 with a column a modifier could give is F3
      {"report of another row is no key", "\x1b[5;2Rq", {Key::byte('q')}},
      {"report of row 1, column 40, is no key", "\x1b[1;40R", {}},
      {"report of row 12, column 3, is no key", "\x1b[12;3R", {}},
      {"Shift-F3 as a row-1 report form", "\x1b[1;2R", {keys::AltFn(3)}},
      {"Ctrl-Alt-F3", "\x1b[1;7R", {keys::AltFn(3)}},
      {"Tab", "\t", {keys::Tab}},
      {"Shift-Tab", "\x1b[Z", {Key::ext(15)}},
      {"Ctrl-C is a byte", "\x03", {Key::byte(3)}},
      {"Ctrl-Z is a byte", "\x1a", {Key::byte(26)}},
      {"text", "aZ ~", {Key::byte('a'), Key::byte('Z'), Key::byte(' '), Key::byte('~')}},
      {"two keys back to back", "\x1b[A\x1bOPx", {keys::Up, keys::F(1), Key::byte('x')}},
      // what is no key
      {"focus and mouse reports drop out", "\x1b[?1;2c\x1b[<0;3;4Mq", {Key::byte('q')}},
      {"bracketed paste marks drop out", "\x1b[200~a\x1b[201~", {Key::byte('a')}},
      {"unknown final drops out", "\x1b[5zq", {Key::byte('q')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(decodeAll(c.bytes)), show(c.want)) << c.name;
  }
}

TEST(TermKeys, LoneEscWaitsForItsTimeout) {
  KeyDecoder d;
  Key k;
  d.feed("\x1b", 100);
  EXPECT_FALSE(d.next(k, 100));
  EXPECT_EQ(d.msUntilSettled(100), KeyDecoder::kEscTimeoutMs);
  EXPECT_LE(KeyDecoder::kEscTimeoutMs, 50);
  EXPECT_FALSE(d.next(k, 100 + KeyDecoder::kEscTimeoutMs - 1));
  ASSERT_TRUE(d.next(k, 100 + KeyDecoder::kEscTimeoutMs));
  EXPECT_EQ(k, keys::Esc);
  EXPECT_EQ(d.msUntilSettled(200), -1);

  // Esc then a letter after the timeout: Esc, then the letter (no Alt).
  d.feed("\x1b", 1000);
  ASSERT_TRUE(d.next(k, 1100));
  EXPECT_EQ(k, keys::Esc);
  d.feed("h", 1100);
  ASSERT_TRUE(d.next(k, 1100));
  EXPECT_EQ(k, Key::byte('h'));

  // Two Escs pressed alone are two Esc keys; an unfinished CSI that times out is Esc and '['.
  EXPECT_EQ(show(decodeAll(d, "\x1b\x1b")), show({keys::Esc, keys::Esc}));
  EXPECT_EQ(show(decodeAll(d, "\x1b[")), show({keys::Esc, Key::byte('[')}));
}

TEST(TermKeys, SequencesSplitAcrossReads) {
  // A pasted CR LF line end split between two reads is one Enter too; the lone LF after it is
  // Ctrl-J.
  const std::string whole = "\x1b[1;3A\x1b[15;3~\x1bOP\x1bh" "\xE4\xB8\xAD" "\x1b[[B" "x\r\n\n";
  const std::vector<Key> want = {keys::AltUp, keys::AltFn(5), keys::F(1), keys::AltH,
                                 Key::byte(0xA4), Key::byte(0xA4), keys::F(2), Key::byte('x'),
                                 keys::Enter, Key::byte(10)};
  // Every split point, each part arriving well inside the timeout.
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    KeyDecoder d;
    std::vector<Key> got;
    Key k;
    d.feed(whole.substr(0, cut), 0);
    while (d.next(k, 10)) got.push_back(k);
    d.feed(whole.substr(cut), 20);
    while (d.next(k, 20)) got.push_back(k);
    while (d.next(k, 1000)) got.push_back(k);
    EXPECT_EQ(show(got), show(want)) << "cut at " << cut;
  }
}

TEST(TermKeys, PastedLineEndsSplitAcrossReadsAreOneEnterEach) {
  // Three short pasted lines; a read may end anywhere, the CR LF included.
  const std::string whole = std::string("\0", 1) + "a\r\nbc\r\n\r\nd";
  const std::vector<Key> want = {Key::byte('a'), keys::Enter, Key::byte('b'), Key::byte('c'),
                                 keys::Enter, keys::Enter, Key::byte('d')};
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    KeyDecoder d;
    std::vector<Key> got;
    Key k;
    d.feed(whole.substr(0, cut), 0);
    while (d.next(k, 5)) got.push_back(k);
    d.feed(whole.substr(cut), 10);
    while (d.next(k, 10)) got.push_back(k);
    while (d.next(k, 1000)) got.push_back(k);
    EXPECT_EQ(show(got), show(want)) << "cut at " << cut;
  }
  // An LF typed on its own long after a CR is Ctrl-J; so is one after other input.
  KeyDecoder d;
  Key k;
  d.feed("\r", 0);
  ASSERT_TRUE(d.next(k, 0));
  d.feed("\n", 500);
  ASSERT_TRUE(d.next(k, 500));
  EXPECT_EQ(k, Key::byte(10));
  d.feed("\r", 600);
  ASSERT_TRUE(d.next(k, 600));
  d.feed("x", 601);
  d.feed("\n", 602);
  EXPECT_EQ(show(decodeAll(d, "")), show({Key::byte('x'), Key::byte(10)}));
}

TEST(TermKeys, Utf8TextBecomesBig5Bytes) {
  // 中 is A4 A4 in Big5; ○ is A1 B3; ─ is A2 77; a full-width Ａ is A2 CF.
  EXPECT_EQ(show(decodeAll("\xE4\xB8\xAD")), show({Key::byte(0xA4), Key::byte(0xA4)}));
  EXPECT_EQ(show(decodeAll("a\xE2\x97\x8B" "b")),
            show({Key::byte('a'), Key::byte(0xA1), Key::byte(0xB3), Key::byte('b')}));
  EXPECT_EQ(show(decodeAll("\xE2\x94\x80")), show({Key::byte(0xA2), Key::byte(0x77)}));
  EXPECT_EQ(show(decodeAll("\xEF\xBC\xA1")), show({Key::byte(0xA2), Key::byte(0xCF)}));

  // A character without a Big5 code types nothing and is counted for the cue.
  KeyDecoder d;
  EXPECT_EQ(show(decodeAll(d, "x\xF0\x9F\x98\x80y")), show({Key::byte('x'), Key::byte('y')}));
  EXPECT_EQ(d.takeUnmapped(), 1);
  EXPECT_EQ(d.takeUnmapped(), 0);
  // Latin-1 letters are text, never Alt keys, even where a terminal would send Alt so.
  EXPECT_EQ(show(decodeAll(d, "caf\xC3\xA9 \xC3\x98")), show({Key::byte('c'), Key::byte('a'), Key::byte('f'), Key::byte(' ')}));
  EXPECT_EQ(d.takeUnmapped(), 2);
  // Broken UTF-8 types nothing either.
  EXPECT_EQ(show(decodeAll(d, "\xC3q\xFF")), show({Key::byte('q')}));
  EXPECT_EQ(d.takeUnmapped(), 2);
  // An unfinished character waits for its rest, and is dropped once it times out.
  d.feed("\xE4\xB8", 0);
  Key k;
  EXPECT_FALSE(d.next(k, 0));
  EXPECT_FALSE(d.next(k, 1000));
  EXPECT_EQ(d.takeUnmapped(), 1);
  EXPECT_TRUE(d.idle());
}

TEST(TermKeys, WidthProbeAnswerIsTakenOutOfTheInput) {
  struct Probe {
    const char* name;
    std::string in;
    bool found;
    int col;
    std::string rest;
  };
  const std::vector<Probe> cases = {
      {"narrow answer alone", "\x1b[1;2R", true, 2, ""},
      {"wide answer between typing", "a\x1b[1;3Rb", true, 3, "ab"},
      {"many-digit column", "\x1b[1;117R", true, 117, ""},
      {"an arrow before it stays", "\x1b[A\x1b[1;2R", true, 2, "\x1b[A"},
      {"another row is no answer", "\x1b[5;2R", false, 0, "\x1b[5;2R"},
      {"Shift-F2 is no answer", "\x1b[1;2Q", false, 0, "\x1b[1;2Q"},
      {"no column", "\x1b[1;R", false, 0, "\x1b[1;R"},
      {"cut short", "\x1b[1;2", false, 0, "\x1b[1;2"},
  };
  for (const Probe& p : cases) {
    std::string bytes = p.in;
    int col = 0;
    EXPECT_EQ(kob::takeRowOneCursorReport(bytes, col), p.found) << p.name;
    EXPECT_EQ(col, p.col) << p.name;
    EXPECT_EQ(bytes, p.rest) << p.name;
  }
}
