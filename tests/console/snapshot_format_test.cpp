// The snapshot file's bytes, read back as cells.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "console/snapshot_format.h"

namespace {

using kob::Snapshot;
using kob::TextScreen;

// Checks the snapshot format in both directions against one fixed pattern: the encoder's output
// must equal the bytes file() builds by hand, and read() must take such bytes back as cells. The
// pattern depends on the index alone, so each call gives an equal screen. Neighbouring bytes in a
// row differ by 7, and i / 160 shifts each row by one more, so a misplaced byte or row shows up.
TextScreen patternScreen() {
  TextScreen s;
  for (int i = 0; i < TextScreen::Bytes; ++i) s.setScreenByte(i, static_cast<uint8_t>(i * 7 + i / 160));
  return s;
}

// A header with the mark and a count, then that many bytes of the pattern screen.
std::string file(int count, int bytes) {
  // The list form keeps the zero bytes, at which a plain literal would end. The count goes low
  // byte first: 4000 is 0x0FA0, so A0, then 0F.
  std::string f = {'\xFD', '\x00', '\xB0', '\x00', '\x00', static_cast<char>(count & 0xFF), static_cast<char>(count >> 8)};
  f.append(reinterpret_cast<const char*>(patternScreen().data()), static_cast<size_t>(bytes));
  return f;
}

TEST(SnapshotFormat, WholeScreenFileIsTheHeaderAndEveryCell) {
  const TextScreen screen = patternScreen();
  const std::string bytes = kob::encodeSnapshot(screen);
  ASSERT_EQ(bytes.size(), 4007u);
  EXPECT_EQ(bytes, file(4000, 4000));
  std::array<uint8_t, kob::kSnapshotFileBytes> fixed{};
  kob::encodeSnapshot(screen, fixed);
  EXPECT_EQ(std::string(fixed.begin(), fixed.end()), bytes);
}

TEST(SnapshotFormat, ReadTakesTheCountedCellsAndTellsWhichRowsItHolds) {
  const struct {
    const char* what;
    std::string bytes;
    bool ok;
    // A row is 160 bytes, so 3839 bytes make 23 whole rows with 159 left over. After a failed read
    // it is 0, and holdsRows(0) must still be true.
    int rowsHeld;  // the most rows held whole
  } cases[] = {
      {"whole screen", file(4000, 4000), true, 25},
      {"24 rows", file(3840, 3840), true, 24},
      {"one byte short of 24 rows", file(3839, 3839), true, 23},
      {"a count past the screen reads the screen", file(0xFFFF, 4000), true, 25},
      {"more bytes than counted", file(160, 4000), true, 1},
      {"no cells", file(0, 0), true, 0},
      {"file ends before the counted bytes", file(100, 99), false, 0},
      {"no mark", "\x01" + file(4000, 4000).substr(1), false, 0},
      {"header cut short", file(4000, 4000).substr(0, 5), false, 0},
  };
  const TextScreen screen = patternScreen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.bytes);
    Snapshot snap;
    ASSERT_EQ(snap.read(in), c.ok);
    for (int rows = 0; rows <= 25; ++rows) EXPECT_EQ(snap.holdsRows(rows), rows <= c.rowsHeld) << rows;
    if (c.rowsHeld > 0) {
      EXPECT_EQ(snap.readChar(1, 1), screen.readChar(1, 1));
      EXPECT_EQ(snap.readChar(c.rowsHeld, 80), screen.readChar(c.rowsHeld, 80));
    }
  }
}

}  // namespace
