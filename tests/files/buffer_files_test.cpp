// The buffer files and the file checks, on real files and folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/buffer_files.h"
#include "test_support.h"

using kobtest::readFile;
using kobtest::writeFile;
namespace fs = std::filesystem;

namespace {

// An editor that has started up: the nine buffers exist, empty.
struct Started : kobtest::StartedRig {
  std::string buffer(int n) { return readFile(dir / ("Logo" + std::to_string(n) + ".Buf")); }
};

}  // namespace

TEST(CheckFile, ResultCodesOnRealFiles) {
  Started rig;
  writeFile(rig.dir / "Pic.Txt", "x");
  fs::create_directory(rig.dir / "Sub");
  writeFile(rig.dir / "Sub" / "In.Txt", "y");
  struct Case {
    std::string name;
    int want;
  };
  const Case cases[] = {
      {"Pic.Txt", 0},
      {"pic.txt", 0},          // any spelling reaches the file
      {"Pic.Txt   ", 0},       // trailing blanks are not part of the name
      {"sub\\in.txt", 0},      // DOS separators inside the work folder
      {"Missing.Txt", 1},
      {"sub/Missing.Txt", 1},
      {"", 2},
      {std::string(12, ' '), 2},  // Enter on an empty name field
      {std::string("a\0b", 3), 2},
      {"bad\tname", 2},
      {"NoSuchDir/Pic.Txt", 3},   // a folder of the path is missing
      {"Pic.Txt/inner", 3},       // a file used as a folder
      {"Sub", 3},                 // a folder is no file to read
      {"Sub/", 3},
      {"/", 3},
      {"sub/../PIC.TXT", 0},
      {std::string(300, 'a'), 2},           // longer than any file name may be
      {std::string(2100, 'a') + "/" + std::string(2100, 'b'), 2},  // a path longer than any
      {"con", 1},  // no console device among the files here: a name like any other
      {"CON ", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(static_cast<int>(kob::checkFile(rig.ed.fileNames(), c.name)), c.want) << "[" << c.name << "]";
  // Nothing was created by the checks.
  EXPECT_FALSE(fs::exists(rig.dir / "Missing.Txt"));
  EXPECT_EQ(kob::canOpenFile(rig.ed.fileNames(), "Missing.Txt"), 0);
  EXPECT_FALSE(fs::exists(rig.dir / "Missing.Txt"));
  EXPECT_EQ(kob::canOpenFile(rig.ed.fileNames(), "PIC.TXT"), 1);
  EXPECT_EQ(kob::canOpenFile(rig.ed.fileNames(), ""), 0);
  EXPECT_EQ(kob::canOpenFile(rig.ed.fileNames(), "Sub"), 0);
}

TEST(CheckFile, TheOpenTraceFileIsOpenForCheckFileButNotForCanOpenFile) {
  Started rig;
  ASSERT_TRUE(rig.ed.trace.file().open(rig.dir / "Logo5.Buf", false));
  EXPECT_EQ(static_cast<int>(kob::checkFile(rig.ed.fileNames(), "logo5.buf")), 0);
  EXPECT_EQ(kob::canOpenFile(rig.ed.fileNames(), "Logo5.Buf"), 0);
  EXPECT_EQ(kob::canOpenFile(rig.ed.fileNames(), "LOGO5.BUF"), 0);
  EXPECT_EQ(kob::canOpenFile(rig.ed.fileNames(), "Logo6.Buf"), 1);
  rig.ed.trace.file().close();
  EXPECT_EQ(kob::canOpenFile(rig.ed.fileNames(), "Logo5.Buf"), 1);
}

TEST(CheckFile, NoPermissionIsAnOtherFailure) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Started rig;
  writeFile(rig.dir / "Locked.Txt", "secret");
  fs::permissions(rig.dir / "Locked.Txt", fs::perms::none);
  EXPECT_EQ(static_cast<int>(kob::checkFile(rig.ed.fileNames(), "Locked.Txt")), 3);
  EXPECT_EQ(kob::canOpenFile(rig.ed.fileNames(), "Locked.Txt"), 0);
}

TEST(SystemFileCheck, CreatesExactlyTheMissingBuffers) {
  Started rig;
  for (int n = 1; n <= 9; ++n) writeFile(rig.dir / ("Logo" + std::to_string(n) + ".Buf"), "rec" + std::to_string(n));
  fs::remove(rig.dir / "Logo3.Buf");
  fs::remove(rig.dir / "Logo7.Buf");
  rig.ed.con.writeAt(10, 30, "under the notice");
  const std::string before = rig.screenBytes();
  rig.plat.tones.clear();

  kob::systemFileCheck(rig.ed.recorder());

  for (int n = 1; n <= 9; ++n) {
    if (n == 3 || n == 7) {
      EXPECT_TRUE(fs::exists(rig.dir / ("Logo" + std::to_string(n) + ".Buf"))) << n;
      EXPECT_EQ(rig.buffer(n), "") << n;
    } else {
      EXPECT_EQ(rig.buffer(n), "rec" + std::to_string(n)) << n;
    }
  }
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(rig.dir.path()))
    if (e.path().extension() == ".Buf") ++files;
  EXPECT_EQ(files, 9u);
  EXPECT_TRUE(rig.screenBytes() == before);  // the notice is gone, the cells are back
  EXPECT_TRUE(rig.plat.tones.empty());
}

// A platform that looks at the screen each time a buffer name is resolved, i.e. during the
// file work of the check.
class WatchingPlatform : public kob::ScriptedPlatform {
 public:
  using ScriptedPlatform::ScriptedPlatform;
  fs::path resolveName(std::string_view name) override {
    if (ed && name.substr(0, 4) == "Logo") row10.push_back(rowText(10));
    return ScriptedPlatform::resolveName(name);
  }
  std::string rowText(int r) const {
    std::string t;
    for (int c = 1; c <= 80; ++c) t.push_back(static_cast<char>(ed->con.readChar(r, c)));
    return t;
  }
  kob::Editor* ed = nullptr;
  std::vector<std::string> row10;
};

TEST(SystemFileCheck, ShowsItsNoticeDuringTheFileWork) {
  kobtest::TempFolder dir;
  writeFile(dir / "Active.Cfg", "");
  WatchingPlatform plat(dir.path());
  kob::Editor ed(plat);
  kob::startUp(ed);
  fs::remove(dir / "Logo2.Buf");
  plat.ed = &ed;
  kob::systemFileCheck(ed.recorder());
  const std::string notice = B5(".......系統檔案查核.......");
  ASSERT_GE(plat.row10.size(), 9u);
  for (const auto& r : plat.row10) EXPECT_NE(r.find(notice), std::string::npos);
  EXPECT_EQ(plat.rowText(10).find(notice), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "Logo2.Buf"));
}

TEST(SystemFileCheck, ReopensTheTraceFileForAppending) {
  Started rig;
  writeFile(rig.dir / "Logo4.Buf", "old");
  rig.st().traceFileName = "Logo4.Buf";
  rig.st().traceMode = 'N';
  ASSERT_TRUE(rig.ed.trace.file().open(rig.ed.platform.resolveName("Logo4.Buf"), false));
  kob::systemFileCheck(rig.ed.recorder());
  ASSERT_TRUE(rig.ed.trace.file().isOpen());
  rig.ed.trace.file().write("new");
  rig.ed.trace.file().close();
  EXPECT_EQ(rig.buffer(4), "oldnew");
}

TEST(SystemFileCheck, BothSpellingsReachOneBuffer) {
  Started rig;
  fs::remove(rig.dir / "Logo4.Buf");
  writeFile(rig.dir / "logo4.buf", "kept");
  kob::systemFileCheck(rig.ed.recorder());
  EXPECT_FALSE(fs::exists(rig.dir / "Logo4.Buf") && fs::exists(rig.dir / "logo4.buf") &&
               !fs::equivalent(rig.dir / "Logo4.Buf", rig.dir / "logo4.buf"));
  EXPECT_EQ(readFile(rig.dir / "logo4.buf"), "kept");
  EXPECT_EQ(static_cast<int>(kob::checkFile(rig.ed.fileNames(), "Logo4.Buf")), 0);
  kob::emptyBufferFile(rig.ed.recorder(), "4");
  EXPECT_EQ(readFile(rig.dir / "logo4.buf"), "");
}

TEST(SystemFileCheck, ABufferThatCannotBeCreatedLeavesTheEditorRunning) {
  Started rig;
  fs::remove(rig.dir / "Logo6.Buf");
  fs::remove(rig.dir / "Logo8.Buf");
  fs::create_directory(rig.dir / "Logo8.Buf");  // exists, but is no file: cannot be made a buffer
  fs::remove(rig.dir / "Logo9.Buf");
  rig.plat.tones.clear();
  kob::systemFileCheck(rig.ed.recorder());
  EXPECT_TRUE(fs::is_regular_file(rig.dir / "Logo6.Buf"));
  EXPECT_TRUE(fs::is_regular_file(rig.dir / "Logo9.Buf"));  // the check went on past buffer 8
  EXPECT_TRUE(fs::is_directory(rig.dir / "Logo8.Buf"));
  // One refusal cue (cue 1 is four tones) for the whole check.
  ASSERT_EQ(rig.plat.tones.size(), 4u);
  EXPECT_EQ(rig.plat.tones[0].first, 1900);
}

TEST(SystemFileCheck, AnUnreadableBufferKeepsItsBytes) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Started rig;
  writeFile(rig.dir / "Logo2.Buf", "records");
  fs::permissions(rig.dir / "Logo2.Buf", fs::perms::owner_write);
  kob::systemFileCheck(rig.ed.recorder());
  fs::permissions(rig.dir / "Logo2.Buf", fs::perms::owner_all);
  EXPECT_EQ(rig.buffer(2), "records");
}

TEST(SystemFileCheck, AReadOnlyFolderKeepsTheEditorRunning) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes every folder";
  Started rig;
  fs::remove(rig.dir / "Logo1.Buf");
  fs::permissions(rig.dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  rig.plat.tones.clear();
  kob::systemFileCheck(rig.ed.recorder());
  fs::permissions(rig.dir.path(), fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(rig.dir / "Logo1.Buf"));
  EXPECT_EQ(rig.plat.tones.size(), 4u);
}

TEST(EmptyBufferFile, CutsToZeroOrCreates) {
  Started rig;
  writeFile(rig.dir / "Logo4.Buf", "\x1b[1;1Hab\r\n");
  kob::emptyBufferFile(rig.ed.recorder(), "4");
  EXPECT_TRUE(fs::exists(rig.dir / "Logo4.Buf"));
  EXPECT_EQ(fs::file_size(rig.dir / "Logo4.Buf"), 0u);
  fs::remove(rig.dir / "Logo5.Buf");
  kob::emptyBufferFile(rig.ed.recorder(), "5");
  EXPECT_TRUE(fs::exists(rig.dir / "Logo5.Buf"));
}

TEST(EmptyBufferFile, TheOpenTraceFileIsRefusedWithACue) {
  Started rig;
  writeFile(rig.dir / "Logo3.Buf", "recorded");
  ASSERT_TRUE(rig.ed.trace.file().open(rig.dir / "Logo3.Buf", false));
  rig.plat.tones.clear();
  kob::emptyBufferFile(rig.ed.recorder(), "3");
  EXPECT_EQ(rig.buffer(3), "recorded");
  EXPECT_EQ(rig.plat.tones.size(), 4u);
  rig.ed.trace.file().close();
}

TEST(EmptyBufferFile, OtherFailuresAreIgnored) {
  Started rig;
  // A folder in the buffer's place cannot be cut: nothing happens, no cue, no file check.
  fs::remove(rig.dir / "Logo4.Buf");
  fs::create_directory(rig.dir / "Logo4.Buf");
  fs::remove(rig.dir / "Logo8.Buf");
  rig.plat.tones.clear();
  kob::emptyBufferFile(rig.ed.recorder(), "4");
  EXPECT_TRUE(fs::is_directory(rig.dir / "Logo4.Buf"));
  EXPECT_FALSE(fs::exists(rig.dir / "Logo8.Buf"));
  EXPECT_TRUE(rig.plat.tones.empty());
  // A NUL is no buffer digit: it must not cut the name short and empty the file "Logo".
  writeFile(rig.dir / "Logo", "not a buffer");
  kob::emptyBufferFile(rig.ed.recorder(), std::string("\0", 1));
  EXPECT_EQ(readFile(rig.dir / "Logo"), "not a buffer");
  EXPECT_TRUE(rig.plat.tones.empty());
}

TEST(EmptyBufferFile, AMissingFolderRunsTheSystemCheck) {
  // "Logo/" + ".Buf": the folder "Logo" does not exist, so the create fails as not found.
  Started rig;
  fs::remove(rig.dir / "Logo7.Buf");
  kob::emptyBufferFile(rig.ed.recorder(), "/");
  EXPECT_TRUE(fs::exists(rig.dir / "Logo7.Buf"));
}
