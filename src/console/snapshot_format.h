// The whole-screen snapshot file, known here only: a 7-byte header (the mark 0xFD, segment
// 0xB000, offset 0, the number of screen bytes that follow) and the screen's cell bytes from
// offset 0, 4007 bytes for a whole screen. The cursor and the colours are not kept.
#pragma once
#include <array>
#include <cstdint>
#include <istream>
#include <span>
#include <string>

#include "console/text_screen.h"

namespace kob {

inline constexpr uint8_t kSnapshotMark = 0xFD;  // the header's first byte
inline constexpr int kSnapshotHeaderBytes = 7;
inline constexpr int kSnapshotFileBytes = kSnapshotHeaderBytes + TextScreen::Bytes;

// The file of a whole screen. The first form allocates nothing: the terminal keeps one ready
// for a signal.
void encodeSnapshot(const TextScreen& screen, std::span<uint8_t, kSnapshotFileBytes> file);
std::string encodeSnapshot(const TextScreen& screen);

// What a snapshot holds: the screen's cells from offset 0, the whole screen or as many bytes as
// a file's header counts.
class Snapshot {
 public:
  Snapshot() = default;
  // The whole screen.
  explicit Snapshot(const TextScreen& screen);

  // A snapshot file. False when the mark is missing or the file ends before the bytes its
  // header counts; a count beyond the screen reads the screen's worth.
  bool read(std::istream& in);

  // The bytes held, over the same offsets of screen; the rest of it stays as it was.
  void applyTo(TextScreen& screen) const;
  // Whether rows 1..rows are held whole.
  bool holdsRows(int rows) const { return count_ >= rows * TextScreen::Cols * 2; }
  // The character of a held cell (row 1..25, column 1..80).
  uint8_t readChar(int r, int c) const { return bytes_[static_cast<size_t>(TextScreen::offsetOf(r, c))]; }

 private:
  std::array<uint8_t, TextScreen::Bytes> bytes_{};
  int count_ = 0;
};

}  // namespace kob
