// The help the commands print and the manual's option lists, both held to the option rows.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/editor_command.h"
#include "app/export_command.h"
#include "app/play_command.h"
#include "app/program.h"
#include "console/pacer.h"
#include "test_support.h"

namespace {

const std::string kSource = KOB_SOURCE_DIR;

std::string helpOf(std::vector<std::string> args) {
  args.insert(args.begin(), "kobaltine");
  args.push_back("--help");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  const int status = kob::runProgram(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(status, 0);
  return testing::internal::GetCapturedStdout();
}

// The --help of each command, laid out from its rows, is the text it has always printed.
TEST(Help, EachCommandPrintsItsKeptText) {
  EXPECT_EQ(helpOf({}), kobtest::readFile(kSource + "/tests/app/help_editor.txt"));
  EXPECT_EQ(helpOf({"play"}), kobtest::readFile(kSource + "/tests/app/help_play.txt"));
  EXPECT_EQ(helpOf({"export"}), kobtest::readFile(kSource + "/tests/app/help_export.txt"));
}

TEST(Help, EntriesWrapAtTheHelpWidth) {
  const struct {
    std::string tag;
    size_t column;
    std::string text, want;
  } cases[] = {
      {"-x", 8, "short", "  -x    short\n"},
      {"--a-long-tag", 8, "text", "  --a-long-tag  text\n"},  // the tag reaches the column
      {"-x", 8, "one\ntwo", "  -x    one\n        two\n"},
      // 8 + 70 + 1 + 3 = 82 fits; one character more goes to the next line.
      {"-x", 8, std::string(70, 'a') + " bbb", "  -x    " + std::string(70, 'a') + " bbb\n"},
      {"-x", 8, std::string(70, 'a') + " bbbb", "  -x    " + std::string(70, 'a') + "\n        bbbb\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kob::helpEntry(c.tag, c.column, c.text), c.want) << c.text;
}

// The manual's sections, "\-" read as "-".
std::string manualSection(const std::string& title) {
  std::string page = kobtest::readFile(kSource + "/doc/kobaltine.1.in");
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  const size_t at = page.find("\n.SH " + title + "\n");
  EXPECT_NE(at, std::string::npos) << title;
  if (at == std::string::npos) return "";
  const size_t end = page.find("\n.SH ", at + 1);
  return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The options named on the section's tag lines (the line after each .TP).
std::set<std::string> taggedOptions(const std::string& section) {
  std::set<std::string> found;
  const std::regex option(R"((^|[^a-z-])(--?[a-z][a-z-]*))");
  for (size_t tp = section.find("\n.TP\n"); tp != std::string::npos; tp = section.find("\n.TP\n", tp + 1)) {
    const size_t from = tp + 5;
    const std::string tag = section.substr(from, section.find('\n', from) - from);
    for (std::sregex_iterator m(tag.begin(), tag.end(), option), end; m != end; ++m) found.insert((*m)[2]);
  }
  return found;
}

bool names(const std::string& section, const std::string& spelling) {
  return std::regex_search(section, std::regex("(^|[^a-z-])" + spelling + "([^a-z-]|$)"));
}

// Every option of a command is told in its section of the manual, and every option the section
// lists is one the command takes. The --help of play and export is the editor's, told once.
TEST(Manual, EachCommandsSectionListsItsOptions) {
  kob::EditorOptions editor;
  kob::PlayOptions play;
  kob::ExportOptions exporting;
  const struct {
    const char* section;
    std::vector<kob::OptionRow> rows;
    bool ownHelp;
  } commands[] = {
      {"OPTIONS", kob::editorOptionRows(editor), true},
      {"PLAY COMMAND", kob::playOptionRows(play), false},
      {"EXPORT COMMAND", kob::exportOptionRows(exporting), false},
  };
  for (const auto& c : commands) {
    const std::string section = manualSection(c.section);
    std::set<std::string> spellings;
    for (const kob::OptionRow& row : c.rows) {
      if (row.endsParsing && !c.ownHelp && std::string(row.name) == "--help") continue;
      for (const char* s : {row.name, row.alias}) {
        if (!s) continue;
        spellings.insert(s);
        EXPECT_TRUE(names(section, s)) << c.section << " does not tell " << s;
      }
    }
    for (const std::string& tagged : taggedOptions(section))
      EXPECT_TRUE(spellings.count(tagged)) << c.section << " lists " << tagged << ", which is no option of it";
  }
}

TEST(Manual, TheExportSectionListsEveryFormat) {
  const std::string section = manualSection("EXPORT COMMAND");
  std::set<std::string> formats;
  for (const std::string& f : kob::exportFormatNames()) {
    formats.insert(f);
    EXPECT_TRUE(names(section, "--to=" + f)) << f;
  }
  const std::regex to(R"(--to=([a-z0-9]+))");
  for (std::sregex_iterator m(section.begin(), section.end(), to), end; m != end; ++m)
    EXPECT_TRUE(formats.count((*m)[1])) << "the manual tells --to=" << (*m)[1];
}

TEST(Manual, TheLineSpeedsAreTheTablesSteps) {
  const std::string section = manualSection("OPTIONS");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(section, m, std::regex(R"(one of the steps ([^;]*), or 0 for unlimited)")));
  std::string listed = std::regex_replace(m[1].str(), std::regex(R"(\s+)"), " ");
  listed = std::regex_replace(listed, std::regex(" and "), ", ");
  EXPECT_EQ(listed, kob::lineSpeedSteps(", ", " (the default)"));
}

}  // namespace
