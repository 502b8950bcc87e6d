#include "files/art_kind.h"

#include "console/big5.h"
#include "console/cell_glyphs.h"

namespace kob {

const char* encodingName(ArtEncoding e) { return e == ArtEncoding::Cp437 ? "cp437" : "big5"; }
const char* layoutName(ArtLayout l) { return l == ArtLayout::Canvas ? "canvas" : "screen"; }

namespace {

// Where CP437 art has its drawing characters: shades, box lines and blocks 0xB0..0xDF, and the
// small squares and dots 0xF9, 0xFA, 0xFE.
constexpr bool isCp437Drawing(uint8_t b) { return (b >= 0xB0 && b <= 0xDF) || b == 0xF9 || b == 0xFA || b == 0xFE; }
constexpr bool isCursorFinal(uint8_t b) {
  return b == 'H' || b == 'f' || b == 'A' || b == 'B' || b == 'C' || b == 'D' || b == 's' || b == 'u';
}

}  // namespace

void ArtScanner::lineEnd() {
  if (lead_) ++ev_.unpaired;
  lead_ = 0;
  // The line that ends here: ten records is the cadence of an absolute trace.
  if (records_ == 10) ++ev_.tenRecordLines;
  ++ev_.lineEnds;
  lineOpen_ = true;
  records_ = 0;
  recordOpen_ = false;
}

void ArtScanner::text(uint8_t b) {
  if (lineOpen_) lineOpen_ = false;
  if (b >= 0x80) {
    ++ev_.highBytes;
    if (isCp437Drawing(b)) ++ev_.drawing;
  }
  if (lead_) {
    const uint8_t lead = lead_;
    lead_ = 0;
    if (isBig5Trail(b) && big5PairChar(lead, b) != 0) {
      ++ev_.pairs;
      if (b < 0x80) ++ev_.lowTrails;
      return;  // the pair is one character, counted with its lead
    }
    ++ev_.unpaired;
  }
  if (recordOpen_)
    recordOpen_ = false;
  else
    ++records_;
  if (isBig5Lead(b))
    lead_ = b;
  else if (b >= 0x80)
    ++ev_.unpaired;
}

void ArtScanner::sequenceEnd(uint8_t final, bool hadParams) {
  const bool first = seen_ <= 4;
  if (final == 'J' && first && hadParams) ev_.opensWithClear = true;
  if (isCursorFinal(final)) {
    ++ev_.cursorCodes;
    if (lineOpen_) ++ev_.movedLines;
    lineOpen_ = false;
    if (lead_) ++ev_.unpaired;  // the cursor moves on: the lead stays alone
    lead_ = 0;
    ++records_;
    recordOpen_ = true;
  } else if (final == 'm') {
    // An attribute code opens a record unless a position code just did.
    if (!recordOpen_) {
      ++records_;
      recordOpen_ = true;
    }
    lineOpen_ = false;
  } else {
    lineOpen_ = false;
  }
}

void ArtScanner::feed(std::string_view bytes) {
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    ++seen_;
    switch (state_) {
      case State::Text:
        if (b == 27) {
          state_ = State::Esc;
        } else if (b == '\n') {
          lineEnd();
        } else if (b == '\r') {
          // a CR alone says nothing
        } else if (b < 32) {
          if (lead_) ++ev_.unpaired;
          lead_ = 0;
        } else {
          text(b);
        }
        break;
      case State::Esc:
        if (b == '[') {
          state_ = State::Csi;
          csiParams_ = false;
        } else {
          state_ = State::Text;
          text(b);
        }
        break;
      case State::Csi:
        if ((b >= '0' && b <= '9') || b == ';') {
          csiParams_ = true;
        } else if (b >= 0x40 && b <= 0x7E) {
          state_ = State::Text;
          sequenceEnd(b, csiParams_);
        } else if (b < 0x20 || b >= 0x80) {
          state_ = State::Text;  // broken off: the byte is text again
          if (b == '\n')
            lineEnd();
          else if (b >= 0x80)
            text(b);
        }
        break;
    }
  }
}

bool isBufferName(std::string_view n) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (n.size() != 9 || n[4] < '1' || n[4] > '9') return false;
  const char* want = "logo?.buf";
  for (size_t i = 0; i < 9; ++i)
    if (i != 4 && lower(n[i]) != want[i]) return false;
  return true;
}

ArtKind decideArtKind(const ArtEvidence& ev, bool snapshot) {
  ArtKind k;
  k.evidence = ev;
  if (snapshot || ev.bufferName) {
    k.certain = true;
    return k;
  }
  // A screen export: ESC[2J, then lines that each place themselves (a column
  // scan splits every Big5 pair between two lines, so this goes before the encoding).
  if (ev.opensWithClear && ev.lineEnds > 0 && ev.movedLines + 1 >= ev.lineEnds) {
    k.certain = true;
    return k;
  }
  // CP437: few second bytes in the ASCII range (fewer than 15 in 100 pairs; two in five Big5
  // characters have one, and most of the Big5 blocks and lines, while in CP437 art a block is
  // seldom followed by a letter), and the high bytes either fail to pair or nearly all fall
  // where CP437 keeps its drawing characters.
  const bool fewLowTrails = ev.lowTrails * 100 < ev.pairs * 15 + 1;
  if (ev.highBytes > 0 && fewLowTrails &&
      (ev.unpaired * 10 >= ev.highBytes || ev.drawing * 10 >= ev.highBytes * 9))
    k.encoding = ArtEncoding::Cp437;
  if (k.encoding == ArtEncoding::Cp437) {
    k.layout = ArtLayout::Canvas;  // the editor writes no CP437
    return k;
  }
  // No line end at all: the editor's relative traces and macro files; a file of plain text
  // without line ends draws the same either way.
  if (ev.lineEnds == 0) {
    k.certain = ev.cursorCodes > 0 || ev.highBytes == 0;
    return k;
  }
  // Lines the editor's absolute trace would have made: opened by a position code, or ten
  // records long.
  const uint64_t editorLines = ev.movedLines > ev.tenRecordLines ? ev.movedLines : ev.tenRecordLines;
  if (editorLines * 2 >= ev.lineEnds) {
    k.certain = editorLines * 10 >= ev.lineEnds * 9;
    return k;
  }
  k.layout = ArtLayout::Canvas;
  return k;
}

ArtKind decideArtKind(std::string_view bytes, bool snapshot) {
  ArtScanner s;
  s.feed(bytes);
  return decideArtKind(s.evidence(), snapshot);
}

std::string parseFromChoice(const std::string& value, ArtChoice& choice) {
  if (value != "big5" && value != "cp437") return "--from takes big5, cp437 or utf8, not '" + value + "'";
  choice.from = value;
  return {};
}

std::string parseLayoutChoice(const std::string& value, ArtChoice& choice) {
  if (value != "screen" && value != "canvas") return "--layout takes screen or canvas, not '" + value + "'";
  choice.layout = value;
  return {};
}

ArtKind chooseArtKind(ArtKind kind, const ArtChoice& choice, std::string_view fileName, std::string& note) {
  note.clear();
  const bool givenFrom = choice.from == "big5" || choice.from == "cp437";
  const bool givenLayout = !choice.layout.empty();
  if (givenFrom) kind.encoding = choice.from == "cp437" ? ArtEncoding::Cp437 : ArtEncoding::Big5;
  if (givenLayout) kind.layout = choice.layout == "canvas" ? ArtLayout::Canvas : ArtLayout::Screen;
  if (kind.certain || (givenFrom && givenLayout)) return kind;
  std::string other;
  if (!givenFrom) other += kind.encoding == ArtEncoding::Big5 ? "--from=cp437" : "--from=big5";
  if (!givenLayout) {
    if (!other.empty()) other += " or ";
    other += kind.layout == ArtLayout::Screen ? "--layout=canvas" : "--layout=screen";
  }
  note = "kobaltine: took '";
  note += fileName;
  note += "' for ";
  note += encodingName(kind.encoding);
  note += " art in the ";
  note += layoutName(kind.layout);
  note += " layout; ";
  note += other;
  note += " reads it otherwise";
  return kind;
}

}  // namespace kob
