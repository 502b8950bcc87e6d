/*
 * Plays ANSI files in the terminal one after another. runPlayCommand reads the arguments into
 * PlayOptions, opens all the files and settles how each is to be read, and only then starts the
 * terminal and passes the whole list to playArtFiles. In that order a bad file name is reported on
 * the ordinary screen before anything has played. When playing ends, the last picture is handed
 * back to the platform to be left on the terminal.
 */
#include "app/play_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/shared_options.h"
#include "app/terminal_start.h"
#include "console/pacer.h"
#include "files/art_file.h"
#include "macros/play_files.h"

namespace kob {

namespace {

// Gives back status 2 for the caller to return; failures of files or of the terminal return 1 and
// are printed without the hint at --help.
int usageError(const std::string& msg) {
  std::fprintf(stderr, "kobaltine play: %s\nTry 'kobaltine play --help'.\n", msg.c_str());
  return 2;
}

void playUsage(FILE* out) {
  std::fputs(
      "Usage: kobaltine play [--baud=N] [--loop] [--ambiwidth=single|double] [--no-mouse]\n"
      "                      FILE...\n"
      "Plays Big5 ANSI files (buffers, exports, macro files, art from elsewhere) in this\n"
      "terminal, each on a cleared 80x25 screen, at an emulated line speed.\n"
      "\n",
      out);
  // Never read: the option rows just need an object to refer to while their help is printed.
  PlayOptions scratch;
  printOptionHelp(out, playOptionRows(scratch));
  std::fputs(
      "\n"
      "Keys: + and - change the speed, Space, Enter or a click draws the rest of the file\n"
      "at once, q, Esc or Ctrl-C stops. The last picture stays on the terminal.\n"
      "A movie for the BBS pager (frame headers at line starts) plays as the pager plays\n"
      "it: each frame for its time, Space or Enter the next frame at once, a pause until\n"
      "any key; + and - do nothing there.\n",
      out);
}

}  // namespace

// The rows write through references into o, so o has to live as long as they are in use.
std::vector<OptionRow> playOptionRows(PlayOptions& o) {
  return {
      {"--help", "-h", false, setsFlag(o.help), "", true},
      lineSpeedOption(o.baud, helpEntry("--baud=N", 16,
                                        "bits per second, one of the steps " + lineSpeedSteps(" ", " (default)") +
                                            ", or 0 for no limit")),
      {"--loop", nullptr, false, setsFlag(o.loop), "  --loop        play the files again and again until q or Esc\n"},
      {"--from", nullptr, true, [&o](const std::string& v) { return parseFromChoice(v, o.choice); },
       "  --from=big5|cp437      read the files as Big5 or as CP437 art (else guessed)\n"},
      layoutOption(o.choice,
                   "  --layout=screen|canvas the editor's screen (line ends dropped) or a canvas where\n"
                   "                line ends move the cursor as on a terminal (else guessed)\n"),
      ambiWidthOption(o.terminal.ambiWidth, ""),  // told in the usage line only
      noMouseOption(o.terminal, "  --no-mouse    leave the mouse to the terminal (its own selection of text)\n"),
  };
}

int runPlayCommand(int argc, char** argv) {
  PlayOptions o;
  const std::vector<OptionRow> rows = playOptionRows(o);
  const CommandLine line = parseCommandLine(argc, argv, rows);
  if (!line.error.empty()) return usageError(line.error);
  if (o.help) {
    playUsage(stdout);
    return 0;
  }
  const std::vector<std::string>& names = line.operands;
  if (names.empty()) return usageError("no FILE given");
  std::vector<ArtFile> files(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    std::string error;
    // The first file that can't be opened ends the command, even if the others are good.
    if (!openArtFile(names[i], files[i], error)) {
      std::fprintf(stderr, "kobaltine: %s\n", error.c_str());
      return 1;
    }
    // Printed while the terminal is still in its normal state, ahead of startTerminal.
    printArtNote(applyArtChoice(files[i], o.choice));
  }
  std::string fault;
  auto platform = startTerminal(o.terminal, false, "play ", fault);
  // A null platform means that the terminal could not be started; fault then holds the reason.
  if (!platform) {
    std::fprintf(stderr, "kobaltine: %s\n", fault.c_str());
    return 1;
  }
  try {
    // If EndAsked is thrown in here there is no result, so no picture is handed over. Otherwise
    // the last row is kept only when it has content.
    const PlayResult r = playArtFiles(*platform, files, o.baud, o.loop);
    // The terminal is given back with the picture left on its normal screen.
    platform->showAtExit(r.last, rowUsed(r.last, TextScreen::Rows) ? TextScreen::Rows : TextScreen::Rows - 1);
  } catch (const EndAsked&) {  // Ctrl-C or Alt-X y on a terminal too small for the picture
  }
  // Reached after EndAsked as well: a user who stops the playing gets status 0.
  return 0;
}

}  // namespace kob
