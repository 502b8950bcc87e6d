/*
 * Converts a text screen to and from its snapshot bytes. Writing puts a fixed header before the
 * cells; reading checks only the mark and the count, then keeps the cells until applyTo copies
 * them onto a screen.
 */
#include "console/snapshot_format.h"

#include <algorithm>

namespace kob {

namespace {

// Segment 0xB000 and offset 0, then the count of a whole screen (0x0FA0), all low byte first.
constexpr std::array<uint8_t, kSnapshotHeaderBytes> kWholeScreenHeader = {kSnapshotMark, 0x00, 0xB0, 0x00, 0x00, 0xA0, 0x0F};

}  // namespace

void encodeSnapshot(const TextScreen& screen, std::span<uint8_t, kSnapshotFileBytes> file) {
  std::copy(kWholeScreenHeader.begin(), kWholeScreenHeader.end(), file.begin());
  std::copy(screen.data(), screen.data() + TextScreen::Bytes, file.begin() + kSnapshotHeaderBytes);
}

std::string encodeSnapshot(const TextScreen& screen) {
  std::string file(kSnapshotFileBytes, '\0');
  // The span's extent is fixed, so the string must already have exactly that size.
  encodeSnapshot(screen, std::span<uint8_t, kSnapshotFileBytes>(reinterpret_cast<uint8_t*>(file.data()), file.size()));
  return file;
}

Snapshot::Snapshot(const TextScreen& screen) : count_(TextScreen::Bytes) {
  std::copy(screen.data(), screen.data() + TextScreen::Bytes, bytes_.begin());
}

bool Snapshot::read(std::istream& in) {
  // Cleared first, so that after a failed read applyTo copies nothing.
  count_ = 0;
  std::array<uint8_t, kSnapshotHeaderBytes> h{};
  in.read(reinterpret_cast<char*>(h.data()), kSnapshotHeaderBytes);
  if (in.gcount() != kSnapshotHeaderBytes || h[0] != kSnapshotMark) return false;
  // Low byte first: 0xA0 and 0x0F give 160 + 15 * 256 = 4000, a whole screen.
  int count = h[5] | (h[6] << 8);
  if (count > TextScreen::Bytes) count = TextScreen::Bytes;  // never past screen memory
  in.read(reinterpret_cast<char*>(bytes_.data()), count);
  if (in.gcount() != count) return false;
  count_ = count;
  return true;
}

void Snapshot::applyTo(TextScreen& screen) const { std::copy(bytes_.begin(), bytes_.begin() + count_, screen.data()); }

}  // namespace kob
