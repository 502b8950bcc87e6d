// The command lines `kobaltine export ...`: a picture or an animation of an ANSI file written
// in another format, through a temporary file renamed into place.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "console/pacer.h"
#include "console/terminal.h"
#include "files/art_kind.h"
#include "files/bbs_article.h"
#include "files/bbs_movie.h"

namespace kob {

// What the command line of export asks for.
struct ExportOptions {
  std::string to, from, input, outPath;
  int baud = DefaultLineSpeed, scale = 1, fps = 0;
  bool info = false, haveOut = false, help = false, movie = false, force = false, animate = false;
  ArtChoice choice;
  std::string bbsOnly;  // the first option given that only --to=bbs takes
  int64_t frameMicros = 200'000;
  LineEnd lineEnd = LineEnd::CrLf;
  MovieEnd ending = MovieEnd::End;
  AmbiWidth ambiWidth = AmbiWidth::Single;
};
// The options of export, in the order --help tells them, writing into options.
std::vector<OptionRow> exportOptionRows(ExportOptions& options);
// The names --to takes, one a format.
std::vector<std::string> exportFormatNames();

// argv[0] is "export". Exit status: 0 done, 1 a file failed, 2 a usage error.
int runExportCommand(int argc, char** argv);
void exportUsage(FILE* out);

}  // namespace kob
