// kobaltine: a full-screen editor for Big5 character pictures and ANSI animations.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "console/pacer.h"
#include "console/term_check.h"
#include "console/terminal.h"
#include "core/editor.h"
#include "core/editor_options.h"
#include "core/startup.h"
#include "core/work_folder.h"
#include "files/export_command.h"
#include "macros/play_command.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "export") == 0) return kob::runExportCommand(argc - 1, argv + 1);
  if (argc > 1 && std::strcmp(argv[1], "play") == 0) return kob::runPlayCommand(argc - 1, argv + 1);
  kob::EditorOptions options;
  const std::string fault = kob::parseEditorOptions(argc, argv, options);
  if (!fault.empty()) {
    std::fprintf(stderr, "kobaltine: %s\nTry 'kobaltine --help'.\n", fault.c_str());
    return 2;
  }
  switch (options.action) {
    case kob::EditorOptions::Action::Help:
      kob::editorUsage(stdout);
      return 0;
    case kob::EditorOptions::Action::Version:
      std::printf("kobaltine %s\n", KOB_VERSION);
      return 0;
    case kob::EditorOptions::Action::Init: {
      std::string report;
      const bool ok = kob::initWorkFolder(std::filesystem::current_path(), report);
      std::fputs(report.c_str(), ok ? stdout : stderr);
      return ok ? 0 : 1;
    }
    case kob::EditorOptions::Action::Edit:
      break;
  }
  kob::TerminalOptions& opts = options.terminal;
  const bool colour = options.colour;  // --colour and --mono together are refused by the parser
  // NO_COLOR asks for the monochrome look; an option asking for colour wins over it.
  if (const char* noColour = std::getenv("NO_COLOR"); noColour && *noColour && !colour) opts.mono = true;

  const std::string unfit = kob::terminalUnfitReason(std::getenv("TERM"));
  if (!unfit.empty()) {
    std::fprintf(stderr, "kobaltine: %s\n", unfit.c_str());
    return 1;
  }

  kob::RunResult result;
  try {
    auto platform = kob::makeTerminalPlatform(opts);
    if (!platform) {
      std::fputs("kobaltine: needs a terminal (standard input and output must be a tty)\n", stderr);
      return 1;
    }
    kob::Editor ed(*platform);
    ed.blankStart = options.blank;
    ed.colourMode = colour;
    ed.lineSpeed = options.lineSpeed;
    result = kob::runEditor(ed);
  } catch (const std::exception& e) {  // the terminal is given back before the message shows
    result.exitStatus = 1;
    result.message = std::string("kobaltine: ") + e.what();
  }
  if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
  return result.exitStatus;
}
