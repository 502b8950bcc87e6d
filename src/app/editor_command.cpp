/*
 * Turns the editor command's arguments into options, then either answers at once or runs the
 * editor on a terminal. One table from editorOptionRows() serves both the parser and the help
 * text, and its apply functions write into the EditorOptions it was built for. runEditorCommand()
 * returns 2 for a usage fault and 1 for a failed start or an exception; after a normal run it
 * passes on the status that runEditor() gives.
 */
#include "app/editor_command.h"

#include <exception>
#include <filesystem>

#include "app/command_line.h"
#include "app/shared_options.h"
#include "app/terminal_start.h"
#include "app/work_folder.h"
#include "core/editor.h"
#include "core/startup.h"

namespace kob {

// The rows keep references into o, so o must outlive the returned table and every call of an apply
// function.
std::vector<OptionRow> editorOptionRows(EditorOptions& o) {
  using Action = EditorOptions::Action;
  // The inner function outlives this call's parameter, so it copies a and refers only to o. The
  // empty string it returns tells the parser that all is well.
  auto action = [&o](Action a) {
    return [&o, a](const std::string&) {
      o.action = a;
      return std::string();
    };
  };
  // The order here is also the order of the help. The closing true of --init, --help and --version
  // ends parsing there: "--help --bogus" shows the help, while "--bogus --help" reports the
  // unknown option.
  return {
      {"--init", nullptr, false, action(Action::Init),
       "  --init               write an empty Active.Cfg and a Special.Tab symbol table\n"
       "                       into the current folder (existing files are kept)\n",
       true},
      ambiWidthOption(o.terminal.ambiWidth,
                      "  --ambiwidth=single|double\n"
                      "                       how wide the terminal draws box lines and other East\n"
                      "                       Asian ambiguous characters (found out when not given)\n"),
      {"--mono", nullptr, false, setsFlag(o.terminal.mono),
       "  --mono               show the monochrome qualities instead of colours (also\n"
       "                       chosen by a non-empty NO_COLOR, unless --colour is given)\n"},
      {"--blank", nullptr, false, setsFlag(o.blank),
       "  --blank              start on an empty screen; without it the editor starts\n"
       "                       with the picture the last run left (Last.sav)\n"},
      {"--colour", "--color", false, setsFlag(o.colour),
       "  --colour, --color    colour mode: draw in the sixteen colours on eight\n"
       "                       backgrounds; Alt-L chooses the colours, Alt-M paints the\n"
       "                       cell under the cursor (a half of a Chinese character) in\n"
       "                       them; traces and exports keep the exact colours\n"},
      noMouseOption(o.terminal,
                    "  --no-mouse           leave the mouse to the terminal (its own selection of\n"
                    "                       text); without it a click places the cursor, a drag\n"
                    "                       draws box lines in grid mode, a click chooses in the\n"
                    "                       dialogs, and most terminals select text with Shift held\n"),
      lineSpeedOption(o.lineSpeed,
                      helpEntry("--baud=N", 23,
                                "the line speed of buffer playback (Alt-P) in bits per second, one of the steps " +
                                    lineSpeedSteps(", ", " (the default)") +
                                    ", or 0 for unlimited; during playback + and - step it up and\n"
                                    "down, any other key draws the rest at once")),
      {"--help", "-h", false, action(Action::Help), "  --help               show this help and exit\n", true},
      {"--version", nullptr, false, action(Action::Version), "  --version            show the version and exit\n",
       true},
  };
}

std::string parseEditorOptions(int argc, char* const* argv, EditorOptions& o) {
  const std::vector<OptionRow> rows = editorOptionRows(o);
  const CommandLine line = parseCommandLine(argc, argv, rows);
  if (!line.error.empty()) return line.error;
  // Comes before the checks below, so "--colour --mono --help" still shows the help, and an
  // operand before --version does no harm.
  if (line.ended) return "";
  if (!line.operands.empty()) return "unexpected argument '" + line.operands.front() + "' (the editor takes no FILE)";
  // Tested after the whole line is read, so the order of the two options does not matter. Only the
  // options count here, not NO_COLOR.
  if (o.colour && o.terminal.mono) return "--colour and --mono exclude each other";
  return "";
}

void editorUsage(FILE* out, const std::string& commands) {
  std::fputs("Usage: kobaltine [OPTION]...\n", out);
  std::fputs(commands.c_str(), out);
  std::fputs(
      "A full-screen editor for Big5 character pictures, recorded as ANSI animations.\n"
      "It works on the files of the current folder: Active.Cfg, Special.Tab and the\n"
      "buffers Logo1.Buf to Logo9.Buf (Big5 text, lines ending in CR LF).\n"
      "\n"
      "Options:\n",
      out);
  // The table needs an object to bind to, but printing the help calls no apply function, so
  // scratch is never changed.
  EditorOptions scratch;
  printOptionHelp(out, editorOptionRows(scratch));
  std::fputs(
      "\n"
      "First keys (Alt-H in the editor lists them all):\n"
      "  Alt-H  the help page            Alt-T  trace what you draw into a buffer\n"
      "  Alt-G  box lines on and off     Alt-S  the box line style (six of them)\n"
      "  Alt-P  play a buffer back       Alt-F  files: buffers, export and import\n"
      "  Alt-U  undo the last step       Alt-N  redo it (500 steps are kept; while\n"
      "                                         tracing, undo cuts the step's records)\n"
      "  Alt-X  exit (asks first), keeping the picture on the terminal and in Last.sav\n"
      "\n"
      "Alt-F1..Alt-F10 choose a macro set; where the desktop or the console keeps\n"
      "them, Shift-F1..F10 or Ctrl-F1..F10 do the same. Terminals that send Alt as an\n"
      "Esc prefix work as they are; xterm is asked to do so while the editor runs.\n"
      "The status line's Free figure is the disk space left for the buffers, in MiB.\n"
      "'kobaltine play --help' and 'kobaltine export --help' tell their options;\n"
      "kobaltine(1) tells every key, the files and their formats.\n",
      out);
}

int runEditorCommand(int argc, char** argv, const std::string& commands) {
  EditorOptions options;
  const std::string fault = parseEditorOptions(argc, argv, options);
  // Nothing has touched the terminal yet, so the message can go straight to stderr.
  if (!fault.empty()) {
    std::fprintf(stderr, "kobaltine: %s\nTry 'kobaltine --help'.\n", fault.c_str());
    return 2;
  }
  // The three actions other than Edit return from inside the switch, before a terminal is started,
  // so they also work with the output sent to a file.
  switch (options.action) {
    case EditorOptions::Action::Help:
      editorUsage(stdout, commands);
      return 0;
    case EditorOptions::Action::Version:
      std::printf("kobaltine %s\n", KOB_VERSION);
      return 0;
    case EditorOptions::Action::Init: {
      std::string report;
      const bool ok = initWorkFolder(std::filesystem::current_path(), report);
      // The report is printed either way; only its stream and the exit status depend on the
      // outcome.
      std::fputs(report.c_str(), ok ? stdout : stderr);
      return ok ? 0 : 1;
    }
    case EditorOptions::Action::Edit:
      break;
  }
  // Declared outside the try block because the handler fills it in too, and the code after both
  // reads it.
  RunResult result;
  try {
    std::string unfit;
    // --colour and --mono together are refused by the parser.
    auto platform = startTerminal(options.terminal, options.colour, "", unfit);
    // An empty platform means the terminal cannot be used, with the reason in unfit. This is an
    // ordinary failure, not an exception, and returns 1 directly.
    if (!platform) {
      std::fprintf(stderr, "kobaltine: %s\n", unfit.c_str());
      return 1;
    }
    // The editor works on *platform, so it is declared after it and destroyed before it, on a
    // normal end as well as during an exception.
    Editor ed(*platform);
    // The options have to be in place before runEditor(), which gets nothing but the editor
    // itself.
    ed.blankStart = options.blank;
    ed.colourMode = options.colour;
    ed.lineSpeed = options.lineSpeed;
    result = runEditor(ed);
  } catch (const std::exception& e) {  // the terminal is given back before the message shows
    result.exitStatus = 1;
    result.message = std::string("kobaltine: ") + e.what();
  }
  // Printed after the try block, where platform is already gone on the normal path too, so that
  // the message does not land on the editor's screen.
  if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
  return result.exitStatus;
}

}  // namespace kob
