// What an ANSI art file is taken for: its encoding (Big5 or CP437) and its layout (the editor's
// 80x25 screen, whose line ends are record separators, or a canvas, where line ends move the
// cursor as on a terminal). One decision from the file's bytes, for play, export and --info.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kob {

enum class ArtEncoding : uint8_t { Big5, Cp437 };
enum class ArtLayout : uint8_t { Screen, Canvas };

const char* encodingName(ArtEncoding e);
const char* layoutName(ArtLayout l);

// What the scan of a file's bytes counted, and what it makes of them.
struct ArtEvidence {
  uint64_t highBytes = 0;     // bytes 0x80..0xFF
  uint64_t pairs = 0;         // Big5 pairs, colour codes between the two bytes allowed
  uint64_t lowTrails = 0;     // pairs whose second byte is 0x40..0x7E
  uint64_t unpaired = 0;      // high bytes that begin no pair and end none
  uint64_t drawing = 0;       // high bytes where CP437 has its blocks, shades and lines
  uint64_t lineEnds = 0;      // LF bytes
  uint64_t cursorCodes = 0;   // ESC[..H f A B C D s u
  uint64_t movedLines = 0;    // lines (after a LF) whose first code moves the cursor before any text
  uint64_t tenRecordLines = 0;  // lines of exactly ten records: the absolute trace's cadence
  bool opensWithClear = false;  // the first bytes are ESC[2J, as a screen export begins
  bool bufferName = false;      // named as the editor names its buffers, Logo1.Buf to Logo9.Buf
};

// Whether a file name (without its folder) is one of the editor's buffer names, in any case.
bool isBufferName(std::string_view fileName);

struct ArtKind {
  ArtEncoding encoding = ArtEncoding::Big5;
  ArtLayout layout = ArtLayout::Screen;
  // Nothing was guessed: plainly one of the editor's own files (a snapshot, a screen export, a
  // buffer or macro file), or text that reads the same either way.
  bool certain = false;
  ArtEvidence evidence;
};

// Reads the bytes of a picture in pieces and counts the evidence; a sequence or a Big5 pair may
// be split between pieces.
class ArtScanner {
 public:
  void feed(std::string_view bytes);
  const ArtEvidence& evidence() const { return ev_; }

 private:
  void lineEnd();
  void text(uint8_t b);
  void sequenceEnd(uint8_t final, bool hadParams);

  ArtEvidence ev_;
  enum class State : uint8_t { Text, Esc, Csi } state_ = State::Text;
  uint64_t seen_ = 0;      // bytes fed
  uint8_t lead_ = 0;       // a lead byte waiting for its trail
  bool lineOpen_ = false;  // after a LF, before the line's first text or code
  int records_ = 0;        // records counted on the current line
  bool recordOpen_ = false;  // a position code began a record that text continues
  bool csiParams_ = false;
};

// The kind the evidence points to; snapshot: the file is a 4007-byte screen snapshot.
ArtKind decideArtKind(const ArtEvidence& ev, bool snapshot);
ArtKind decideArtKind(std::string_view bytes, bool snapshot = false);

// The user's choices: empty strings leave the decision to the file.
struct ArtChoice {
  std::string from;    // "big5", "cp437" ("utf8" is a conversion, not a reading)
  std::string layout;  // "screen", "canvas"
};

// The values of --from (big5, cp437) and --layout (screen, canvas) into a choice: "" when the
// value is good, else what is wrong.
std::string parseFromChoice(const std::string& value, ArtChoice& choice);
std::string parseLayoutChoice(const std::string& value, ArtChoice& choice);

// The kind after the user's choices, and the one line for stderr when something was guessed
// (empty when nothing was): what the file was taken for and the options that read it otherwise.
ArtKind chooseArtKind(ArtKind kind, const ArtChoice& choice, std::string_view fileName, std::string& note);

}  // namespace kob
