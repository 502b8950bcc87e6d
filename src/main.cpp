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
#include "core/startup.h"
#include "core/work_folder.h"
#include "files/export_command.h"
#include "macros/play_command.h"

namespace {

void usage(FILE* out) {
  std::fputs(
      "Usage: kobaltine [OPTION]...\n"
      "       kobaltine play [--baud=N] [--loop] FILE...\n"
      "       kobaltine export --to=utf8|html|png|gif|cast|big5 [OPTION]... FILE\n"
      "A full-screen editor for Big5 character pictures, recorded as ANSI animations.\n"
      "It works on the files of the current folder: Active.Cfg, Special.Tab and the\n"
      "buffers Logo1.Buf to Logo9.Buf (Big5 text, lines ending in CR LF).\n"
      "\n"
      "Options:\n"
      "  --init               write an empty Active.Cfg and a Special.Tab symbol table\n"
      "                       into the current folder (existing files are kept)\n"
      "  --ambiwidth=single|double\n"
      "                       how wide the terminal draws box lines and other East\n"
      "                       Asian ambiguous characters (found out when not given)\n"
      "  --mono               show the monochrome qualities instead of colours (also\n"
      "                       chosen by a non-empty NO_COLOR, unless --colour is given)\n"
      "  --blank              start on an empty screen; without it the editor starts\n"
      "                       with the picture the last run left (Last.sav)\n"
      "  --colour, --color    colour mode: draw in the sixteen colours on eight\n"
      "                       backgrounds; Alt-L chooses the colours, Alt-M paints the\n"
      "                       cell under the cursor (a half of a Chinese character) in\n"
      "                       them; traces and exports keep the exact colours\n"
      "  --baud=N             the line speed of buffer playback (Alt-P) in bits per\n"
      "                       second: 1200, 2400, 4800, 9600, 14400, 19200, 38400 (the\n"
      "                       default), 57600, 115200, or 0 for unlimited; during\n"
      "                       playback + and - step it up and down, any other key\n"
      "                       draws the rest at once\n"
      "  --help               show this help and exit\n"
      "  --version            show the version and exit\n"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "export") == 0) return kob::runExportCommand(argc - 1, argv + 1);
  if (argc > 1 && std::strcmp(argv[1], "play") == 0) return kob::runPlayCommand(argc - 1, argv + 1);
  kob::TerminalOptions opts;
  bool blank = false;
  bool colour = false;
  int lineSpeed = kob::DefaultLineSpeed;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      usage(stdout);
      return 0;
    }
    if (std::strcmp(a, "--version") == 0) {
      std::printf("kobaltine %s\n", KOB_VERSION);
      return 0;
    }
    if (std::strcmp(a, "--init") == 0) {
      std::string report;
      bool ok = kob::initWorkFolder(std::filesystem::current_path(), report);
      std::fputs(report.c_str(), ok ? stdout : stderr);
      return ok ? 0 : 1;
    }
    if (std::strcmp(a, "--mono") == 0) {
      opts.mono = true;
      continue;
    }
    if (std::strcmp(a, "--blank") == 0) {
      blank = true;
      continue;
    }
    if (std::strcmp(a, "--colour") == 0 || std::strcmp(a, "--color") == 0) {
      colour = true;
      continue;
    }
    if (std::strncmp(a, "--baud=", 7) == 0) {
      const char* v = a + 7;
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(v, &end, 10);
      if (*v == '\0' || *end != '\0' || errno != 0 || n > 1000000 || !kob::isLineSpeed(static_cast<int>(n))) {
        std::fprintf(stderr,
                     "kobaltine: --baud takes 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200 "
                     "or 0 (unlimited), not '%s'\n",
                     v);
        return 2;
      }
      lineSpeed = static_cast<int>(n);
      continue;
    }
    if (std::strncmp(a, "--ambiwidth=", 12) == 0) {
      const char* v = a + 12;
      if (std::strcmp(v, "single") == 0) {
        opts.ambiWidth = kob::AmbiWidth::Single;
      } else if (std::strcmp(v, "double") == 0) {
        opts.ambiWidth = kob::AmbiWidth::Double;
      } else {
        std::fprintf(stderr, "kobaltine: --ambiwidth takes single or double, not '%s'\n", v);
        return 2;
      }
      continue;
    }
    std::fprintf(stderr, "kobaltine: unknown option '%s'\nTry 'kobaltine --help'.\n", a);
    return 2;
  }

  if (colour && opts.mono) {
    std::fputs("kobaltine: --colour and --mono exclude each other\nTry 'kobaltine --help'.\n", stderr);
    return 2;
  }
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
    ed.blankStart = blank;
    ed.colourMode = colour;
    ed.lineSpeed = lineSpeed;
    result = kob::runEditor(ed);
  } catch (const std::exception& e) {  // the terminal is given back before the message shows
    result.exitStatus = 1;
    result.message = std::string("kobaltine: ") + e.what();
  }
  if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
  return result.exitStatus;
}
