/*
 * Matches arguments against a table of option rows and lays out the help text for such rows.
 * parseCommandLine() walks the arguments once; findRow() picks the row and splits off a value
 * written into the same argument, and the row's apply() acts at once. Parsing stops at the first
 * fault, so options applied before it keep their effect.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cstring>

namespace kob {

namespace {

bool isShort(const char* spelling) { return spelling && spelling[0] == '-' && spelling[1] && spelling[1] != '-'; }

// The row an argument names and the value written into the same argument, if any.
const OptionRow* findRow(std::span<const OptionRow> rows, const std::string& arg, const char*& spelled,
                         std::string& inlineValue, bool& hasInline) {
  hasInline = false;
  for (const OptionRow& row : rows) {
    for (const char* spelling : {row.name, row.alias}) {
      if (!spelling) continue;
      const size_t n = std::strlen(spelling);
      // Only a prefix is compared here. "--baudx" passes for "--baud" but fails the three tests
      // below, and the search goes on.
      if (arg.compare(0, n, spelling) != 0) continue;
      spelled = spelling;
      if (arg.size() == n) return &row;
      // Without takesValue there is no match, so "-hx" is an unknown option and not "-h" with a
      // value.
      if (isShort(spelling) && row.takesValue) {  // -oVALUE
        inlineValue = arg.substr(n);
        hasInline = true;
        return &row;
      }
      // Matches even when the row takes no value, so that "--mono=1" gets the parser's more exact
      // message.
      if (!isShort(spelling) && arg[n] == '=') {
        inlineValue = arg.substr(n + 1);
        hasInline = true;
        return &row;
      }
    }
  }
  return nullptr;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

std::string helpEntry(const std::string& tag, size_t column, const std::string& text) {
  std::string out = "  " + tag;
  // With the tag "--baud=N" and column 23, the 10 characters so far are padded to 23.
  out.resize(std::max(out.size() + 2, column), ' ');  // two blanks at least after a long tag
  size_t lineStart = 0;  // where the line being filled begins in out
  bool lineEmpty = true;
  auto breakLine = [&] {
    out += '\n';
    lineStart = out.size();
    out.append(column, ' ');
    lineEmpty = true;
  };
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      breakLine();
      ++i;
      continue;
    }
    const size_t end = std::min(text.find_first_of(" \n", i), text.size());
    // The 1 is the blank before the word. A word too long for any line is not broken; it stands on
    // a line of its own and runs over.
    if (!lineEmpty && out.size() - lineStart + 1 + (end - i) > kHelpWidth) breakLine();
    if (!lineEmpty) out += ' ';
    out.append(text, i, end - i);
    lineEmpty = false;
    // A blank is consumed with its word, but a '\n' is left for the next pass to break the line.
    i = end < text.size() && text[end] == ' ' ? end + 1 : end;
  }
  return out + "\n";
}

void printOptionHelp(FILE* out, std::span<const OptionRow> rows) {
  for (const OptionRow& row : rows) std::fputs(row.help.c_str(), out);
}

CommandLine parseCommandLine(int argc, char* const* argv, std::span<const OptionRow> rows) {
  CommandLine line;
  bool optionsOver = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsOver || arg.size() < 2 || arg[0] != '-') {
      line.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsOver = true;
      continue;
    }
    std::string value;
    bool hasInline = false;
    const char* spelled = nullptr;
    const OptionRow* row = findRow(rows, arg, spelled, value, hasInline);
    if (!row) {
      line.error = "unknown option " + quoted(arg);
      return line;
    }
    if (!row->takesValue && hasInline) {
      line.error = "option " + quoted(spelled) + " takes no value";
      return line;
    }
    if (row->takesValue && !hasInline) {
      if (i + 1 >= argc) {
        line.error = "option " + quoted(spelled) + " needs a value";
        return line;
      }
      // The next argument is taken whatever it looks like: "--baud --mono" passes "--mono" as the
      // value.
      value = argv[++i];
    }
    line.error = row->apply(value);
    if (!line.error.empty()) return line;
    if (row->endsParsing) {
      line.ended = true;
      return line;
    }
  }
  return line;
}

}  // namespace kob
