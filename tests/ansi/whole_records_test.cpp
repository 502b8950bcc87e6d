// Trace records are written whole or not at all: a write cut short is undone and counts for
// nothing, and a trace file whose folder was removed is noticed and made again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "ansi/trace.h"
#include "macros/playback.h"
#include "test_support.h"

using kobtest::pos;
using kobtest::readFile;

namespace {

// A file-size limit for the test process: a write past it is cut short (SIGXFSZ ignored), as
// on a full disk.
class SizeLimit {
 public:
  explicit SizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = saved_;
    r.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &r);
  }
  ~SizeLimit() { lift(); }
  void lift() {
    if (lifted_) return;
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, oldHandler_);
    lifted_ = true;
  }

 private:
  struct rlimit saved_ {};
  sighandler_t oldHandler_ = SIG_DFL;
  bool lifted_ = false;
};

}  // namespace

TEST(WholeRecords, CutWriteIsUndoneAndLeavesCountAndReferenceAlone) {
  for (char coord : {'1', '0'}) {
    kobtest::StartedRig rig;
    rig.trace('K');
    rig.st().coordMode = coord;
    rig.plat.feedText("ab");
    rig.loop();
    const std::string whole = rig.buf();
    const auto count = rig.st().recordCount;
    const auto refRow = rig.st().refRow, refCol = rig.st().refCol;
    {
      // Room for two bytes more: the next record (a position code and a byte) is cut short.
      SizeLimit limit(whole.size() + 2);
      rig.st().cursorRow = 5;
      rig.st().cursorCol = 9;
      rig.plat.feedText("c");
      rig.loop();
      EXPECT_EQ(rig.buf(), whole) << coord;  // no fragment stays
      EXPECT_EQ(rig.st().recordCount, count) << coord;
      EXPECT_EQ(rig.st().refRow, refRow) << coord;
      EXPECT_EQ(rig.st().refCol, refCol) << coord;
      EXPECT_EQ(rig.ed.con.readChar(5, 9), 'c');  // the picture has the character all the same
    }
    // Space again: the next record is whole and placed from the old reference.
    rig.st().cursorRow = 5;
    rig.st().cursorCol = 10;
    rig.plat.feedText("d");
    rig.loop();
    const std::string code = coord == '1' ? pos(5, 10) : "\x1b[7C\x1b[4B";
    EXPECT_EQ(rig.buf(), whole + code + "d") << coord;
  }
}

TEST(WholeRecords, RemovedFolderIsNoticedOnceAndTracingGoesOnWhenItIsBack) {
  kobtest::StartedRig rig;
  rig.trace('K');
  rig.plat.feedText("a");
  rig.loop();
  const auto folder = rig.dir.path();
  std::filesystem::remove_all(folder);
  rig.plat.tones.clear();
  rig.plat.feedText("bc");
  rig.loop();
  EXPECT_EQ(rig.cue1Count(), 1);  // told once, not for every key
  EXPECT_EQ(rig.st().recordCount, 1);

  std::filesystem::create_directory(folder);
  rig.plat.feedText("d");
  rig.loop();
  EXPECT_EQ(rig.buf(), pos(1, 4) + "d");
  EXPECT_EQ(rig.st().recordCount, 2);
}

TEST(WholeRecords, APlayedFileWhoseLineEndIsRefusedLeavesTheTraceFileOpenWithItsFailure) {
  kobtest::StartedRig rig;
  rig.trace('K');
  rig.plat.feedText("a");
  rig.loop();
  const std::string whole = rig.buf();
  kobtest::writeFile(rig.dir / "m.mac", "\x1b[3;3HW");
  rig.st().playFileName = "m.mac";
  rig.plat.tones.clear();
  {
    SizeLimit limit(whole.size());  // full: not even the line end goes in
    kob::playFile(rig.ed.player());
  }
  EXPECT_EQ(rig.buf(), whole);
  EXPECT_EQ(rig.ed.con.readChar(3, 3), ' ');  // nothing drawn
  EXPECT_EQ(rig.cue1Count(), 1);
  // Neither closed nor opened again, so the failure is still known: the next record that fails
  // is no new failure to tell the user about.
  EXPECT_TRUE(rig.ed.trace.file().isOpen());
  EXPECT_TRUE(rig.ed.trace.file().failed());
}
