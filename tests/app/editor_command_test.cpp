/*
 * Checks how kob::parseEditorOptions turns arguments into an EditorOptions and which message it
 * returns for a fault. An empty message means success, and the tests read the filled options only
 * then.
 */
#include "app/editor_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string parse(std::vector<std::string> args, kob::EditorOptions& o) {
  args.insert(args.begin(), "kobaltine");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return kob::parseEditorOptions(static_cast<int>(argv.size()), argv.data(), o);
}

TEST(EditorOptions, EveryValueInBothForms) {
  for (const bool spaced : {false, true}) {
    // For "--baud" and "9600" this gives the two arguments "--baud", "9600" when spaced, else the
    // single "--baud=9600".
    auto opt = [spaced](const std::string& name, const std::string& v) {
      return spaced ? std::vector<std::string>{name, v} : std::vector<std::string>{name + "=" + v};
    };
    std::vector<std::string> args = opt("--baud", "9600");
    for (const auto& a : opt("--ambiwidth", "double")) args.push_back(a);
    args.push_back("--color");
    args.push_back("--blank");
    args.push_back("--no-mouse");
    kob::EditorOptions o;
    // Checked before parsing, as the false after it proves something only if the mouse starts out
    // on.
    EXPECT_TRUE(o.terminal.mouse);
    EXPECT_EQ(parse(args, o), "") << spaced;
    EXPECT_FALSE(o.terminal.mouse);
    EXPECT_EQ(o.lineSpeed, 9600);
    EXPECT_EQ(o.terminal.ambiWidth, kob::AmbiWidth::Double);
    EXPECT_TRUE(o.colour);
    EXPECT_TRUE(o.blank);
    EXPECT_EQ(o.action, kob::EditorOptions::Action::Edit);
  }
  kob::EditorOptions o;
  // "--help" ends the parsing, so "--bogus" brings no error, and the speed given before it is
  // kept.
  EXPECT_EQ(parse({"--baud", "0", "--help", "--bogus"}, o), "");
  EXPECT_EQ(o.lineSpeed, 0);
  EXPECT_EQ(o.action, kob::EditorOptions::Action::Help);
}

TEST(EditorOptions, FaultsAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // a part of the message
  };
  // A speed must be spelled as listed: "09600" is refused though its number is 9600.
  const Case cases[] = {
      {{"--baud", "300"}, "1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200 or 0 (unlimited), not '300'"},
      {{"--baud=09600"}, "not '09600'"},
      {{"--baud="}, "not ''"},
      {{"--baud"}, "'--baud' needs a value"},
      {{"--ambiwidth", "wide"}, "single or double, not 'wide'"},
      {{"--colour", "--mono"}, "exclude each other"},
      {{"picture.ans"}, "unexpected argument 'picture.ans'"},
      {{"--blank=yes"}, "'--blank' takes no value"},
  };
  for (const Case& c : cases) {
    kob::EditorOptions o;
    const std::string e = parse(c.args, o);
    // A wrongly accepted case fails here too, since no expected part is found in an empty message.
    EXPECT_NE(e.find(c.error), std::string::npos) << c.args.front() << ": " << e;
  }
}

}  // namespace
