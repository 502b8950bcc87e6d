// The picture outlives the program: Alt-X Y keeps it as "Last.sav" and hands it to the
// platform for the normal screen; the next start shows it unless it starts blank.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/exit_picture.h"
#include "core/last_picture.h"
#include "files/screen_io.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kobtest::EditorRig;

namespace {

void typeAndQuit(EditorRig& rig, const std::string& text) {
  rig.plat.feedText(text);
  rig.plat.feed(keys::AltX);
  rig.plat.feedText("y");
}

}  // namespace

TEST(LastPicture, ExitKeepsThePictureAndTheNextStartShowsItUnlessBlank) {
  EditorRig first;
  typeAndQuit(first, "hello " + B5("中文"));
  const auto r = first.run();
  EXPECT_EQ(r.exitStatus, 0);
  ASSERT_TRUE(first.plat.exitPicture.has_value());
  const std::string picture = first.pictureBytes();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.plat.exitPicture->data()), 24 * 160), picture);
  const std::string file = kobtest::readFile(first.dir / "Last.sav");
  ASSERT_EQ(file.size(), 4007u);
  EXPECT_EQ(file.substr(7, 24 * 160), picture);

  for (bool blank : {false, true}) {
    kob::ScriptedPlatform plat(first.dir.path());
    kob::Editor ed(plat);
    ed.blankStart = blank;
    kob::startUp(ed);
    const std::string row1(reinterpret_cast<const char*>(ed.con.screen().data()), 160);
    EXPECT_EQ(row1 == picture.substr(0, 160), !blank) << blank;
    EXPECT_EQ(ed.con.readChar(1, 1), blank ? ' ' : 'h') << blank;
  }
}

// Last.sav that cannot be written: the exit still ends the editor and shows the picture, and the
// message for the normal screen says what was not saved and why; what stands there is untouched.
TEST(LastPicture, AnExitPictureThatCannotBeSavedIsTold) {
  struct Case {
    const char* what;
    void (*block)(const kobtest::TempFolder&);
    std::string why;
  };
  const Case cases[] = {
      {"a link", [](const kobtest::TempFolder& d) { std::filesystem::create_symlink("elsewhere.sav", d / "Last.sav"); },
       "it is a symbolic link"},
      {"a FIFO", [](const kobtest::TempFolder& d) { ASSERT_EQ(mkfifo((d / "Last.sav").c_str(), 0644), 0); },
       "it is not a regular file"},
      {"a folder", [](const kobtest::TempFolder& d) { std::filesystem::create_directory(d / "Last.sav"); },
       "it is a folder"},
      {"a read-only folder",
       [](const kobtest::TempFolder& d) {
         std::filesystem::permissions(d.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
       },
       "Permission denied"},
  };
  for (const Case& c : cases) {
    if (geteuid() == 0 && std::string(c.what) == "a read-only folder") continue;  // root writes anyway
    EditorRig rig;
    kob::startUp(rig.ed);
    c.block(rig.dir);
    typeAndQuit(rig, "kept");
    const auto r = rig.run();
    std::filesystem::permissions(rig.dir.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(r.exitStatus, 0) << c.what;
    EXPECT_NE(r.message.find("not saved in Last.sav: " + c.why), std::string::npos) << c.what << ": " << r.message;
    ASSERT_TRUE(rig.plat.exitPicture.has_value()) << c.what;
    EXPECT_EQ(rig.plat.exitPicture->readChar(1, 1), 'k') << c.what;
    EXPECT_FALSE(std::filesystem::exists(rig.dir / "elsewhere.sav")) << c.what;
  }
  EditorRig saved;  // and nothing is said when it was saved
  typeAndQuit(saved, "kept");
  EXPECT_EQ(saved.run().message, "");
}

TEST(LastPicture, IsRefusedAsAFileMenuTarget) {
  kobtest::StartedRig rig;
  for (const char* name : {"Last.sav", "LAST.SAV  ", "screen1.sav"})
    EXPECT_TRUE(kob::isMenuSnapshot(rig.ed.fileNames(), name)) << name;
  EXPECT_FALSE(kob::isMenuSnapshot(rig.ed.fileNames(), "Last.txt"));
}

TEST(LastPicture, LinesCarryColoursAndTheSharedCellRules) {
  kob::TextScreen s;
  s.setColours(2, 0);
  s.clearScreen();
  s.setColours(12, 1);
  s.setCursor(1, 1);
  s.writeText("A" + B5("中") + B5("─"), false);
  s.setCursor(2, 80);
  s.writeText("\x1b", false);
  std::string out;
  kob::appendPictureLines(s, 24, kob::CellOptions{}, out);

  // 24 rows, each ending in a colour reset and CR LF; nothing moves to an absolute place.
  size_t rows = 0;
  for (size_t p = 0; (p = out.find("\x1b[0m\r\n", p)) != std::string::npos; p += 6) ++rows;
  EXPECT_EQ(rows, 24u);
  EXPECT_EQ(out.find('H'), std::string::npos);
  std::string look;
  kob::appendSgr(look, 0x1C, false);
  EXPECT_EQ(out.rfind(look + "A\xE4\xB8\xAD\xE2\x94\x80", 0), 0u) << out.substr(0, 40);
  // The box line is ambiguous: its filler follows, with the cursor put back in the line.
  EXPECT_NE(out.find("\xE2\x94\x80\r\x1b[4C\xE2\x94\x80"), std::string::npos);
  // The ESC byte of row 2 shows as the PC's arrow, never raw.
  EXPECT_NE(out.find("\xE2\x86\x90"), std::string::npos);
  EXPECT_EQ(out.find("\x1b\x1b"), std::string::npos);
}
