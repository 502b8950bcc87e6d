/*
 * Runs kob::parseCommandLine on a small option table and checks three things: the values and
 * operands it yields, the exact error text, and the point where it stops. Rig holds the table
 * together with the variables its rows write to, so a test parses first and then reads the results
 * from the same Rig.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A table like the commands' own: a flag, a value option with a short spelling, an option that
// refuses some values, and one that ends the parsing.
struct Rig {
  bool loop = false, help = false;
  std::string out, speed;
  // The rows write into this very object through the captured this, so a copied Rig would still
  // fill the first one's fields.
  std::vector<kob::OptionRow> rows{
      {"--loop", nullptr, false, kob::setsFlag(loop)},
      {"--output", "-o", true, [this](const std::string& v) {
         out = v;
         return std::string();
       }},
      {"--baud", nullptr, true,
       [this](const std::string& v) {
         // A non-empty return refuses the value and becomes the parse error as it stands; speed
         // then keeps its earlier value.
         if (v == "bad") return std::string("--baud: bad");
         speed = v;
         return std::string();
       }},
      {"--help", "-h", false, kob::setsFlag(help), "", true},
  };
  kob::CommandLine parse(std::vector<std::string> args) {
    args.insert(args.begin(), "cmd");
    // The pointers lead into the strings of args, so args must not change once argv is being
    // filled.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return kob::parseCommandLine(static_cast<int>(argv.size()), argv.data(), rows);
  }
};

TEST(CommandLine, ValuesInEitherFormAndOperandsAnywhere) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out, speed;
    std::vector<std::string> operands;
  };
  // An empty out or speed is also what an untouched Rig holds, so the "--output=" case shows only
  // that no error comes and that "f" stays an operand.
  const Case cases[] = {
      {"--opt=V", {"--baud=9600", "f"}, "", "9600", {"f"}},
      {"--opt V", {"--baud", "9600", "f"}, "", "9600", {"f"}},
      {"an empty value after =", {"--output=", "f"}, "", "", {"f"}},
      {"the next argument is the value even when it looks like an option", {"-o", "-", "--baud", "--loop"}, "-", "--loop", {}},
      {"-oV", {"-oout.txt"}, "out.txt", "", {}},
      {"-o V", {"-o", "x", "a", "b"}, "x", "", {"a", "b"}},
      {"operands before, between and after options", {"a", "--loop", "b", "--baud=0", "c"}, "", "0", {"a", "b", "c"}},
      {"- alone is an operand", {"-"}, "", "", {"-"}},
      {"-- ends the options", {"--", "--loop", "-o"}, "", "", {"--loop", "-o"}},
      {"the last of a repeated option wins", {"--baud=1", "--baud", "2"}, "", "2", {}},
  };
  // A new Rig for each case, since values from one parse would stay for the next.
  for (const Case& c : cases) {
    Rig rig;
    const kob::CommandLine line = rig.parse(c.args);
    EXPECT_EQ(line.error, "") << c.what;
    EXPECT_EQ(rig.out, c.out) << c.what;
    EXPECT_EQ(rig.speed, c.speed) << c.what;
    EXPECT_EQ(line.operands, c.operands) << c.what;
  }
}

TEST(CommandLine, FaultsNameTheArgumentAsTyped) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--baudx=1"}, "unknown option '--baudx=1'"},
      {{"--loo"}, "unknown option '--loo'"},  // no abbreviations
      {{"-hx"}, "unknown option '-hx'"},
      {{"--baud"}, "option '--baud' needs a value"},
      {{"f", "-o"}, "option '-o' needs a value"},
      {{"--loop=1"}, "option '--loop' takes no value"},
      {{"--baud", "bad"}, "--baud: bad"},
      {{"--baud=bad", "--bogus"}, "--baud: bad"},  // the first fault is told
  };
  for (const Case& c : cases) {
    Rig rig;
    EXPECT_EQ(rig.parse(c.args).error, c.error) << c.args.front();
  }
}

// Read on, "--bogus" would be unknown and "--baud" would lack its value; the empty error shows
// that neither was reached, while "--loop" before "-h" still counts.
TEST(CommandLine, AnEndingOptionLeavesTheRestUnread) {
  Rig rig;
  const kob::CommandLine line = rig.parse({"--loop", "-h", "--bogus", "--baud"});
  EXPECT_TRUE(line.ended);
  EXPECT_EQ(line.error, "");
  EXPECT_TRUE(rig.help);
  EXPECT_TRUE(rig.loop);
}

}  // namespace
