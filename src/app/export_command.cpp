/*
 * Writes one art file out in another format, or with --info reports how it is taken.
 * runExportCommand fills ExportOptions through the option rows, looks up the kFormats row named by
 * --to, checks the other options against that row and opens the file. The row's refuses function
 * has its say before the output is opened; its write function then receives an ExportJob and sends
 * bytes to the OutputFile's stream, which is committed only after write succeeds. Still formats
 * draw a finished picture and build their bytes in memory, while the playback formats work from
 * the art and the line speed.
 */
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
#include "app/shared_options.h"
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

// Returns the exit status, so a caller reports the fault and leaves in one statement. 2 stands for
// a fault in the command line, which is why the text points to --help.
int usageError(const std::string& msg) {
  std::fprintf(stderr, "kobaltine export: %s\nTry 'kobaltine export --help'.\n", msg.c_str());
  return 2;
}

// Status 1: the command line could be read, but the art, the font or the output can't be used for
// it.
int fileError(const std::string& msg) {
  std::fprintf(stderr, "kobaltine: %s\n", msg.c_str());
  return 1;
}

std::string inQuotes(const std::string& s) { return "'" + s + "'"; }

// Seconds with at most six decimals ("0.2", "15", "3600") as microseconds.
bool parseSeconds(const std::string& s, int64_t& micros) {
  const size_t dot = s.find('.');
  const std::string whole = s.substr(0, dot), frac = dot == std::string::npos ? "" : s.substr(dot + 1);
  // A text without digits, "" or ".", is refused, while "5." and ".5" pass. Six whole digits at
  // most keep stoll and the multiplication far inside 64 bits, as 999999 seconds are
  // 999,999,000,000 microseconds. micros stays untouched when the text is refused.
  if ((whole.empty() && frac.empty()) || whole.size() > 6 || frac.size() > 6) return false;
  // Signs and spaces fail here, and so does a second point: "1.2.3" is split at the first one and
  // leaves "2.3" as the decimals.
  for (char c : whole + frac)
    if (c < '0' || c > '9') return false;
  micros = (whole.empty() ? 0 : std::stoll(whole)) * 1'000'000;
  // Zeros on the right bring the decimals to six digits, which makes them microseconds: "0.25"
  // gives "250000", and "15.5" gives 15,000,000 + 500,000.
  if (!frac.empty()) micros += std::stoll(frac + std::string(6 - frac.size(), '0'));
  return true;
}

std::string defaultOutput(const std::string& input, const char* extension) {
  const size_t slash = input.rfind('/');
  const size_t dot = input.rfind('.');
  // The dot counts as an extension only within the last path part, so "art.d/pic" stays whole and
  // "art/pic.ans" loses ".ans". A leading dot belongs to the name: "art/.pic" becomes
  // "art/.pic.png". Without a slash, npos + 1 wraps to 0, so the same test also covers ".pic".
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot != slash + 1)
                         ? input.substr(0, dot)
                         : input;
  return base + extension;
}

// A text of the file shown on the terminal: its encoding's characters in UTF-8, every control
// byte (ESC, BEL, C1 controls ...) as a visible caret form, so that no field acts on the terminal.
void appendCaret(std::string& out, uint8_t b) {
  out += '^';
  // b must be below 32 or equal to 127. ESC, 27, becomes "^[" since 27 + 64 is 91; DEL gets '?'
  // because 127 + 64 would lie outside ASCII.
  out += static_cast<char>(b == 127 ? '?' : b + 64);
}

// CP437 is one byte a character and can be tested before it is converted. Big5 is converted first
// and tested as UTF-8, because bytes that look like C1 controls may be halves of its characters.
std::string shownText(const std::string& bytes, ArtEncoding enc) {
  std::string out;
  if (enc == ArtEncoding::Cp437) {
    for (char ch : bytes) {
      // Unsigned before the comparison: where char is signed, a byte above 127 would be negative
      // and pass for a control below 32.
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
  // Going byte by byte is enough here, as the bytes of a multi-byte UTF-8 character are all 0x80
  // or above and can't match the tests for 32 and 127.
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 32 || b == 127) {
      appendCaret(out, b);
    } else if (b == 0xC2 && i + 1 < utf8.size() && static_cast<uint8_t>(utf8[i + 1]) < 0xA0) {
      // In UTF-8 these controls are 0xC2 followed by 0x80 to 0x9F, so U+009B arrives as C2 9B. The
      // second byte is skipped too, or it would stay in the output as a stray continuation byte.
      out += "^?";  // U+0080..U+009F
      ++i;
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

// To be called after drawArt has filled pic. A cut is a remark on stderr and no failure: the
// export goes on with the rows that were kept.
void noteCut(const ArtFile& art, const ArtPicture& pic) {
  if (pic.onCanvas && pic.canvas.cut())
    std::fprintf(stderr, "kobaltine: '%s' reaches past row %d: the rows after it are cut\n",
                 shownText(art.path.string(), ArtEncoding::Big5).c_str(), CanvasScreen::MaxRows);
}

// A BBS article of the picture, or with movie its drawing as a movie for the pager.
bool exportBbs(const ArtFile& art, bool movie, int baud, int64_t frameMicros, LineEnd end, MovieEnd ending,
               std::ostream& os, std::string& error) {
  // Tested before the branches, so neither an article nor a movie is made from art without bytes.
  // A snapshot passes whatever its pictureBytes.
  if (art.pictureBytes == 0 && !art.snapshot) {
    error = inQuotes(art.path.string()) + ": the picture has no rows; there is nothing to post";
    return false;
  }
  if (movie) {
    // The writer is given os itself, while the article below is gathered in memory first. Its
    // frame count and total time are read after the sampling has ended.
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
    // rowUsed counts rows from 1, so TextScreen::Rows names the last row, which the loop below,
    // counting from 0, leaves out.
    if (rowUsed(pic.screen, TextScreen::Rows))
      std::fputs("kobaltine: row 25 has content; the article holds rows 1 to 24\n", stderr);
  }
  std::string bytes;
  // A picture's cells lie row after row with two elements a column, so row r begins at r * Cols *
  // 2: with 80 columns, row 3 begins at element 480.
  for (int r = 0; r < rows; ++r)
    appendBbsLine(pic.cells() + static_cast<size_t>(r) * TextScreen::Cols * 2, TextScreen::Cols, end, bytes);
  os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return true;
}

// pic must have been drawn already, since its row count is printed. The report is the result of
// --info and goes to stdout, apart from the remarks on stderr.
void printInfo(const ArtFile& art, const ArtPicture& pic) {
  const ArtKind& k = art.kind;
  std::printf("File: %s\nEncoding: %s\nLayout: %s\nSize: %d rows, %d columns\n", shownText(art.path.string(), ArtEncoding::Big5).c_str(),
              encodingName(k.encoding), layoutName(k.layout), pic.rows, TextScreen::Cols);
  const SauceInfo& s = art.sauce;
  if (!s.present) {
    std::printf("SAUCE: none\n");
    return;
  }
  // The record's texts are decoded in the encoding settled for the art, so --from changes how a
  // title is shown as well. Through shownText, an escape sequence in a title is printed instead of
  // obeyed.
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
  // The order counts: the file has to be mapped before isPagerMovie can look at its bytes.
  // Anything that is no movie ends here without a message, error included, because --info has
  // already printed its report for an ordinary picture.
  if (art.snapshot || !mapped.open(art.path, art.pictureBytes, error) || !isPagerMovie(mapped.bytes())) return;
  // The frames themselves are ignored; the movie is run for the count and the summed time that
  // come back in MovieRun.
  const MovieRun run = runPagerMovie(mapped.bytes(), [](const TextScreen&, int64_t) {});
  std::printf("A movie for the BBS pager: %d frames, %s seconds\n", run.frames, bbsSeconds(run.micros).c_str());
}

bool loadFont(Unifont& font, std::string& error) {
  const auto p = Unifont::findInstalled();
  // An empty path means that no font was found, which gets a message naming the package; other
  // faults are worded by load.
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
  // A file shorter than 64 KiB fills only the front of b. The zeros behind it have to go, or they
  // would be judged as part of the file.
  b.resize(static_cast<size_t>(in.gcount()));
  for (size_t i = 0; i < b.size();) {
    const Utf8Start u = utf8Start(b, i);
    // A character with too few good bytes passes only if those bytes reach the end of b. If two
    // good bytes of a three-byte character are the last two read, i + 2 equals b.size() and it is
    // accepted; followed by anything else, it is not UTF-8.
    if (u.length == 0 || (u.good < u.length && i + u.good < b.size())) return false;
    // length is above 0 here, so the loop moves on. After a cut character i lands past the end,
    // which finishes it.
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
  // One converter serves all the chunks, because a chunk of 64 KiB may end in the middle of a
  // character.
  Utf8ToBig5 conv;
  std::vector<char> buf(64 * 1024);
  std::string text;
  uint64_t left = art.pictureBytes;  // a SAUCE record is no part of the art
  while (in && left > 0) {
    // The smaller of the two sizes keeps the last read inside the art: for 70,000 bytes the reads
    // ask for 65,536 and then 4,464.
    in.read(buf.data(), static_cast<std::streamsize>(std::min<uint64_t>(left, buf.size())));
    const auto n = static_cast<size_t>(in.gcount());
    if (n == 0) break;
    left -= n;
    text.clear();
    conv.feed(std::string_view(buf.data(), n), text);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  // bad() and not fail(): a file that ends early sets the fail and end flags too, and that counts
  // as the end of the art, not as an error.
  if (in.bad()) {
    error = inQuotes(art.path.string()) + ": read error";
    return false;
  }
  text.clear();
  // Needed after the last feed, so that whatever the converter still holds gets written. The two
  // counts are read after it for the same reason.
  conv.finish(text);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  std::fprintf(stderr, "kobaltine: %ld box characters made ASCII, %ld characters without a Big5 code made '?'\n",
               conv.boxesMadeAscii(), conv.missing());
  return true;
}

// A page's title: the SAUCE record's, else the file's name.
std::string pageTitle(const ArtFile& art) {
  return art.sauce.present ? fromBig5(art.sauce.title) : art.path.filename().string();
}

// What a format's writer works from.
struct ExportJob {
  // The job only refers to these objects and must not outlive them; runExportCommand builds it for
  // a single call of write.
  const ArtFile& art;
  const ExportOptions& options;
  const Unifont& font;  // loaded for the formats that draw glyphs
};

// A still picture: drawn (a cut canvas noted), then made into bytes by make.
template <typename Make>
bool writeStill(const ExportJob& job, std::ostream& os, std::string& error, Make make) {
  ArtPicture pic;
  if (!drawArt(job.art, pic, error)) return false;
  noteCut(job.art, pic);
  // The bytes are complete before the first one goes to os, so a picture that can't be drawn or
  // encoded writes nothing. make gets the picture, the text to fill and the error, and returns
  // false on failure.
  std::string bytes;
  if (!make(pic, bytes, error)) return false;
  os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return true;
}

bool writeUtf8File(const ExportJob& job, std::ostream& os, std::string& error) {
  return writeStill(job, os, error, [&](const ArtPicture& pic, std::string& bytes, std::string&) {
    writeUtf8(pic, job.options.ambiWidth == AmbiWidth::Double, bytes);
    return true;
  });
}

bool writeHtmlFile(const ExportJob& job, std::ostream& os, std::string& error) {
  if (!job.options.animate)
    return writeStill(job, os, error, [&](const ArtPicture& pic, std::string& bytes, std::string&) {
      writeHtml(pic, pageTitle(job.art), bytes);
      return true;
    });
  // The player works from the art itself; the picture is drawn here to learn the height of the
  // screen. A canvas plays on TextScreen::Rows rows, other art on its own number. No cut is noted,
  // as the canvas is not what gets written.
  ArtPicture pic;
  std::string bytes;
  if (!drawArt(job.art, pic, error) ||
      !writeHtmlPlayer(job.art, pic.onCanvas ? TextScreen::Rows : pic.rows, job.options.baud, pageTitle(job.art), bytes,
                       error))
    return false;
  os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return true;
}

bool writePngFile(const ExportJob& job, std::ostream& os, std::string& error) {
  // why is the caller's error passed through writeStill, so a message from writePng comes out
  // unchanged.
  return writeStill(job, os, error, [&](const ArtPicture& pic, std::string& bytes, std::string& why) {
    return writePng(pic, job.options.scale, job.font, bytes, why);
  });
}

bool writeGifFile(const ExportJob& job, std::ostream& os, std::string& error) {
  ArtPicture pic;
  // Drawn for its height alone; writeGif plays the art again from its bytes.
  if (!drawArt(job.art, pic, error)) return false;
  GifOptions gif;
  // 0 means that --fps was not given, and the default in GifOptions stands.
  if (job.options.fps != 0) gif.fps = job.options.fps;
  gif.warn = [](uint64_t written, uint64_t expected) {
    // Megabytes of 1,000,000 bytes, rounded down: 12,345,678 bytes are told as 12 MB.
    std::fprintf(stderr, "kobaltine: the GIF passes %llu MB; about %llu MB expected in all (a lower --fps or a higher --baud makes it smaller)\n",
                 static_cast<unsigned long long>(written / 1'000'000), static_cast<unsigned long long>(expected / 1'000'000));
  };
  // A canvas plays on the 80x25 screen, scrolling as a terminal does.
  const int screenRows = pic.onCanvas ? TextScreen::Rows : pic.rows;
  return writeGif(job.art, screenRows, job.options.baud, job.font, os, error, gif);
}

bool writeCastFile(const ExportJob& job, std::ostream& os, std::string& error) {
  return writeCast(job.art, job.options.baud, os, error);
}

// Converts the file's text without drawing it, so layout and canvas height play no part.
bool writeBig5File(const ExportJob& job, std::ostream& os, std::string& error) {
  return convertToBig5(job.art, os, error);
}

bool writeBbsFile(const ExportJob& job, std::ostream& os, std::string& error) {
  const ExportOptions& o = job.options;
  return exportBbs(job.art, o.movie, o.baud, o.frameMicros, o.lineEnd, o.ending, os, error);
}

// A file refused before the output is opened: "" when the format takes it.
std::string takesAnyArt(const ArtFile&, const ExportOptions&) { return ""; }

// Judges art.kind, so it has to be asked after applyArtChoice has taken --from into account.
std::string bbsRefusal(const ArtFile& art, const ExportOptions&) {
  return art.kind.encoding == ArtEncoding::Cp437
             ? "CP437 art has no sound mapping to Big5: --to=bbs takes Big5 art (--from=big5 reads it so)"
             : "";
}

// --to=big5 reads UTF-8; a file that is no UTF-8 and looks like CP437 art is refused.
std::string big5Refusal(const ArtFile& art, const ExportOptions& o) {
  // An explicit --from skips the whole test. startsAsUtf8 comes last because it reads the file,
  // which is needed only when the guess was CP437.
  return o.from.empty() && art.kind.encoding == ArtEncoding::Cp437 && !startsAsUtf8(art)
             ? inQuotes(o.input) + " is CP437 art, which has no sound mapping to Big5 (--from=utf8 reads it as UTF-8 all the same)"
             : "";
}

// The formats of --to, one row each, in the order --help tells them.
struct ExportFormat {
  // Compared with --to letter for letter. runExportCommand also tests for "html", "gif" and "bbs"
  // by name, so renaming one of those rows means changing its checks too.
  const char* name;
  const char* extension;  // of the output file's default name
  const char* help;       // its lines in --help
  bool timed;             // plays the drawing at the line speed, which must then be finite
  bool glyphs;            // draws the cells with GNU Unifont's glyphs
  bool readsUtf8;         // reads UTF-8 art (--from=utf8) instead of taking the file as art
  std::string (*refuses)(const ArtFile& art, const ExportOptions& options);
  // On false, error holds the reason and os may already hold part of the output; the caller then
  // leaves without a commit.
  bool (*write)(const ExportJob& job, std::ostream& os, std::string& error);
};

// A new row shows up in the help, the name lists and the lookup by itself. html and bbs are not
// marked as timed, because they need a line speed only with --animate or --movie, which
// runExportCommand checks separately.
const ExportFormat kFormats[] = {
    {"utf8", ".utf8", "  --to=utf8            UTF-8 text with colour codes, for cat in a UTF-8 terminal\n", false, false,
     false, takesAnyArt, writeUtf8File},
    {"html", ".html",
     "  --to=html            one self-contained web page\n"
     "  --to=html --animate  a page that plays the drawing at --baud: play and pause,\n"
     "                       + and - for the speed, a scrubber (keys and mouse alike)\n",
     false, false, false, takesAnyArt, writeHtmlFile},
    {"png", ".png", "  --to=png             an image, 8x16 pixels a cell, glyphs from GNU Unifont\n", false, true, false,
     takesAnyArt, writePngFile},
    {"gif", ".gif", "  --to=gif             the playback as an animated GIF\n", true, true, false, takesAnyArt,
     writeGifFile},
    {"cast", ".cast", "  --to=cast            the playback as an asciicast v2 file (asciinema)\n", true, false, false,
     takesAnyArt, writeCastFile},
    {"big5", ".ans", "  --to=big5 --from=utf8  UTF-8 ANSI art back to a Big5 ANSI file\n", false, false, true,
     big5Refusal, writeBig5File},
    {"bbs", ".bbs",
     "  --to=bbs             a BBS article: one line a row, colour codes only\n"
     "  --to=bbs --movie     the drawing as a movie for the BBS pager, a frame every\n"
     "                       --frame=S seconds (0.1 to 3600, default 0.2) at --baud,\n"
     "                       ending in E (the end), --pause (P) or --loop\n",
     false, false, false, bbsRefusal, writeBbsFile},
};

// The formats' names or extensions as a list: "utf8, html, ... or bbs", ".utf8 .html ...".
std::string formatNames() {
  std::string list;
  // The last row is recognised by its address, so f must be a reference into kFormats; a copy
  // would never match and " or " would be lost.
  for (const ExportFormat& f : kFormats)
    list += (list.empty() ? "" : &f == std::end(kFormats) - 1 ? " or " : ", ") + std::string(f.name);
  return list;
}

std::string formatExtensions() {
  std::string list;
  for (const ExportFormat& f : kFormats) list += (list.empty() ? "" : " ") + std::string(f.extension);
  return list;
}

}  // namespace

std::vector<std::string> exportFormatNames() {
  std::vector<std::string> names;
  for (const ExportFormat& f : kFormats) names.push_back(f.name);
  return names;
}

// The rows keep references to o, which must outlive them. An option's function stores its value
// and returns "", or returns the text of the usage fault.
std::vector<OptionRow> exportOptionRows(ExportOptions& o) {
  // An option of --to=bbs alone: noted, then applied.
  auto bbs = [&o](const char* name, std::function<std::string(const std::string&)> apply) {
    // name and apply are copied because the returned function is called after this one has ended;
    // o is the caller's and stays a reference.
    return [&o, name, apply](const std::string& v) {
      // The first such option is kept for the message: with --loop --pause and another format, the
      // fault names --loop.
      if (o.bbsOnly.empty()) o.bbsOnly = name;
      return apply(v);
    };
  };
  auto text = [](std::string& into) {
    // The reference leads to the field of o itself, so it stays good after this call. Values are
    // stored unchecked; --to and --from are judged in runExportCommand, once the whole line is
    // known.
    return [&into](const std::string& v) {
      into = v;
      return std::string();
    };
  };
  std::string formats;
  for (const ExportFormat& f : kFormats) formats += f.help;
  return {
      {"--help", "-h", false, setsFlag(o.help), "", true},
      {"--to", nullptr, true, text(o.to), formats},
      {"--line-end", nullptr, true,
       bbs("--line-end",
           [&o](const std::string& v) {
             if (v != "crlf" && v != "lf") return "--line-end takes crlf or lf, not " + inQuotes(v);
             o.lineEnd = v == "lf" ? LineEnd::Lf : LineEnd::CrLf;
             return std::string();
           }),
       "  --line-end=crlf|lf   bbs: the line end (default crlf)\n"},
      {"--output", "-o", true,
       [&o](const std::string& v) {
         o.outPath = v;
         // Sets a name given with -o apart from one derived from FILE, which follows stricter
         // rules about replacing a file.
         o.haveOut = true;
         return v.empty() ? std::string("-o needs a file name") : std::string();
       },
       helpEntry("-o OUT", 23,
                 "the output file ('-': standard output); by default FILE's name with the format's extension (" +
                     formatExtensions() + "), never replacing a file that exists")},
      {"--force", "-f", false, setsFlag(o.force), "  -f, --force          replace an existing output file of the default name\n"},
      {"--from", nullptr, true, text(o.from),
       "  --from=big5|cp437    read FILE as Big5 or CP437 art (else guessed, and said)\n"},
      layoutOption(o.choice,
                   "  --layout=screen|canvas  the editor's 80x25 screen, line ends dropped, or a\n"
                   "                       canvas as tall as the art, line ends kept (else guessed)\n"),
      lineSpeedOption(o.baud, helpEntry("--baud=N", 23,
                                        "line speed of gif and cast, one of the steps " + lineSpeedSteps(" ", " (default)"))),
      ambiWidthOption(o.ambiWidth, "  --ambiwidth=double   utf8 for terminals that draw box lines two columns wide\n"),
      {"--fps", nullptr, true,
       [&o](const std::string& v) {
         char* end = nullptr;
         const long n = std::strtol(v.c_str(), &end, 10);
         // *end catches text after the number, as in "20x". An empty value needs its own test,
         // since strtol then stops at the closing zero as if all were well. A number too large for
         // long comes back as the largest one and fails the upper limit.
         if (v.empty() || *end || n < 1 || n > 100) return "--fps takes 1 to 100, not " + inQuotes(v);
         o.fps = static_cast<int>(n);
         return std::string();
       },
       "  --fps=N              gif: at most N frames a second (1 to 100, default 20)\n"},
      {"--scale", nullptr, true,
       [&o](const std::string& v) {
         if (v != "1" && v != "2") return "--scale takes 1 or 2, not " + inQuotes(v);
         // Just "1" and "2" get this far, so the one digit is the whole value.
         o.scale = v[0] - '0';
         return std::string();
       },
       "  --scale=2            png at twice the size\n"},
      {"--info", nullptr, false, setsFlag(o.info),
       "  --info               print how FILE is taken, its size and its SAUCE fields;\n"
       "                       of a movie for the BBS pager its frames and their time\n"},
      // Told in the lines of --to.
      {"--movie", nullptr, false, bbs("--movie", setsFlag(o.movie)), ""},
      {"--animate", nullptr, false, setsFlag(o.animate), ""},
      {"--frame", nullptr, true,
       bbs("--frame",
           [&o](const std::string& v) {
             // The range is tested on the parsed microseconds: "0.05" is well formed but gives
             // 50,000, below the tenth of a second asked for.
             if (!parseSeconds(v, o.frameMicros) || o.frameMicros < kBbsMinFrameMicros || o.frameMicros > kBbsMaxFrameMicros)
               return "--frame takes seconds from 0.1 to 3600, not " + inQuotes(v);
             return std::string();
           }),
       ""},
      {"--pause", nullptr, false, bbs("--pause",
                                      [&o](const std::string&) {
                                        // --pause and --loop set the same field, so the later one
                                        // on the line wins.
                                        o.ending = MovieEnd::Pause;
                                        return std::string();
                                      }),
       ""},
      {"--loop", nullptr, false, bbs("--loop",
                                     [&o](const std::string&) {
                                       o.ending = MovieEnd::Loop;
                                       return std::string();
                                     }),
       ""},
  };
}

void exportUsage(FILE* out) {
  std::fputs(
      "Usage: kobaltine export --to=FORMAT [-o OUT] [OPTION]... FILE\n"
      "       kobaltine export --info FILE\n"
      "Writes the picture FILE draws (or, for gif and cast, its playback) in another\n"
      "format. FILE is an ANSI file (the editor's buffers, exports and macro files, Big5\n"
      "articles, CP437 art) or a 4007-byte screen snapshot.\n"
      "\n",
      out);
  // The rows need options to refer to, even though printing the help applies none of them.
  ExportOptions scratch;
  printOptionHelp(out, exportOptionRows(scratch));
}

int runExportCommand(int argc, char** argv) {
  ExportOptions o;
  const std::vector<OptionRow> rows = exportOptionRows(o);
  const CommandLine line = parseCommandLine(argc, argv, rows);
  if (!line.error.empty()) return usageError(line.error);
  if (o.help) {
    exportUsage(stdout);
    return 0;
  }
  if (line.operands.size() > 1) return usageError("one FILE at a time");
  if (!line.operands.empty()) o.input = line.operands.front();
  if (o.input.empty()) return usageError("no FILE given");
  // Stays null only with --info. That branch returns before fmt is used below, so the later steps
  // may rely on it.
  const ExportFormat* fmt = nullptr;
  if (!o.info) {
    if (o.to.empty()) return usageError("--to=FORMAT is missing (" + formatNames() + ")");
    for (const ExportFormat& f : kFormats)
      if (o.to == f.name) fmt = &f;
    if (!fmt) return usageError("unknown format " + inQuotes(o.to) + " (" + formatNames() + ")");
    const std::string name = fmt->name;
    if (o.animate && name != "html") return usageError("--animate goes with --to=html");
    // A speed of 0 means no limit, which would leave a playback without any timing.
    if ((fmt->timed || o.animate) && o.baud == 0)
      return usageError("--to=" + name + " needs a finite line speed: --baud=0 is not allowed");
    if (fmt->readsUtf8 && o.from == "cp437")
      return fileError("CP437 art has no sound mapping to Big5: --to=" + name + " takes UTF-8 art (--from=utf8)");
    if (fmt->readsUtf8 && o.from == "big5")
      return usageError("--to=" + name + " reads UTF-8 art (--from=utf8); the file is Big5 already");
    if (!fmt->readsUtf8 && o.from == "utf8") return usageError("--from=utf8 goes with --to=big5");
    if (name != "gif" && o.fps != 0) return usageError("--fps goes with --to=gif");
    if (name != "bbs" && !o.bbsOnly.empty()) return usageError(o.bbsOnly + " goes with --to=bbs");
    if (name == "bbs" && !o.movie && o.bbsOnly != "" && o.bbsOnly != "--line-end")
      return usageError(o.bbsOnly + " goes with --movie");
    if (name == "bbs" && o.movie && o.baud == 0)
      return usageError("--movie needs a finite line speed: --baud=0 is not allowed");
  }
  if (!o.from.empty() && o.from != "utf8") {
    // Done before the file is opened, so a bad name for the encoding is a usage error even if FILE
    // doesn't exist.
    const std::string bad = parseFromChoice(o.from, o.choice);
    if (!bad.empty()) return usageError(bad);
  }

  std::string error;
  ArtFile art;
  if (!openArtFile(o.input, art, error)) return fileError(error);
  // With --info there is no format and the choice is applied as for art. A format that reads UTF-8
  // skips it, and the guess made on opening is left for its refusal to judge.
  const std::string note = !fmt || !fmt->readsUtf8 ? applyArtChoice(art, o.choice) : std::string();
  if (o.info) {
    printArtNote(note);
    ArtPicture pic;
    if (!drawArt(art, pic, error)) return fileError(error);
    noteCut(art, pic);
    printInfo(art, pic);
    printMovie(art);
    return 0;
  }
  if (!o.haveOut) o.outPath = defaultOutput(o.input, fmt->extension);

  Unifont font;
  // For formats without glyphs the font stays unloaded, so they work where Unifont is not
  // installed.
  if (fmt->glyphs && !loadFont(font, error)) return fileError(error);
  // Asked before the output is opened, so a refusal doesn't touch an existing file.
  if (const std::string refused = fmt->refuses(art, o); !refused.empty()) return fileError(refused);
  OutputFile out;
  // haveOut and force go along because a file of the default name is replaced only with --force.
  if (!out.open(OutputRequest{o.outPath, o.haveOut, o.force, o.input}, error)) return fileError(error);
  // Held back until here, so that a refusal or an output that can't be opened is reported without
  // the note in front of it.
  printArtNote(note);
  if (!fmt->write(ExportJob{art, o, font}, out.stream(), error)) return fileError(error);
  // The last step, after write has succeeded. Its own failure also counts, as the output is not in
  // place without it.
  if (!out.commit(error)) return fileError(error);
  return 0;
}

}  // namespace kob
