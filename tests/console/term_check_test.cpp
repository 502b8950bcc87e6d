// The start-up refusal of terminals that cannot place the cursor.
#include "console/term_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "test_support.h"

namespace {

// A terminfo folder of its own, named by TERMINFO while it lives, with two entries compiled by
// tic: one that can clear the screen but not place the cursor, and one that can.
struct TerminfoFolder {
  kobtest::TempFolder dir;
  std::string old;
  bool hadOld = false;
  bool compiled = false;
  TerminfoFolder() {
    kobtest::writeFile(dir / "entries.src",
                       "kobtest-nocup|clears but cannot address,\n\tcols#80, lines#24, clear=\\E[H\\E[2J,\n"
                       "kobtest-cup|can address,\n\tcols#80, lines#24, clear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH,\n");
    const std::string cmd = "tic -o '" + dir.path().string() + "' '" + (dir / "entries.src").string() + "'";
    compiled = std::system(cmd.c_str()) == 0;
    if (const char* t = getenv("TERMINFO")) old = t, hadOld = true;
    setenv("TERMINFO", dir.path().c_str(), 1);
  }
  ~TerminfoFolder() {
    if (hadOld) {
      setenv("TERMINFO", old.c_str(), 1);
    } else {
      unsetenv("TERMINFO");
    }
  }
};

TEST(TerminalCheck, RefusesOnlyTerminalsThatCannotPlaceTheCursor) {
  TerminfoFolder terminfo;
  ASSERT_TRUE(terminfo.compiled) << "tic could not compile the test entries";
  struct Case {
    const char* term;
    bool refused;
  } cases[] = {
      {"dumb", true},
      {"kobtest-nocup", true},
      {"kobtest-cup", false},
      {"xterm-256color", false},
      {"no-such-terminal-anywhere", false},  // unknown to terminfo: the ANSI sequences are tried
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    const std::string why = kob::terminalUnfitReason(c.term);
    EXPECT_EQ(!why.empty(), c.refused) << (c.term ? c.term : "(unset)") << ": " << why;
    if (c.refused) {
      EXPECT_NE(why.find(std::string("(TERM=") + c.term + ")"), std::string::npos) << why;
    }
  }
}

}  // namespace
