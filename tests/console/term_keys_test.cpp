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
  // The drain at time 0 gives what is complete by itself; the one at 1000 is far past the Esc
  // timeout, so a lone Esc or a sequence cut short settles too. Both go into one list, so a case
  // cannot tell which keys needed the timeout; the tests that care about time call feed() and
  // next() themselves.
  d.feed(bytes, 0);
  Key k;
  while (d.next(k, 0)) out.push_back(k);
  while (d.next(k, 1000)) out.push_back(k);
  return out;
}

std::vector<Key> decodeAll(const std::string& bytes) {
  // A fresh decoder for each call keeps cases apart: a CR at the end of one case cannot swallow an
  // LF at the start of the next. Tests that go on to ask for the unmapped count pass in their own
  // decoder instead.
  KeyDecoder d;
  return decodeAll(d, bytes);
}

// The tables compare these texts rather than the keys, so a failure prints readable lists, such as
// "byte 97; " for the letter a. Keys that print alike count as equal here, so a field that is to
// matter in the comparison has to be printed.
std::string show(const std::vector<Key>& ks) {
  std::string s;
  for (const Key& k : ks) {
    // Mouse keys and paste markers are picked out before the split into extended and byte keys, so
    // that they never print as an ordinary key code.
    if (k.isMouse()) {
      s += "mouse " + std::to_string(k.b0) + "/" + std::to_string(k.b1) + " mods " + std::to_string(k.mods) +
           " at " + std::to_string(k.row) + "," + std::to_string(k.col);
    } else if (k.isPasteMarker()) {
      s += k == keys::PasteBegin ? "paste begins" : "paste ends";
    } else {
      s += k.extended() ? "ext " + std::to_string(k.scan()) : "byte " + std::to_string(k.b0);
    }
    s += "; ";
  }
  return s;
}

struct Case {
  const char* name;
  // Bytes holding a NUL need the constructor with a length, since a plain literal ends at its
  // first zero. A hex escape also takes every hex digit that follows it, which is why Esc and the
  // digit 1 are written as two literals side by side.
  std::string bytes;
  // The keys in the order they must come out; an empty list means the bytes are taken in and give
  // no key.
  std::vector<Key> want;
};

}  // namespace

TEST(TermKeys, SequencesOfTheCommonTerminals) {
  // The modifier number in a sequence is 1 plus Shift 1, Alt 2 and Ctrl 4. Arrows heed only Alt: 4
  // is 1 + 1 + 2, Alt with Shift, and gives AltUp, while 5 is Ctrl alone and gives plain Up. On a
  // function key Shift, Alt and Ctrl each lead to AltFn. The number forms have gaps: 15 is F5 and
  // 17 is F6, with 16 no key.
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
      {"a device report drops out", "\x1b[?1;2cq", {Key::byte('q')}},
      {"unknown final drops out", "\x1b[5zq", {Key::byte('q')}},
  };
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT, so one wrong sequence does not hide the results of those after
    // it.
    EXPECT_EQ(show(decodeAll(c.bytes)), show(c.want)) << c.name;
  }
}

// The rarer forms each terminal may send, and what the decoder makes of near misses: the
// modifier rules of every final byte, the number forms' fixed modifiers, the character-code
// forms, the Esc prefix before every kind of byte, sequences cut off, too long or broken.
TEST(TermKeys, EveryFormAndItsModifiers) {
  // The final byte R is both F3 and the cursor position report, and the numbers decide. In the CSI
  // form, row 1 with columns 2 to 8 reads as a modified F3, so 1;8 gives AltFn(3), while 1;9 and
  // 1;1 are reports and give no key. The SS3 form is never a report: for 5;2 the last number, 2,
  // is Shift, and the key is AltFn(3). On an arrow, by contrast, the number 9 counts as Alt.
  const std::vector<Case> cases = {
      // SS3: the old xterm modifier stands in its last number; keypad, Enter
      {"SS3 Alt-Up old xterm", "\x1bO3A", {keys::AltUp}},
      {"SS3 Ctrl-Up is Up", "\x1bO5A", {keys::Up}},
      {"SS3 Alt-Left from the last number", "\x1bO1;3D", {keys::AltLeft}},
      {"SS3 Shift-F1", "\x1bO2P", {keys::AltFn(1)}},
      {"SS3 F3", "\x1bOR", {keys::F(3)}},
      {"SS3 R is never a report", "\x1bO5;2R", {keys::AltFn(3)}},
      {"SS3 Enter", "\x1bOM", {keys::Enter}},
      {"SS3 Alt-Enter is Enter", "\x1bO3M", {keys::Enter}},
      {"keypad *", "\x1bOj", {Key::byte('*')}},
      {"keypad /", "\x1bOo", {Key::byte('/')}},
      {"keypad 0", "\x1bOp", {Key::byte('0')}},
      {"keypad 9", "\x1bOy", {Key::byte('9')}},
      {"SS3 Home with modifier", "\x1bO2H", {keys::Home}},
      {"rxvt Ctrl-Up", "\x1bOa", {keys::Up}},
      {"rxvt Ctrl-Up ignores a number", "\x1bO3a", {keys::Up}},
      {"rxvt Alt-Ctrl-Up by Esc prefix", "\x1b\x1bOa", {keys::AltUp}},
      {"SS3 has no number forms", "\x1bO2~q", {Key::byte('q')}},
      {"SS3 Z is no key", "\x1bOZq", {Key::byte('q')}},
      {"keypad 5, numbers ignored", "\x1bO97uq", {Key::byte('5'), Key::byte('q')}},
      // CSI final-byte forms and their modifier numbers
      {"CSI F1 without numbers", "\x1b[P", {keys::F(1)}},
      {"CSI F2", "\x1b[Q", {keys::F(2)}},
      {"CSI F4", "\x1b[S", {keys::F(4)}},
      {"CSI Shift-F2", "\x1b[1;2Q", {keys::AltFn(2)}},
      {"CSI Alt-F4 by Esc prefix", "\x1b\x1b[S", {keys::AltFn(4)}},
      {"CSI F3 without numbers", "\x1b[R", {keys::F(3)}},
      {"CSI F3 with one number", "\x1b[5R", {keys::F(3)}},
      {"report of row 1, column 8, is Ctrl-Alt-Shift-F3", "\x1b[1;8R", {keys::AltFn(3)}},
      {"report of row 1, column 9, is no key", "\x1b[1;9Rq", {Key::byte('q')}},
      {"report of row 1, column 1, is no key", "\x1b[1;1R", {}},
      {"Shift-Up is Up", "\x1b[1;2A", {keys::Up}},
      {"Meta-Up is Alt-Up", "\x1b[1;9A", {keys::AltUp}},
      {"Alt-Down, empty first number", "\x1b[;3B", {keys::AltDown}},
      {"Alt-Right, further numbers ignored", "\x1b[1;3;5C", {keys::AltRight}},
      {"Esc prefix with Alt number", "\x1b\x1b[1;3D", {keys::AltLeft}},
      {"Home ignores modifiers", "\x1b[1;3H", {keys::Home}},
      {"End ignores modifiers", "\x1b[1;5F", {keys::End}},
      {"rxvt Shift-Up ignores the number", "\x1b[1;3a", {keys::Up}},
      {"rxvt Alt-Shift-Down by Esc prefix", "\x1b\x1b[b", {keys::AltDown}},
      {"an intermediate byte is passed over", "\x1b[ A", {keys::Up}},
      {"CSI M and three bytes are an X10 mouse report, no key", "\x1b[M !!q", {Key::byte('q')}},
      {"CSI E is no key", "\x1b[1;3Eq", {Key::byte('q')}},
      // CSI number forms: ~ with the modifier number, $ ^ @ with their fixed ones
      {"number form without a number is Home", "\x1b[~", {keys::Home}},
      {"number 0 is Home", "\x1b[0~", {keys::Home}},
      {"empty number with modifier is Home", "\x1b[;5~", {keys::Home}},
      {"Alt-Ins is Ins", "\x1b[2;3~", {keys::Ins}},
      {"Alt-PgDn by Esc prefix is PgDn", "\x1b\x1b[6~", {keys::PgDn}},
      {"F1 plain number", "\x1b[11;1~", {keys::F(1)}},
      {"Shift-F1 VT220 with modifier", "\x1b[23;5~", {keys::AltFn(1)}},
      {"Shift-F6 rxvt", "\x1b[29~", {keys::AltFn(6)}},
      {"Shift-F8 rxvt", "\x1b[32~", {keys::AltFn(8)}},
      {"Shift-F9 rxvt", "\x1b[33~", {keys::AltFn(9)}},
      {"rxvt Shift-F1", "\x1b[11$", {keys::AltFn(1)}},
      {"rxvt Shift-Del", "\x1b[3$", {keys::Del}},
      {"rxvt Ctrl-PgUp", "\x1b[5^", {keys::PgUp}},
      {"rxvt Ctrl-Shift-End", "\x1b[8@", {keys::End}},
      {"rxvt Shift with another number is no key", "\x1b[16$q", {Key::byte('q')}},
      {"number 35 is no key", "\x1b[35~", {}},
      {"a huge number is no key", "\x1b[99999999~", {}},
      // the character-code forms: kitty CSI u and xterm modifyOtherKeys CSI 27;mod;code ~
      {"kitty Enter", "\x1b[13u", {keys::Enter}},
      {"kitty Tab", "\x1b[9u", {keys::Tab}},
      {"kitty Backspace", "\x1b[127u", {keys::Backspace}},
      {"kitty Ctrl-H Backspace", "\x1b[8u", {keys::Backspace}},
      {"kitty a", "\x1b[97u", {Key::byte('a')}},
      {"kitty Shift-A", "\x1b[65;2u", {Key::byte('A')}},
      {"kitty Ctrl-a", "\x1b[97;5u", {Key::byte(1)}},
      {"kitty Ctrl-Shift-A", "\x1b[65;6u", {Key::byte(1)}},
      {"kitty Ctrl-1 is 1", "\x1b[49;5u", {Key::byte('1')}},
      {"kitty Alt-Ctrl-a is Alt-a", "\x1b[97;7u", {keys::AltA}},
      {"kitty Alt-minus", "\x1b[45;3u", {Key::ext(130)}},
      {"kitty Alt-equals", "\x1b[61;3u", {Key::ext(131)}},
      {"kitty Alt-0", "\x1b[48;3u", {keys::AltDigit(10)}},
      {"kitty Alt-! is !", "\x1b[33;3u", {Key::byte('!')}},
      {"kitty Alt-a by Esc prefix", "\x1b\x1b[97u", {keys::AltA}},
      {"kitty Alt-a, sub-parameter passed over", "\x1b[97:65;3u", {keys::AltA}},
      {"kitty Alt-Esc is Esc", "\x1b[27;3u", {keys::Esc}},
      {"kitty Chinese character", "\x1b[20013u", {Key::byte(0xA4), Key::byte(0xA4)}},
      {"kitty control code is no key", "\x1b[1u", {}},
      {"kitty without a number is no key", "\x1b[u", {}},
      {"kitty code 128 is the byte CP950 gives it", "\x1b[128u", {Key::byte(0x80)}},
      {"modifyOtherKeys Ctrl-a", "\x1b[27;5;97~", {Key::byte(1)}},
      {"modifyOtherKeys Enter", "\x1b[27;1;13~", {keys::Enter}},
      {"modifyOtherKeys Shift-A", "\x1b[27;2;65~", {Key::byte('A')}},
      {"modifyOtherKeys Alt-x by Esc prefix", "\x1b\x1b[27;1;120~", {keys::AltX}},
      {"number 27 without a code is no key", "\x1b[27;5~", {}},
      {"modifyOtherKeys only with ~", "\x1b[27;3;53$q", {Key::byte('q')}},
      // Linux console
      {"Linux console F3", "\x1b[[C", {keys::F(3)}},
      {"Linux console F4", "\x1b[[D", {keys::F(4)}},
      {"Linux console F is no key", "\x1b[[Fq", {Key::byte('q')}},
      {"Linux console takes any byte after [[", "\x1b[[\x01q", {Key::byte('q')}},
      // the Esc prefix before every kind of byte
      {"Alt-minus", "\x1b-", {Key::ext(130)}},
      {"Alt-equals", "\x1b=", {Key::ext(131)}},
      {"Alt-Q shifted", "\x1bQ", {keys::AltQ}},
      {"Esc and !", "\x1b!", {keys::Esc, Key::byte('!')}},
      {"Esc and space", "\x1b ", {keys::Esc, Key::byte(' ')}},
      {"Esc and ~", "\x1b~", {keys::Esc, Key::byte('~')}},
      {"Alt-Backspace is Backspace", "\x1b\x7f", {keys::Backspace}},
      {"Alt-Ctrl-H is Backspace", "\x1b\x08", {keys::Backspace}},
      {"Alt-Enter is Enter", "\x1b\r", {keys::Enter}},
      {"Alt-Tab is Tab", "\x1b\t", {keys::Tab}},
      {"Alt-Ctrl-J is Ctrl-J", "\x1b\n", {Key::byte(10)}},
      {"Esc and Ctrl-A", "\x1b\x01", {keys::Esc, Key::byte(1)}},
      {"Esc and Ctrl-Space", std::string("\x1b\0q", 3), {keys::Esc, Key::byte('q')}},
      {"Esc and a Chinese character", "\x1b\xE4\xB8\xAD", {keys::Esc, Key::byte(0xA4), Key::byte(0xA4)}},
      {"Esc and Alt-x", "\x1b\x1bx", {keys::Esc, keys::AltX}},
      {"three Escs", "\x1b\x1b\x1b", {keys::Esc, keys::Esc, keys::Esc}},
      {"Esc prefix without a sequence", "\x1b\x1b[", {keys::Esc, keys::Esc, Key::byte('[')}},
      {"SS3 cut off", "\x1b\x1bO", {keys::Esc, keys::Esc, Key::byte('O')}},
      // cut off, too long, broken
      {"CSI cut off is Esc and text", "\x1b[1;3", {keys::Esc, Key::byte('['), Key::byte('1'), Key::byte(';'), Key::byte('3')}},
      {"Linux console cut off", "\x1b[[", {keys::Esc, Key::byte('['), Key::byte('[')}},
      {"too long: the first 26 bytes drop out",
       "\x1b[" + std::string(30, '1') + "A",
       {Key::byte('1'), Key::byte('1'), Key::byte('1'), Key::byte('1'), Key::byte('1'), Key::byte('1'), Key::byte('A')}},
      {"a control byte ends a sequence as no key", "\x1b[1\x01" "A", {Key::byte(1), Key::byte('A')}},
      {"an Esc ends a sequence as no key", "\x1b[1\x1b[A", {keys::Up}},
      {"a UTF-8 byte ends a sequence as no key", "\x1b[1\xE4\xB8\xAD", {Key::byte(0xA4), Key::byte(0xA4)}},
      {"DEL ends a sequence as no key", "\x1b[1\x7f", {keys::Backspace}},
      {"private replies drop out", "\x1b[>1;2;3cq", {Key::byte('q')}},
      {"private u is no key", "\x1b[?97uq", {Key::byte('q')}},
      {"NUL types nothing", std::string("\0q", 2), {Key::byte('q')}},
  };
  // In the too-long case 33 bytes go in: Esc, the bracket, thirty digits and A. The first 26,
  // which are Esc, the bracket and 24 digits, drop out, so six digits and the A come through as
  // text. In the character-code forms Ctrl changes letters only: code 97 with Ctrl gives byte 1,
  // but 49 with Ctrl stays the digit 1.
  for (const Case& c : cases) {
    EXPECT_EQ(show(decodeAll(c.bytes)), show(c.want)) << c.name;
  }
  // A character code without a Big5 code types nothing and is counted, as typed text is.
  KeyDecoder d;
  // Code 128512 lies beyond the 16-bit range and has no Big5 form. The x after it must still
  // arrive, so only the sequence itself is lost.
  EXPECT_EQ(show(decodeAll(d, "\x1b[128512ux")), show({Key::byte('x')}));
  EXPECT_EQ(d.takeUnmapped(), 1);
}

// An Esc byte may be the key itself or the start of a sequence, and only time can tell them apart.
// The test walks a decoder through the wait, its exact end, and what follows once the Esc has been
// handed out.
TEST(TermKeys, LoneEscWaitsForItsTimeout) {
  KeyDecoder d;
  Key k;
  d.feed("\x1b", 100);
  EXPECT_FALSE(d.next(k, 100));
  // Nothing has elapsed at the moment of the feed, so the whole timeout is still to run. A caller
  // can sleep this long before it asks again.
  EXPECT_EQ(d.msUntilSettled(100), KeyDecoder::kEscTimeoutMs);
  // An upper bound on the delay a user meets after pressing Esc; a longer timeout fails here even
  // if the decoding still works.
  EXPECT_LE(KeyDecoder::kEscTimeoutMs, 50);
  // The limit is inclusive: one millisecond before it there is no key, and exactly at it the Esc
  // comes out.
  EXPECT_FALSE(d.next(k, 100 + KeyDecoder::kEscTimeoutMs - 1));
  ASSERT_TRUE(d.next(k, 100 + KeyDecoder::kEscTimeoutMs));
  EXPECT_EQ(k, keys::Esc);
  // -1 says that nothing is waiting on time, as opposed to 0 or more milliseconds still to wait.
  EXPECT_EQ(d.msUntilSettled(200), -1);

  // Esc then a letter after the timeout: Esc, then the letter (no Alt).
  d.feed("\x1b", 1000);
  // 100 ms have passed since the feed, twice the longest timeout allowed above, so the Esc is
  // given out before the h arrives. The same two bytes fed together would be AltH.
  ASSERT_TRUE(d.next(k, 1100));
  EXPECT_EQ(k, keys::Esc);
  d.feed("h", 1100);
  ASSERT_TRUE(d.next(k, 1100));
  EXPECT_EQ(k, Key::byte('h'));

  // Two Escs pressed alone are two Esc keys; an unfinished CSI that times out is Esc and '['.
  EXPECT_EQ(show(decodeAll(d, "\x1b\x1b")), show({keys::Esc, keys::Esc}));
  // An unfinished sequence is not lost when its time runs out: its bytes become the keys a user
  // could have typed one by one.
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
    // Each cut needs its own decoder, or bytes and state left from the cut before would mix with
    // this one.
    KeyDecoder d;
    std::vector<Key> got;
    Key k;
    // At cut 1 the decoder holds a lone Esc, and the drain at 10 must give nothing. A timeout of
    // 10 ms or less would hand that Esc out here and break the arrow in two.
    d.feed(whole.substr(0, cut), 0);
    while (d.next(k, 10)) got.push_back(k);
    // At cut 27 the first part ends in CR. Its Enter has already been handed out when the LF
    // arrives 20 ms later, so the decoder has to remember the CR and drop that LF; the second LF
    // then counts as Ctrl-J.
    d.feed(whole.substr(cut), 20);
    while (d.next(k, 20)) got.push_back(k);
    while (d.next(k, 1000)) got.push_back(k);
    EXPECT_EQ(show(got), show(want)) << "cut at " << cut;
  }
}

TEST(TermKeys, PastedLineEndsSplitAcrossReadsAreOneEnterEach) {
  // Three short pasted lines; a read may end anywhere, the CR LF included.
  const std::string whole = std::string("\0", 1) + "a\r\nbc\r\n\r\nd";
  // The leading NUL gives no key, and the six line-end bytes give three Enters. The empty line in
  // the middle matters: its CR follows an LF that was just dropped and must still count.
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
  // The LF follows the CR by half a second and stays a key of its own, whereas the loops above,
  // with gaps of 10 and 20 ms, expect the pair to be one Enter. Time therefore decides as well as
  // order.
  d.feed("\n", 500);
  ASSERT_TRUE(d.next(k, 500));
  EXPECT_EQ(k, Key::byte(10));
  d.feed("\r", 600);
  ASSERT_TRUE(d.next(k, 600));
  // Here the LF comes only 2 ms after the CR, but the x between them ends the pairing, so it stays
  // Ctrl-J.
  d.feed("x", 601);
  d.feed("\n", 602);
  // The empty input adds nothing; the call serves to drain the x and the LF fed just before.
  EXPECT_EQ(show(decodeAll(d, "")), show({Key::byte('x'), Key::byte(10)}));
}

// Mouse reports in the SGR form become mouse keys; the X10 form and what the editor has no use
// for drop out whole; the paste markers are keys of their own. Split anywhere, the same keys.
TEST(TermKeys, MouseReportsAndPasteMarkers) {
  using kob::MouseAction;
  // Takes the row first, as Key::mouse() does, while the report names the column first: 61;18 in
  // the bytes is row 18, column 61 here.
  auto mouse = [](MouseAction a, int button, int row, int col, uint8_t mods = 0) {
    return Key::mouse(a, static_cast<uint8_t>(button), row, col, mods);
  };
  // The first number of an SGR report is a sum: the button in the low two bits, then 4 for Shift,
  // 8 for Alt, 16 for Ctrl, 32 for movement and 64 for the wheel. So 33 is a drag with button 1,
  // 65 is the wheel's second direction, and 35 is movement with button value 3, meaning none held.
  // A final M is a press and a small m a release. The X10 form instead puts three raw bytes after
  // its M, which must go with it.
  const std::vector<Case> cases = {
      {"left press: column then row", "\x1b[<0;61;18M", {mouse(MouseAction::Press, 0, 18, 61)}},
      {"left release", "\x1b[<0;61;18m", {mouse(MouseAction::Release, 0, 18, 61)}},
      {"drag with the left button", "\x1b[<32;62;18M", {mouse(MouseAction::Drag, 0, 18, 62)}},
      {"right press", "\x1b[<2;1;1M", {mouse(MouseAction::Press, 2, 1, 1)}},
      {"middle drag", "\x1b[<33;5;5M", {mouse(MouseAction::Drag, 1, 5, 5)}},
      {"wheel up and down", "\x1b[<64;3;3M\x1b[<65;3;3M",
       {mouse(MouseAction::Wheel, 0, 3, 3), mouse(MouseAction::Wheel, 1, 3, 3)}},
      {"Shift, Alt and Ctrl", "\x1b[<4;1;1M\x1b[<8;1;1M\x1b[<16;1;1M\x1b[<28;1;1M",
       {mouse(MouseAction::Press, 0, 1, 1, kob::kMouseShift), mouse(MouseAction::Press, 0, 1, 1, kob::kMouseAlt),
        mouse(MouseAction::Press, 0, 1, 1, kob::kMouseCtrl),
        mouse(MouseAction::Press, 0, 1, 1, kob::kMouseShift | kob::kMouseAlt | kob::kMouseCtrl)}},
      {"the last cell of the screen", "\x1b[<0;80;25M", {mouse(MouseAction::Press, 0, 25, 80)}},
      {"outside 80x25 is ignored", "\x1b[<0;81;1M\x1b[<0;1;26M\x1b[<0;0;5M\x1b[<32;200;60Mq", {Key::byte('q')}},
      {"a move with no button held is ignored", "\x1b[<35;4;4Mq", {Key::byte('q')}},
      {"the extra buttons are ignored", "\x1b[<128;4;4Mq", {Key::byte('q')}},
      {"a report short of a number is ignored", "\x1b[<0;4Mq", {Key::byte('q')}},
      {"X10 report dropped whole", "\x1b[M !!q", {Key::byte('q')}},
      {"X10 report with bytes past 127", "\x1b[M#\xff\xffq", {Key::byte('q')}},
      {"X10 report typed as Alt-[ M is never text", "\x1b[M\x20\x41\x42xy", {Key::byte('x'), Key::byte('y')}},
      {"paste markers", "\x1b[200~a\r\x1b[201~", {keys::PasteBegin, Key::byte('a'), keys::Enter, keys::PasteEnd}},
  };
  for (const Case& c : cases) EXPECT_EQ(show(decodeAll(c.bytes)), show(c.want)) << c.name;

  // The X10 report in the middle has no entry in the list of wanted keys. A cut just after its M
  // checks that the decoder still swallows the three bytes when they come in the next read, rather
  // than typing them.
  const std::string whole = "\x1b[200~\xE4\xB8\xAD\x1b[201~\x1b[M !!\x1b[<32;10;5M\x1b[<0;10;5mz";
  const std::vector<Key> want = {keys::PasteBegin, Key::byte(0xA4), Key::byte(0xA4), keys::PasteEnd,
                                 mouse(MouseAction::Drag, 0, 5, 10), mouse(MouseAction::Release, 0, 5, 10),
                                 Key::byte('z')};
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    KeyDecoder d;
    std::vector<Key> got;
    Key k;
    d.feed(whole.substr(0, cut), 0);
    while (d.next(k, 10)) got.push_back(k);
    // This drain goes straight to 1000, with no earlier one after the second feed. Sequences that
    // are complete must decode whole even when they are read long after the timeout; only
    // unfinished ones may fall apart.
    d.feed(whole.substr(cut), 20);
    while (d.next(k, 1000)) got.push_back(k);
    EXPECT_EQ(show(got), show(want)) << "cut at " << cut;
  }
}

TEST(TermKeys, Utf8TextBecomesBig5Bytes) {
  // 中 is A4 A4 in Big5; ○ is A1 B3; ─ is A2 77; a full-width Ａ is A2 CF.
  EXPECT_EQ(show(decodeAll("\xE4\xB8\xAD")), show({Key::byte(0xA4), Key::byte(0xA4)}));
  // The literal is split before b because b is a hex digit and would join the escape. Three UTF-8
  // bytes become two keys, in place between the letters.
  EXPECT_EQ(show(decodeAll("a\xE2\x97\x8B" "b")),
            show({Key::byte('a'), Key::byte(0xA1), Key::byte(0xB3), Key::byte('b')}));
  // The second byte, 0x77, is also the ASCII letter w, so the two keys of one character only make
  // sense as a pair.
  EXPECT_EQ(show(decodeAll("\xE2\x94\x80")), show({Key::byte(0xA2), Key::byte(0x77)}));
  EXPECT_EQ(show(decodeAll("\xEF\xBC\xA1")), show({Key::byte(0xA2), Key::byte(0xCF)}));

  // A character without a Big5 code types nothing and is counted for the cue.
  KeyDecoder d;
  // The four bytes of this character count as one unmapped character, not four, and the letters on
  // both sides come through.
  EXPECT_EQ(show(decodeAll(d, "x\xF0\x9F\x98\x80y")), show({Key::byte('x'), Key::byte('y')}));
  EXPECT_EQ(d.takeUnmapped(), 1);
  // Asking also resets the count, so the second call gives 0 and each later check in this test
  // sees only its own input.
  EXPECT_EQ(d.takeUnmapped(), 0);
  // Latin-1 letters are text, never Alt keys, even where a terminal would send Alt so.
  EXPECT_EQ(show(decodeAll(d, "caf\xC3\xA9 \xC3\x98")), show({Key::byte('c'), Key::byte('a'), Key::byte('f'), Key::byte(' ')}));
  EXPECT_EQ(d.takeUnmapped(), 2);
  // Broken UTF-8 types nothing either.
  EXPECT_EQ(show(decodeAll(d, "\xC3q\xFF")), show({Key::byte('q')}));
  // C3 opens a two-byte character, but q cannot continue it: C3 is counted and q is typed all the
  // same. FF never occurs in UTF-8 and makes the second.
  EXPECT_EQ(d.takeUnmapped(), 2);
  // An unfinished character waits for its rest, and is dropped once it times out.
  d.feed("\xE4\xB8", 0);
  Key k;
  EXPECT_FALSE(d.next(k, 0));
  // Unlike a cut-off Esc sequence, the two bytes do not turn into keys when their time is up; they
  // are dropped and counted as one character.
  EXPECT_FALSE(d.next(k, 1000));
  EXPECT_EQ(d.takeUnmapped(), 1);
  // Nothing may be left over from the dropped character, or it would join the next input.
  EXPECT_TRUE(d.idle());
}

// Tries the function that picks the terminal's cursor report out of raw bytes. This has to happen
// before decoding, since the decoder would read the narrow answer, 1;2, as Shift-F3.
TEST(TermKeys, WidthProbeAnswerIsTakenOutOfTheInput) {
  struct Probe {
    const char* name;
    std::string in;
    bool found;
    // The column the cursor stands in after the probe: 2 for a narrow character and 3 for a wide
    // one. It is 0 where no answer is found.
    int col;
    // What must remain for the decoder: the typing before and after the answer joined in order, or
    // the whole input untouched when there is none.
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
    // A copy, because the function cuts the answer out of the string it is given.
    std::string bytes = p.in;
    int col = 0;
    EXPECT_EQ(kob::takeRowOneCursorReport(bytes, col), p.found) << p.name;
    EXPECT_EQ(col, p.col) << p.name;
    EXPECT_EQ(bytes, p.rest) << p.name;
  }
}
