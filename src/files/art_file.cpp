/*
 * Opens an art file, works out what kind of picture it holds, and turns its bytes into one
 * finished picture or a run of timed frames. openArtFile comes first: it fills the ArtFile with
 * the path, the picture's length without its SAUCE tail and the kind, and applyArtChoice may then
 * change the kind. drawArt and animateArt read the file again by that path and take one of three
 * routes: pager movie, stored snapshot, or a byte stream fed to a console through streamArt.
 * Failures return false with a message in error.
 */
#include "files/art_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "console/ansi_console.h"
#include "console/snapshot_format.h"
#include "console/timeline.h"
#include "files/pager_movie.h"

namespace kob {

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr uint64_t kKindScanBytes = 4 * 1024 * 1024;
constexpr size_t kSauceRecord = 128;
constexpr size_t kCommentLine = 64;
// The longest end a SAUCE record can take: the Ctrl-Z, a comment block of 255 lines, the record.
constexpr size_t kMaxTail = 1 + 5 + 255 * kCommentLine + kSauceRecord;

// SAUCE text fields have a fixed width; the spaces or NULs that pad them on the right are cut, so
// a blank field comes back empty.
std::string field(std::string_view rec, size_t at, size_t len) {
  std::string s(rec.substr(at, len));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::string quoted(const std::filesystem::path& p) {
  std::string s(1, '\'');
  s.append(p.string());
  s.push_back('\'');
  return s;
}

}  // namespace

// Hands the picture to sink in pieces of at most kChunk bytes and stops at pictureBytes, so the
// SAUCE tail never reaches a console. A piece is valid only during the call, since the buffers are
// used again.
bool streamArt(const ArtFile& art, const std::function<void(std::string_view)>& sink,
                   std::string& error) {
  std::ifstream in(art.path, std::ios::binary);
  if (!in) {
    error = quoted(art.path) + ": " + std::strerror(errno);
    return false;
  }
  std::vector<char> buf(kChunk);
  std::string out;
  out.reserve(kChunk);
  LineEndDropper drop;
  // Canvas art keeps its line ends; for other layouts they go through one dropper that lives
  // across chunks, so a CR LF split between two reads is still recognised.
  const bool keep = art.kind.layout == ArtLayout::Canvas;
  uint64_t left = art.pictureBytes;
  while (left > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(left, kChunk));
    in.read(buf.data(), static_cast<std::streamsize>(want));
    const size_t got = static_cast<size_t>(in.gcount());
    // A file that ends sooner than pictureBytes just ends the picture here; only bad() below
    // counts as a read error.
    if (got == 0) break;
    left -= got;
    if (keep) {
      sink(std::string_view(buf.data(), got));
      continue;
    }
    out.clear();
    drop.feed(std::string_view(buf.data(), got), out);
    if (!out.empty()) sink(out);
  }
  if (in.bad()) {
    error = quoted(art.path) + ": read error";
    return false;
  }
  out.clear();
  // A CR that was the picture's last byte is still held and comes out only now. For Canvas art
  // nothing was fed, so nothing is added.
  drop.finish(out);
  if (!out.empty()) sink(out);
  return true;
}

namespace {

// An exported snapshot file is a whole screen: the cell bytes after the header, whatever its count.
bool loadSnapshot(const ArtFile& art, TextScreen& screen, std::string& error) {
  std::ifstream in(art.path, std::ios::binary);
  std::vector<char> buf(kSnapshotFileBytes);
  in.read(buf.data(), kSnapshotFileBytes);
  // Also catches a file that could not be opened, as the count is then 0.
  if (in.gcount() != kSnapshotFileBytes) {
    error = quoted(art.path) + ": read error";
    return false;
  }
  std::memcpy(screen.data(), buf.data() + kSnapshotHeaderBytes, TextScreen::Bytes);
  return true;
}

}  // namespace

// Length of everything at the end of tail that is not picture, 0 when there is no record; info is
// then left untouched. With two comment lines and a Ctrl-Z it is 128 + (5 + 2 * 64) + 1 = 262.
uint64_t sauceLength(std::string_view tail, SauceInfo* info) {
  if (tail.size() < kSauceRecord) return 0;
  const std::string_view rec = tail.substr(tail.size() - kSauceRecord);
  if (rec.substr(0, 7) != "SAUCE00") return 0;
  uint64_t len = kSauceRecord;
  // A comment block of n lines ("COMNT" and 64 bytes a line) may stand before the record.
  const size_t n = static_cast<uint8_t>(rec[104]);
  const size_t block = 5 + n * kCommentLine;
  // The count alone is not believed: without room for the block and its "COMNT" mark, only the
  // record itself is cut off.
  if (n > 0 && tail.size() >= kSauceRecord + block &&
      tail.substr(tail.size() - kSauceRecord - block, 5) == "COMNT")
    len += block;
  if (tail.size() > len && tail[tail.size() - len - 1] == '\x1a') ++len;
  if (info) {
    info->present = true;
    info->title = field(rec, 7, 35);
    info->author = field(rec, 42, 20);
    info->group = field(rec, 62, 20);
    info->date = field(rec, 82, 8);
    info->font = field(rec, 106, 22);
    const auto byte = [&](size_t at) { return static_cast<int>(static_cast<uint8_t>(rec[at])); };
    info->dataType = byte(94);
    info->fileType = byte(95);
    // Two-byte numbers are stored low byte first: 0x40 0x01 gives 64 + 256 = 320.
    info->width = byte(96) | byte(97) << 8;
    info->height = byte(98) | byte(99) << 8;
    info->flags = byte(105);
  }
  return len;
}

// Removes CR LF pairs and lone LFs but keeps a lone CR. A CR is held until the next byte shows
// which it is: "A\r\nB" gives "AB", "A\rB" stays, and "\r\r\n" gives one CR.
void LineEndDropper::feed(std::string_view bytes, std::string& out) {
  for (char ch : bytes) {
    if (heldCr_) {
      heldCr_ = false;
      if (ch == '\n') continue;
      out.push_back('\r');
    }
    if (ch == '\r')
      heldCr_ = true;
    else if (ch != '\n')
      out.push_back(ch);
  }
}

void LineEndDropper::finish(std::string& out) {
  if (heldCr_) out.push_back('\r');
  heldCr_ = false;
}

bool openArtFile(const std::filesystem::path& path, ArtFile& art, std::string& error) {
  art = ArtFile{};
  art.path = path;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = quoted(path) + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = quoted(path) + ": is a folder";
    return false;
  }
  // Tested before the file is opened, because opening a FIFO for reading would wait for a writer.
  if (!S_ISREG(st.st_mode)) {
    error = quoted(path) + ": not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = quoted(path) + ": " + std::strerror(errno);
    return false;
  }
  art.size = static_cast<uint64_t>(st.st_size);
  art.pictureBytes = art.size;
  const uint64_t tailLen = std::min<uint64_t>(art.size, kMaxTail);
  std::string tail(static_cast<size_t>(tailLen), '\0');
  in.seekg(static_cast<std::streamoff>(art.size - tailLen));
  in.read(tail.data(), static_cast<std::streamsize>(tailLen));
  if (static_cast<uint64_t>(in.gcount()) != tailLen) {
    error = quoted(path) + ": read error";
    return false;
  }
  // The tail is never longer than the file, so the subtraction cannot wrap.
  art.pictureBytes -= sauceLength(tail, &art.sauce);
  // The size is compared first: with a shorter file the index would wrap. kMaxTail has to stay at
  // least kSnapshotFileBytes for the same reason.
  if (art.size == kSnapshotFileBytes && static_cast<uint8_t>(tail[tail.size() - kSnapshotFileBytes]) == kSnapshotMark)
    art.snapshot = true;
  // The kind from the first bytes of the picture: a few MiB tell it as well as the whole.
  ArtScanner scan;
  in.clear();
  in.seekg(0);
  std::vector<char> buf(kChunk);
  uint64_t left = std::min<uint64_t>(art.pictureBytes, kKindScanBytes);
  bool movie = false;
  for (bool first = true; left > 0 && !art.snapshot; first = false) {
    in.read(buf.data(), static_cast<std::streamsize>(std::min<uint64_t>(left, kChunk)));
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    left -= got;
    scan.feed(std::string_view(buf.data(), got));
    // Only the first chunk, at most 64 KiB, is tested for a movie; the scanner sees them all.
    if (first) movie = isPagerMovie(std::string_view(buf.data(), got));
  }
  ArtEvidence ev = scan.evidence();
  ev.bufferName = isBufferName(path.filename().string());
  art.kind = decideArtKind(ev, art.snapshot);
  // A movie for the BBS pager plays as the pager plays it: nothing to guess.
  if (movie) art.kind.certain = true;
  return true;
}

std::string applyArtChoice(ArtFile& art, const ArtChoice& choice) {
  std::string note;
  art.kind = chooseArtKind(art.kind, choice, art.path.string(), note);
  return note;
}

void printArtNote(const std::string& note) {
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
}

// Rows count from 1. A space in any attribute but 0x07 counts as used, so a bar of plain
// background colour is not lost.
bool rowUsed(const TextScreen& screen, int row) {
  for (int c = 1; c <= TextScreen::Cols; ++c)
    if (screen.readChar(row, c) != ' ' || screen.readAttr(row, c) != 0x07) return true;
  return false;
}

CellOptions artCellOptions(const ArtFile& art) {
  CellOptions o;
  o.cp437 = art.kind.encoding == ArtEncoding::Cp437;
  o.iceColours = art.sauce.iceColours();
  return o;
}

namespace {

// A movie for the BBS pager gives the frames the pager shows, played once; movie is false for
// any other file.
bool pagerMovieFrames(const ArtFile& art, const FrameSink& frame, bool& movie, std::string& error) {
  // The result tells only whether the file could be read; callers must look at movie to learn
  // whether frames were given.
  movie = false;
  if (art.snapshot) return true;
  MappedFile mapped;
  if (!mapped.open(art.path, art.pictureBytes, error)) return false;
  if (!isPagerMovie(mapped.bytes())) return true;
  movie = true;
  runPagerMovie(mapped.bytes(), frame);
  return true;
}

}  // namespace

// Starts from an empty picture, so nothing of an earlier one remains.
bool drawArt(const ArtFile& art, ArtPicture& picture, std::string& error) {
  picture = ArtPicture{};
  picture.look = artCellOptions(art);
  bool movie = false;
  // Each frame replaces the one before, so a movie's picture is its last frame.
  if (!pagerMovieFrames(art, [&](const TextScreen& s, int64_t) { picture.screen = s; }, movie, error)) return false;
  if (!movie && !art.snapshot && art.kind.layout == ArtLayout::Canvas) {
    picture.onCanvas = true;
    CanvasConsole con(picture.canvas);
    con.open();
    if (!streamArt(art, [&](std::string_view b) { con.write(b); }, error)) return false;
    con.close();
    picture.rows = picture.canvas.rows();
    return true;
  }
  if (!movie && art.snapshot) {
    if (!loadSnapshot(art, picture.screen, error)) return false;
  } else if (!movie) {
    AnsiConsole con(picture.screen);
    con.open();
    if (!streamArt(art, [&](std::string_view b) { con.write(b); }, error)) return false;
    con.close();
  }
  // Row 25 is counted only when something stands on it; otherwise the picture is 24 rows high.
  picture.rows = rowUsed(picture.screen, 25) ? 25 : 24;
  return true;
}

// The speed and frame interval matter only for streamed art: a movie brings its own frames, and a
// snapshot is a single frame at time 0.
bool animateArt(const ArtFile& art, int bitsPerSecond, int64_t frameMicros, const FrameSink& frame,
                std::string& error) {
  bool movie = false;
  if (!pagerMovieFrames(art, frame, movie, error)) return false;
  if (movie) return true;
  TextScreen screen;
  if (art.snapshot) {
    if (!loadSnapshot(art, screen, error)) return false;
    frame(screen, 0);
    return true;
  }
  if (art.kind.layout == ArtLayout::Canvas) screen.setScrollRows(TextScreen::Rows);
  AnsiConsole con(screen);
  // Every frame is the same screen object, which later bytes go on changing; a sink that wants to
  // keep one must copy it, as drawArt's does.
  Timeline timeline(con, bitsPerSecond, frameMicros, [&](int64_t at, bool) { frame(screen, at); });
  con.open();
  if (!streamArt(art, [&](std::string_view b) { timeline.feed(b); }, error)) return false;
  timeline.end();
  con.close();
  return true;
}

}  // namespace kob
