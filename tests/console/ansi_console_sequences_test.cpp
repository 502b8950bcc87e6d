// Whole control sequences read at once: every count of parameters and of digits, sequences that
// end just inside or just past the bytes read in one piece, and bytes that break a sequence off,
// against the plain byte-at-a-time interpreter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "../../fuzz/ansi_console_reference.h"
#include "console/ansi_console.h"
#include "console/text_screen.h"

namespace {

using kob::TextScreen;

// A number below n from the fixed-seed generator.
int below(std::mt19937& rng, int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

// The stream through both interpreters in one write (with room after it, so that the last
// sequence is read whole too); the screens, cursors and attributes must agree.
void expectSameAsPlain(const std::string& stream, uint8_t startAttr, const std::string& what) {
  TextScreen fast, plain;
  kob::AnsiConsole con(fast);
  kobref::RefConsole ref(plain);
  fast.setCursor(12, 40);
  plain.setCursor(12, 40);
  con.setAttribute(startAttr);
  ref.setAttribute(startAttr);
  con.open();
  ref.open();
  const std::string all = stream + std::string(64, 'z');
  con.write(all);
  ref.write(all);
  ASSERT_EQ(0, std::memcmp(fast.data(), plain.data(), TextScreen::Bytes)) << what;
  ASSERT_EQ(fast.cursorRow(), plain.cursorRow()) << what;
  ASSERT_EQ(fast.cursorCol(), plain.cursorCol()) << what;
  ASSERT_EQ(fast.waiting(), plain.waiting()) << what;
  ASSERT_EQ(con.attribute(), ref.attribute()) << what;
}

// Each sequence is followed by a character, so that a wrong cursor or attribute shows in a cell.
TEST(AnsiSequences, EdgesOfTheParametersMatchThePlainInterpreter) {
  const char* const cases[] = {
      "m", ";m", "5;m", ";5m", ";;;;;;;;;;;;;;;m",  // empty parameters, 16 of them
      "1;2;4;5;7;8;30;41m",                         // a whole window of parameters
      "0;1;5;37;44;1;5m",                           // more than five
      "0;1;5;37;44;1;5;7m",                         // the final byte just past the window
      "1;5;7;8;1;5;7;8m",                           // the final byte last in the window
      "1;5;7;8;1;5;7;80m",                          // and the first past it
      "1;5;7;8;1;5;7;80;1m", "1;5;7;8;1;5;7;8;10m",  // parameters past the window
      "10;20H", ";20H", "10;H", "H", "25;80H", "0;0H", "1;2;3H",
      "7A", "A", "0B", "99C", "30D", "12;5D",
      "100m", "1;100H", "05;007H", "1;9999H",       // three digits and more
      "?25h", "=7h", "1;?m", "1\x01m", "1\xA4m", "1\"x\"p",  // markers, controls, strings
      "s", "u", "2J", "K", "6n", "1;2y",
  };
  for (const char* body : cases) {
    for (uint8_t attr : {uint8_t{0x07}, uint8_t{0xA5}}) {
      std::string stream;
      for (int i = 0; i < 3; ++i) stream += std::string("\x1b[") + body + "#";
      // The same sequence following another at once, with no text between, and while the
      // cursor waits after column 80.
      stream += std::string("\x1b[3C\x1b[") + body + "\x1b[1;31m@";
      stream += std::string("\x1b[5;80H#\x1b[") + body + "@";
      expectSameAsPlain(stream, attr, std::string("ESC[") + body);
    }
  }
}

// Generated runs of sequences: 0 to 17 parameters of 0 to 3 digits each, any of the final bytes,
// now and then a marker, a control or a high byte among the parameters.
TEST(AnsiSequences, GeneratedSequencesMatchThePlainInterpreter) {
  static const char finals[] = "mmmmHHfABCDsuJKpnz";
  static const char breaks[] = "?=\x01\n\xA4\x1b\"";
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::string stream;
    for (int s = 0; s < 400; ++s) {
      stream += "\x1b[";
      const int params = below(rng, 18);
      for (int i = 0; i < params; ++i) {
        if (i > 0) stream.push_back(';');
        const int digits = below(rng, 4);
        for (int d = 0; d < digits; ++d) stream.push_back(static_cast<char>('0' + below(rng, 10)));
        if (below(rng, 60) == 0) stream.push_back(breaks[below(rng, static_cast<int>(sizeof breaks) - 1)]);
      }
      stream.push_back(finals[below(rng, static_cast<int>(sizeof finals) - 1)]);
      if (below(rng, 3) == 0) stream.push_back(static_cast<char>('a' + below(rng, 26)));
    }
    expectSameAsPlain(stream, static_cast<uint8_t>(below(rng, 256)), "seed " + std::to_string(seed));
  }
}

// A Big5 lead byte drawn last waits for its pair through an SGR sequence; any other sequence
// may move the cursor on, and no byte completes the pair any more.
TEST(AnsiSequences, OnlySgrKeepsAPendingLeadByte) {
  const struct {
    const char* body;
    bool pending;
  } cases[] = {{"1;31m", true}, {"m", true}, {"5;5H", false}, {"3A", false}, {"B", false},
               {"2C", false}, {"D", false}, {"s", false}, {"K", false}, {"100m", true}};
  for (const auto& c : cases) {
    TextScreen scr;
    kob::AnsiConsole con(scr);
    con.open();
    std::string stream = std::string("x\xA4\x1b[") + c.body;
    for (int i = 0; i < 10; ++i) stream += "\x1b[0m";  // room to read the sequence whole
    con.write(stream);
    EXPECT_EQ(c.pending, con.leadPending()) << c.body;
  }
}

}  // namespace
