// Only regular files are read or written: a folder, a pipe or a device in a file's place is a
// file that exists but cannot be used, and nothing blocks on it. The editor's fixed names are
// never written through a symbolic link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ansi/trace.h"
#include "console/fatal.h"
#include "files/buffer_files.h"
#include "macros/macro_dialog.h"
#include "macros/playback.h"
#include "test_support.h"

using kobtest::readFile;
using kobtest::writeFile;
namespace fs = std::filesystem;

namespace {

enum class Odd { Pipe, Folder, Device };

void makeOdd(const fs::path& p, Odd kind) {
  fs::remove_all(p);
  switch (kind) {
    case Odd::Pipe:
      ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
      break;
    case Odd::Folder:
      fs::create_directory(p);
      break;
    case Odd::Device:
      fs::create_symlink("/dev/zero", p);
      break;
  }
}

}  // namespace

TEST(RegularFiles, OddFilesAreRefusedWithoutBlocking) {
  for (Odd kind : {Odd::Pipe, Odd::Folder, Odd::Device}) {
    const int k = static_cast<int>(kind);
    kobtest::StartedRig rig;
    makeOdd(rig.dir / "odd.ans", kind);
    EXPECT_EQ(static_cast<int>(kob::checkFile(rig.ed.fileNames(), "odd.ans")), 3) << k;  // exists, cannot be used
    EXPECT_EQ(kob::canOpenFile(rig.ed.fileNames(), "odd.ans"), 0) << k;

    std::string source = "odd.ans";
    EXPECT_EQ(kob::copyLines(rig.ed.recorder(), source, "out.txt", "R"), 1) << k;
    writeFile(rig.dir / "in.txt", "line\r\n");
    source = "in.txt";
    EXPECT_EQ(kob::copyLines(rig.ed.recorder(), source, "odd.ans", "A"), 1) << k;

    rig.plat.tones.clear();
    rig.st().playFileName = "odd.ans";
    kob::playFile(rig.ed.player());
    EXPECT_EQ(rig.cue1Count(), 1) << k;

    EXPECT_NE(rig.ed.con.tryLoadScreen("odd.ans"), kob::Console::LoadResult::Ok) << k;
    EXPECT_FALSE(rig.ed.con.trySaveScreen("odd.ans")) << k;
  }
}

TEST(RegularFiles, OddConfigurationStopsTheStartAsUnreadable) {
  for (Odd kind : {Odd::Pipe, Odd::Folder, Odd::Device}) {
    kobtest::EditorRig rig(false);
    makeOdd(rig.dir / "Active.Cfg", kind);
    const auto r = rig.run();
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.message.find("cannot be read"), std::string::npos) << r.message;
  }
}

// Links in the place of the editor's own files: the file behind the link keeps its bytes.
TEST(RegularFiles, FixedNamesAreNeverWrittenThroughALink) {
  struct Case {
    const char* what;
    const char* name;
    std::function<void(kobtest::StartedRig&)> act;
  } cases[] = {
      {"buffer emptied", "Logo3.Buf", [](kobtest::StartedRig& rig) { kob::emptyBufferFile(rig.ed.recorder(), "3"); }},
      {"trace buffer emptied", "Logo4.Buf",
       [](kobtest::StartedRig& rig) {
         rig.trace('K', '4');
         rig.plat.feedText("x");
         rig.loop();
       }},
      {"copy", "Copys.Buf",
       [](kobtest::StartedRig& rig) {
         std::string source = "Logo1.Buf";
         EXPECT_EQ(kob::copyLines(rig.ed.recorder(), source, "Copys.Buf", "R"), 1);
       }},
      {"temporary copy", "@temp@.@@@",
       [](kobtest::StartedRig& rig) {
         std::string source = "Logo1.Buf";
         EXPECT_EQ(kob::copyLines(rig.ed.recorder(), source, "Logo1.Buf", "A"), 1);
       }},
      {"configuration", "Active.Cfg",
       [](kobtest::StartedRig& rig) {
         rig.plat.feedText("0");
         rig.plat.feed(kob::keys::Enter);
         kob::macroDialog(rig.ed);
         EXPECT_EQ(rig.cue1Count(), 1);  // the rewrite is refused
       }},
      {"snapshot", "screen.sav", [](kobtest::StartedRig& rig) { rig.ed.con.saveScreen("screen.sav"); }},
  };
  for (const auto& c : cases) {
    kobtest::StartedRig rig;
    writeFile(rig.dir / "Logo1.Buf", "abc\r\n");
    writeFile(rig.dir / "users.txt", "the user's own file");
    fs::remove(rig.dir / c.name);
    fs::create_symlink(rig.dir / "users.txt", rig.dir / c.name);
    rig.plat.tones.clear();
    c.act(rig);
    EXPECT_EQ(readFile(rig.dir / "users.txt"), "the user's own file") << c.what;
    EXPECT_TRUE(fs::is_symlink(rig.dir / c.name)) << c.what;
  }
}
