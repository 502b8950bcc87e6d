#include "app/export_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/big5.h"
#include "console/cell_glyphs.h"
#include "console/text_append.h"
#include "app/command_line.h"
#include "console/pacer.h"
#include "console/terminal.h"
#include "files/art_file.h"
#include "files/bbs_movie.h"
#include "files/pager_movie.h"
#include "files/export_formats.h"
#include "files/html_page.h"
#include "files/output_file.h"
#include "files/unifont.h"

namespace kob {

namespace {

struct Format {
  const char* name;
  const char* extension;
};
constexpr Format kFormats[] = {{"utf8", ".utf8"}, {"html", ".html"}, {"png", ".png"},
                               {"gif", ".gif"},   {"cast", ".cast"}, {"big5", ".ans"},
                               {"bbs", ".bbs"}};

int usageError(const std::string& msg) {
  std::fprintf(stderr, "kobaltine export: %s\nTry 'kobaltine export --help'.\n", msg.c_str());
  return 2;
}

int fileError(const std::string& msg) {
  std::fprintf(stderr, "kobaltine: %s\n", msg.c_str());
  return 1;
}

std::string inQuotes(const std::string& s) { return "'" + s + "'"; }

// Seconds with at most six decimals ("0.2", "15", "3600") as microseconds.
bool parseSeconds(const std::string& s, int64_t& micros) {
  const size_t dot = s.find('.');
  const std::string whole = s.substr(0, dot), frac = dot == std::string::npos ? "" : s.substr(dot + 1);
  if ((whole.empty() && frac.empty()) || whole.size() > 6 || frac.size() > 6) return false;
  for (char c : whole + frac)
    if (c < '0' || c > '9') return false;
  micros = (whole.empty() ? 0 : std::stoll(whole)) * 1'000'000;
  if (!frac.empty()) micros += std::stoll(frac + std::string(6 - frac.size(), '0'));
  return true;
}

std::string defaultOutput(const std::string& input, const Format& f) {
  const size_t slash = input.rfind('/');
  const size_t dot = input.rfind('.');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot != slash + 1)
                         ? input.substr(0, dot)
                         : input;
  return base + f.extension;
}

// A text of the file shown on the terminal: its encoding's characters in UTF-8, every control
// byte (ESC, BEL, C1 controls ...) as a visible caret form, so that no field acts on the terminal.
void appendCaret(std::string& out, uint8_t b) {
  out += '^';
  out += static_cast<char>(b == 127 ? '?' : b + 64);
}

std::string shownText(const std::string& bytes, ArtEncoding enc) {
  std::string out;
  if (enc == ArtEncoding::Cp437) {
    for (char ch : bytes) {
      const auto b = static_cast<uint8_t>(ch);
      if (b < 32 || b == 127) {
        appendCaret(out, b);
      } else {
        appendUtf8(out, cp437Char(b));
      }
    }
    return out;
  }
  const std::string utf8 = fromBig5(bytes);
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 32 || b == 127) {
      appendCaret(out, b);
    } else if (b == 0xC2 && i + 1 < utf8.size() && static_cast<uint8_t>(utf8[i + 1]) < 0xA0) {
      out += "^?";  // U+0080..U+009F
      ++i;
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

void noteCut(const ArtFile& art, const ArtPicture& pic) {
  if (pic.onCanvas && pic.canvas.cut())
    std::fprintf(stderr, "kobaltine: '%s' reaches past row %d: the rows after it are cut\n",
                 shownText(art.path.string(), ArtEncoding::Big5).c_str(), CanvasScreen::MaxRows);
}

// A BBS article of the picture, or with movie its drawing as a movie for the pager.
bool exportBbs(const ArtFile& art, bool movie, int baud, int64_t frameMicros, LineEnd end, MovieEnd ending,
               std::ostream& os, std::string& error) {
  if (art.pictureBytes == 0 && !art.snapshot) {
    error = inQuotes(art.path.string()) + ": the picture has no rows; there is nothing to post";
    return false;
  }
  if (movie) {
    BbsMovieWriter writer(os, end, ending);
    if (!sampleBbsMovie(art, baud, frameMicros, writer, error)) return false;
    std::fprintf(stderr, "kobaltine: %d frames, %s seconds\n", writer.frames(), bbsSeconds(writer.totalMicros()).c_str());
    if (writer.row24Used())
      std::fputs("kobaltine: row 24 has content; the pager shows rows 1 to 23 (its status line covers row 24)\n", stderr);
    return true;
  }
  ArtPicture pic;
  if (!drawArt(art, pic, error)) return false;
  noteCut(art, pic);
  // Every row of a canvas; of a screen rows 1 to 24, row 25 being the terminal's status line.
  int rows = pic.rows;
  if (!pic.onCanvas) {
    rows = TextScreen::Rows - 1;
    if (rowUsed(pic.screen, TextScreen::Rows))
      std::fputs("kobaltine: row 25 has content; the article holds rows 1 to 24\n", stderr);
  }
  std::string bytes;
  for (int r = 0; r < rows; ++r)
    appendBbsLine(pic.cells() + static_cast<size_t>(r) * TextScreen::Cols * 2, TextScreen::Cols, end, bytes);
  os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return true;
}

void printInfo(const ArtFile& art, const ArtPicture& pic) {
  const ArtKind& k = art.kind;
  std::printf("File: %s\nEncoding: %s\nLayout: %s\nSize: %d rows, %d columns\n", shownText(art.path.string(), ArtEncoding::Big5).c_str(),
              encodingName(k.encoding), layoutName(k.layout), pic.rows, TextScreen::Cols);
  const SauceInfo& s = art.sauce;
  if (!s.present) {
    std::printf("SAUCE: none\n");
    return;
  }
  const auto text = [&](const std::string& t) { return shownText(t, k.encoding); };
  std::printf("Title: %s\nAuthor: %s\nGroup: %s\nDate: %s\n", text(s.title).c_str(), text(s.author).c_str(),
              text(s.group).c_str(), text(s.date).c_str());
  std::printf("Data type: %d\nFile type: %d\nWidth: %d\nHeight: %d\nFlags: %d%s\nFont: %s\n", s.dataType, s.fileType,
              s.width, s.height, s.flags, s.iceColours() ? " (iCE colours)" : "", text(s.font).c_str());
}

// --info of a movie for the BBS pager: its frames and their time, played once.
void printMovie(const ArtFile& art) {
  MappedFile mapped;
  std::string error;
  if (art.snapshot || !mapped.open(art.path, art.pictureBytes, error) || !isPagerMovie(mapped.bytes())) return;
  const MovieRun run = runPagerMovie(mapped.bytes(), [](const TextScreen&, int64_t) {});
  std::printf("A movie for the BBS pager: %d frames, %s seconds\n", run.frames, bbsSeconds(run.micros).c_str());
}

bool loadFont(Unifont& font, std::string& error) {
  const auto p = Unifont::findInstalled();
  if (p.empty()) {
    error = "GNU Unifont is not installed (package unifont)";
    return false;
  }
  return font.load(p, error);
}

// Whether the file's first bytes are well-formed UTF-8 (a character cut at the end allowed).
bool startsAsUtf8(const ArtFile& art) {
  std::ifstream in(art.path, std::ios::binary);
  std::string b(64 * 1024, '\0');
  in.read(b.data(), static_cast<std::streamsize>(b.size()));
  b.resize(static_cast<size_t>(in.gcount()));
  for (size_t i = 0; i < b.size();) {
    const Utf8Start u = utf8Start(b, i);
    if (u.length == 0 || (u.good < u.length && i + u.good < b.size())) return false;
    i += u.length;
  }
  return true;
}

bool convertToBig5(const ArtFile& art, std::ostream& out, std::string& error) {
  std::ifstream in(art.path, std::ios::binary);
  if (!in) {
    error = inQuotes(art.path.string()) + ": " + std::strerror(errno);
    return false;
  }
  Utf8ToBig5 conv;
  std::vector<char> buf(64 * 1024);
  std::string text;
  uint64_t left = art.pictureBytes;  // a SAUCE record is no part of the art
  while (in && left > 0) {
    in.read(buf.data(), static_cast<std::streamsize>(std::min<uint64_t>(left, buf.size())));
    const auto n = static_cast<size_t>(in.gcount());
    if (n == 0) break;
    left -= n;
    text.clear();
    conv.feed(std::string_view(buf.data(), n), text);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  if (in.bad()) {
    error = inQuotes(art.path.string()) + ": read error";
    return false;
  }
  text.clear();
  conv.finish(text);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  std::fprintf(stderr, "kobaltine: %ld box characters made ASCII, %ld characters without a Big5 code made '?'\n",
               conv.boxesMadeAscii(), conv.missing());
  return true;
}

}  // namespace

void exportUsage(FILE* out) {
  std::fputs(
      "Usage: kobaltine export --to=FORMAT [-o OUT] [OPTION]... FILE\n"
      "       kobaltine export --info FILE\n"
      "Writes the picture FILE draws (or, for gif and cast, its playback) in another\n"
      "format. FILE is an ANSI file (the editor's buffers, exports and macro files, Big5\n"
      "articles, CP437 art) or a 4007-byte screen snapshot.\n"
      "\n"
      "  --to=utf8            UTF-8 text with colour codes, for cat in a UTF-8 terminal\n"
      "  --to=html            one self-contained web page\n"
      "  --to=html --animate  a page that plays the drawing at --baud: play and pause,\n"
      "                       + and - for the speed, a scrubber (keys and mouse alike)\n"
      "  --to=png             an image, 8x16 pixels a cell, glyphs from GNU Unifont\n"
      "  --to=gif             the playback as an animated GIF\n"
      "  --to=cast            the playback as an asciicast v2 file (asciinema)\n"
      "  --to=big5 --from=utf8  UTF-8 ANSI art back to a Big5 ANSI file\n"
      "  --to=bbs             a BBS article: one line a row, colour codes only\n"
      "  --to=bbs --movie     the drawing as a movie for the BBS pager, a frame every\n"
      "                       --frame=S seconds (0.1 to 3600, default 0.2) at --baud,\n"
      "                       ending in E (the end), --pause (P) or --loop\n"
      "  --line-end=crlf|lf   bbs: the line end (default crlf)\n"
      "  -o OUT               the output file ('-': standard output); by default FILE's\n"
      "                       name with the format's extension (.utf8 .html .png .gif\n"
      "                       .cast .ans .bbs), never replacing a file that exists\n"
      "  -f, --force          replace an existing output file of the default name\n"
      "  --from=big5|cp437    read FILE as Big5 or CP437 art (else guessed, and said)\n"
      "  --layout=screen|canvas  the editor's 80x25 screen, line ends dropped, or a\n"
      "                       canvas as tall as the art, line ends kept (else guessed)\n"
      "  --baud=N             line speed of gif and cast, one of the steps 1200 2400 4800\n"
      "                       9600 14400 19200 38400 (default) 57600 115200\n"
      "  --ambiwidth=double   utf8 for terminals that draw box lines two columns wide\n"
      "  --fps=N              gif: at most N frames a second (1 to 100, default 20)\n"
      "  --scale=2            png at twice the size\n"
      "  --info               print how FILE is taken, its size and its SAUCE fields;\n"
      "                       of a movie for the BBS pager its frames and their time\n",
      out);
}

// A page's title: the SAUCE record's, else the file's name.
std::string pageTitle(const ArtFile& art) {
  return art.sauce.present ? fromBig5(art.sauce.title) : art.path.filename().string();
}

int runExportCommand(int argc, char** argv) {
  std::string to, from, outPath, input;
  int baud = DefaultLineSpeed, scale = 1, fps = 0;
  bool info = false, haveOut = false, help = false, movie = false, force = false, animate = false;
  ArtChoice choice;
  std::string bbsOnly;  // the first option given that only --to=bbs takes
  int64_t frameMicros = 200'000;
  LineEnd lineEnd = LineEnd::CrLf;
  MovieEnd ending = MovieEnd::End;
  // An option of --to=bbs alone: noted, then applied.
  auto bbs = [&bbsOnly](const char* name, std::function<std::string(const std::string&)> apply) {
    return [&bbsOnly, name, apply](const std::string& v) {
      if (bbsOnly.empty()) bbsOnly = name;
      return apply(v);
    };
  };
  AmbiWidth ambiWidth = AmbiWidth::Single;
  auto text = [](std::string& into) {
    return [&into](const std::string& v) {
      into = v;
      return std::string();
    };
  };
  const OptionRow rows[] = {
      {"--help", "-h", false, setsFlag(help), true},
      {"--to", nullptr, true, text(to)},
      {"--from", nullptr, true, text(from)},
      {"--layout", nullptr, true, [&choice](const std::string& v) { return parseLayoutChoice(v, choice); }},
      {"--force", "-f", false, setsFlag(force)},
      {"--output", "-o", true,
       [&](const std::string& v) {
         outPath = v;
         haveOut = true;
         return v.empty() ? std::string("-o needs a file name") : std::string();
       }},
      {"--baud", nullptr, true, [&baud](const std::string& v) { return parseLineSpeed(v, baud); }},
      {"--scale", nullptr, true,
       [&scale](const std::string& v) {
         if (v != "1" && v != "2") return "--scale takes 1 or 2, not " + inQuotes(v);
         scale = v[0] - '0';
         return std::string();
       }},
      {"--fps", nullptr, true,
       [&fps](const std::string& v) {
         char* end = nullptr;
         const long n = std::strtol(v.c_str(), &end, 10);
         if (v.empty() || *end || n < 1 || n > 100) return "--fps takes 1 to 100, not " + inQuotes(v);
         fps = static_cast<int>(n);
         return std::string();
       }},
      {"--ambiwidth", nullptr, true, [&ambiWidth](const std::string& v) { return parseAmbiWidth(v, ambiWidth); }},
      {"--info", nullptr, false, setsFlag(info)},
      {"--movie", nullptr, false, bbs("--movie", setsFlag(movie))},
      {"--animate", nullptr, false, setsFlag(animate)},
      {"--frame", nullptr, true, bbs("--frame",
                                     [&frameMicros](const std::string& v) {
                                       if (!parseSeconds(v, frameMicros) || frameMicros < kBbsMinFrameMicros ||
                                           frameMicros > kBbsMaxFrameMicros)
                                         return "--frame takes seconds from 0.1 to 3600, not " + inQuotes(v);
                                       return std::string();
                                     })},
      {"--line-end", nullptr, true, bbs("--line-end",
                                        [&lineEnd](const std::string& v) {
                                          if (v != "crlf" && v != "lf") return "--line-end takes crlf or lf, not " + inQuotes(v);
                                          lineEnd = v == "lf" ? LineEnd::Lf : LineEnd::CrLf;
                                          return std::string();
                                        })},
      {"--pause", nullptr, false, bbs("--pause", [&ending](const std::string&) {
         ending = MovieEnd::Pause;
         return std::string();
       })},
      {"--loop", nullptr, false, bbs("--loop", [&ending](const std::string&) {
         ending = MovieEnd::Loop;
         return std::string();
       })},
  };
  const CommandLine line = parseCommandLine(argc, argv, rows);
  if (!line.error.empty()) return usageError(line.error);
  if (help) {
    exportUsage(stdout);
    return 0;
  }
  if (line.operands.size() > 1) return usageError("one FILE at a time");
  if (!line.operands.empty()) input = line.operands.front();
  const bool wideAmb = ambiWidth == AmbiWidth::Double;
  if (input.empty()) return usageError("no FILE given");
  const Format* fmt = nullptr;
  if (!info) {
    if (to.empty()) return usageError("--to=FORMAT is missing (utf8, html, png, gif, cast, big5 or bbs)");
    for (const Format& f : kFormats)
      if (to == f.name) fmt = &f;
    if (!fmt) return usageError("unknown format " + inQuotes(to) + " (utf8, html, png, gif, cast, big5 or bbs)");
    const std::string name = fmt->name;
    if (animate && name != "html") return usageError("--animate goes with --to=html");
    if (((name == "gif" || name == "cast") || animate) && baud == 0)
      return usageError("--to=" + name + " needs a finite line speed: --baud=0 is not allowed");
    if (name == "big5" && from == "cp437")
      return fileError("CP437 art has no sound mapping to Big5: --to=big5 takes UTF-8 art (--from=utf8)");
    if (name == "big5" && from == "big5") return usageError("--to=big5 reads UTF-8 art (--from=utf8); the file is Big5 already");
    if (name != "big5" && from == "utf8") return usageError("--from=utf8 goes with --to=big5");
    if (name != "gif" && fps != 0) return usageError("--fps goes with --to=gif");
    if (name != "bbs" && !bbsOnly.empty()) return usageError(bbsOnly + " goes with --to=bbs");
    if (name == "bbs" && !movie && bbsOnly != "" && bbsOnly != "--line-end")
      return usageError(bbsOnly + " goes with --movie");
    if (name == "bbs" && movie && baud == 0)
      return usageError("--movie needs a finite line speed: --baud=0 is not allowed");
  }
  if (!from.empty() && from != "utf8") {
    const std::string bad = parseFromChoice(from, choice);
    if (!bad.empty()) return usageError(bad);
  }

  std::string error;
  ArtFile art;
  if (!openArtFile(input, art, error)) return fileError(error);
  const std::string note = !fmt || std::string(fmt->name) != "big5" ? applyArtChoice(art, choice) : std::string();
  if (info) {
    printArtNote(note);
    ArtPicture pic;
    if (!drawArt(art, pic, error)) return fileError(error);
    noteCut(art, pic);
    printInfo(art, pic);
    printMovie(art);
    return 0;
  }
  if (!haveOut) outPath = defaultOutput(input, *fmt);

  const std::string name = fmt->name;
  Unifont font;
  if ((name == "png" || name == "gif") && !loadFont(font, error)) return fileError(error);
  if ((name == "bbs") && art.kind.encoding == ArtEncoding::Cp437)
    return fileError("CP437 art has no sound mapping to Big5: --to=bbs takes Big5 art (--from=big5 reads it so)");
  // --to=big5 reads UTF-8; a file that is no UTF-8 and looks like CP437 art is refused.
  if (name == "big5" && from.empty() && art.kind.encoding == ArtEncoding::Cp437 && !startsAsUtf8(art))
    return fileError(inQuotes(input) + " is CP437 art, which has no sound mapping to Big5 (--from=utf8 reads it as UTF-8 all the same)");
  OutputFile out;
  if (!out.open(OutputRequest{outPath, haveOut, force, input}, error)) return fileError(error);
  printArtNote(note);
  std::ostream& os = out.stream();
  bool ok = true;
  if (name == "big5") {
    ok = convertToBig5(art, os, error);
  } else if (name == "bbs") {
    ok = exportBbs(art, movie, baud, frameMicros, lineEnd, ending, os, error);
  } else if (name == "cast") {
    ok = writeCast(art, baud, os, error);
  } else if (name == "gif") {
    ArtPicture pic;
    ok = drawArt(art, pic, error);
    GifOptions gif;
    if (fps != 0) gif.fps = fps;
    gif.warn = [](uint64_t written, uint64_t expected) {
      std::fprintf(stderr, "kobaltine: the GIF passes %llu MB; about %llu MB expected in all (a lower --fps or a higher --baud makes it smaller)\n",
                   static_cast<unsigned long long>(written / 1'000'000), static_cast<unsigned long long>(expected / 1'000'000));
    };
    // A canvas plays on the 80x25 screen, scrolling as a terminal does.
    const int screenRows = pic.onCanvas ? TextScreen::Rows : pic.rows;
    if (ok) ok = writeGif(art, screenRows, baud, font, os, error, gif);
  } else if (animate) {
    ArtPicture pic;
    std::string bytes;
    ok = drawArt(art, pic, error) && writeHtmlPlayer(art, pic.onCanvas ? TextScreen::Rows : pic.rows, baud, pageTitle(art), bytes, error);
    if (ok) os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  } else {
    ArtPicture pic;
    ok = drawArt(art, pic, error);
    if (ok) noteCut(art, pic);
    std::string bytes;
    if (ok) {
      if (name == "utf8") writeUtf8(pic, wideAmb, bytes);
      else if (name == "html") writeHtml(pic, pageTitle(art), bytes);
      else ok = writePng(pic, scale, font, bytes, error);
    }
    if (ok) os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (!ok) return fileError(error);
  if (!out.commit(error)) return fileError(error);
  return 0;
}

}  // namespace kob
