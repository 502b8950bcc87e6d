// Command-line options from a table: each option is one row. An option with a value takes it
// as "--opt=V" or as the next argument ("--opt V"); a short spelling ("-o") also as "-oV".
// "--" ends the options; every other argument not starting with "-" (and "-" alone) is an
// operand, wherever it stands.
#pragma once
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kob {

struct OptionRow {
  const char* name;          // "--baud"
  const char* alias;         // another spelling ("--color", "-o") or nullptr
  bool takesValue;
  // Takes the value ("" for an option without one): "" when it is good, else what is wrong.
  std::function<std::string(const std::string& value)> apply;
  // The lines --help tells the option with, as printed; empty when another row's lines tell it.
  std::string help = {};
  bool endsParsing = false;  // --help and the like: the rest of the line is not looked at
};

// A help entry laid out: "  " and the tag, the text from column on (the tag padded with blanks
// to it, or followed by two where it reaches it), the text's words wrapped so that no line passes kHelpWidth and a '\n' in the text
// breaking the line there; the lines after the first are indented to column.
inline constexpr size_t kHelpWidth = 82;  // the widest line the commands' help has
std::string helpEntry(const std::string& tag, size_t column, const std::string& text);

// The help lines of the rows, in their order.
void printOptionHelp(FILE* out, std::span<const OptionRow> rows);

// The apply of an option without a value that only turns a flag on.
inline std::function<std::string(const std::string&)> setsFlag(bool& flag) {
  return [&flag](const std::string&) {
    flag = true;
    return std::string();
  };
}

struct CommandLine {
  std::vector<std::string> operands;
  std::string error;     // the first fault, for a usage message; empty when all was taken
  bool ended = false;    // an option with endsParsing was met
};

// argv[0] is the program's or the command's name and is skipped.
CommandLine parseCommandLine(int argc, char* const* argv, std::span<const OptionRow> rows);

}  // namespace kob
