// Playing, viewing and copying read files in fixed-size chunks: memory stays flat whatever the
// line length, and a line end split across two chunks is still one line end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "console/file_access.h"
#include "macros/playback.h"
#include "test_support.h"

using kobtest::readFile;
using kobtest::writeFile;

namespace {

// The peak resident memory of this process so far, in kB.
long peakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

constexpr size_t kChunk = kob::InFile::kChunk;

}  // namespace

TEST(BoundedMemory, SixtyFourMebibytesWithoutLineEndsPlayInFlatMemory) {
  kobtest::StartedRig rig;
  {
    // Written in chunks: the test itself never holds the file either.
    std::ofstream f(rig.dir / "long.ans", std::ios::binary);
    std::string block;
    while (block.size() < (1u << 20)) block += "\x1b[5;5Hxy";
    block.resize(1u << 20);
    for (int i = 0; i < 64; ++i) f.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  const long before = peakKb();
  ASSERT_GT(before, 0) << "no VmHWM in /proc/self/status";
  rig.st().playFileName = "long.ans";
  kob::playFile(rig.ed.player());
  std::string source = "long.ans";
  EXPECT_EQ(kob::copyLines(rig.ed.recorder(), source, "copy.ans", "R"), 0);
  EXPECT_LT(peakKb() - before, 8 * 1024);
  EXPECT_EQ(rig.rowText(5, 5, 6), "xy");
  EXPECT_EQ(std::filesystem::file_size(rig.dir / "copy.ans"), (64u << 20) + 2);
}

TEST(BoundedMemory, LineEndsAcrossAChunkBoundary) {
  // A CR LF whose CR ends the first chunk, and a lone CR (part of its line) in the same place.
  const std::string first = "\x1b[2J" + std::string(kChunk - 5, 'x');
  const std::string crlf = first + "\r\n" + "tail";
  const std::string loneCr = first + "\r" + "tail";
  for (const bool split : {true, false}) {
    const std::string& file = split ? crlf : loneCr;
    kobtest::StartedRig rig;
    writeFile(rig.dir / "edge.ans", file);
    std::string source = "edge.ans";
    ASSERT_EQ(kob::copyLines(rig.ed.recorder(), source, "copy.ans", "R"), 0);
    EXPECT_EQ(readFile(rig.dir / "copy.ans"), file + "\r\n") << split;  // byte for byte

    rig.ed.con.setCursor(1, 1);
    rig.st().playFileName = "edge.ans";
    kob::playFile(rig.ed.player());
    // The same as the lines sent whole, without their line ends.
    kobtest::StartedRig ref;
    ref.ed.con.setCursor(1, 1);
    ref.ed.con.openConsole();
    ref.ed.con.consoleWrite(split ? first + "tail" : file);
    ref.ed.con.closeConsole();
    EXPECT_TRUE(rig.pictureBytes() == ref.pictureBytes()) << split << ": " << rig.rowText(24);
  }
}
