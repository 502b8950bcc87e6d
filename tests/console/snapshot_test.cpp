// The console's snapshot files, function-key texts, sound cues and console channel, on the
// scripted platform.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/kept_screen.h"
#include "console/scripted_platform.h"
#include "test_support.h"

namespace {

using kob::Console;
using kob::TextScreen;
using kobtest::readFile;
using kobtest::TempFolder;
using kobtest::writeFile;

const std::string Header("\xFD\x00\xB0\x00\x00\xA0\x0F", 7);
constexpr Console::SnapshotStore AlsoFile = Console::SnapshotStore::AlsoFile;

struct Rig {
  TempFolder dir;
  kob::ScriptedPlatform plat{dir.path()};
  int16_t soundOn = 1;
  Console con{plat, soundOn};

  // A screen where every byte, status line included, differs from its neighbours.
  void fillPattern() {
    for (int i = 0; i < TextScreen::Bytes; ++i)
      con.setScreenByte(i, static_cast<uint8_t>((i * 7 + i / 160) & 0xFF));
  }
  std::string memory() const {
    return std::string(reinterpret_cast<const char*>(con.screen().data()), TextScreen::Bytes);
  }
};

TEST(Snapshot, FileIsHeaderAndTheWholeScreen) {
  Rig rig;
  rig.fillPattern();
  rig.con.saveScreen("Screen2.sav");  // in memory only: no file
  EXPECT_FALSE(std::filesystem::exists(rig.dir / "Screen2.sav"));
  rig.con.saveScreen("Screen2.sav", AlsoFile);
  std::string file = readFile(rig.dir / "Screen2.sav");
  ASSERT_EQ(file.size(), 4007u);
  EXPECT_EQ(file.substr(0, 7), Header);
  EXPECT_EQ(file.substr(7), rig.memory());
}

// An existing plain file is written in place (same inode, cut to the snapshot's length); a
// file with a second name is replaced, so the other name keeps its bytes.
TEST(Snapshot, AnExistingPlainFileIsWrittenInPlace) {
  auto inode = [](const std::filesystem::path& p) {
    struct stat sb {};
    return ::lstat(p.c_str(), &sb) == 0 ? sb.st_ino : 0;
  };
  Rig rig;
  rig.fillPattern();
  writeFile(rig.dir / "Screen1.sav", std::string(5000, 'o'));
  const auto before = inode(rig.dir / "Screen1.sav");
  rig.con.saveScreen("Screen1.sav", AlsoFile);
  EXPECT_EQ(inode(rig.dir / "Screen1.sav"), before);
  EXPECT_EQ(readFile(rig.dir / "Screen1.sav"), Header + rig.memory());

  writeFile(rig.dir / "mine", "user's own file");
  std::filesystem::remove(rig.dir / "Screen1.sav");
  std::filesystem::create_hard_link(rig.dir / "mine", rig.dir / "Screen1.sav");
  EXPECT_TRUE(rig.con.trySaveScreen("Screen1.sav"));
  EXPECT_EQ(readFile(rig.dir / "mine"), "user's own file");
  EXPECT_EQ(readFile(rig.dir / "Screen1.sav"), Header + rig.memory());
}

TEST(Snapshot, RoundTripRestoresEveryByteIncludingTheStatusLine) {
  for (auto store : {Console::SnapshotStore::MemoryOnly, AlsoFile}) {
    Rig rig;
    rig.fillPattern();
    const std::string saved = rig.memory();
    rig.con.saveScreen("screen.sav", store);
    rig.con.saveScreen("screen.sav", store);  // each save overwrites the one slot
    for (int i = 0; i < TextScreen::Bytes; ++i) rig.con.setScreenByte(i, 0);
    rig.con.loadScreen("screen.sav");
    EXPECT_EQ(rig.memory(), saved);
    EXPECT_EQ(std::filesystem::exists(rig.dir / "screen.sav"), store == AlsoFile);
    EXPECT_TRUE(rig.plat.tones.empty());
  }
}

TEST(Snapshot, NamesInAnyCaseReachOneFile) {
  Rig rig;
  rig.fillPattern();
  const std::string saved = rig.memory();
  rig.con.saveScreen("Screen1.sav", AlsoFile);
  rig.con.clearScreen();
  rig.con.loadScreen("screen1.SAV");
  EXPECT_EQ(rig.memory(), saved);
  rig.con.saveScreen("SCREEN1.sav", AlsoFile);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(rig.dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(Snapshot, LoadIgnoresSegmentAndOffsetAndTakesTheCount) {
  Rig rig;
  rig.fillPattern();
  const std::string before = rig.memory();
  // Segment B800, offset 1234, 320 bytes: the first two rows from offset 0.
  std::string rows(320, 'Q');
  writeFile(rig.dir / "screen.sav", std::string("\xFD\x00\xB8\x34\x12\x40\x01", 7) + rows);
  rig.con.loadScreen("screen.sav");
  const std::string after = rig.memory();
  EXPECT_EQ(after.substr(0, 320), rows);
  EXPECT_EQ(after.substr(320), before.substr(320));
}

// A load comes from the copy kept in memory, whatever became of the file; a name never saved
// whose file cannot be read leaves the screen as it is, with cue 1. The editor never stops for
// a snapshot.
TEST(Snapshot, LoadsComeFromMemoryWhateverTheFile) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> spoil;
  } cases[] = {
      {"missing", [](const std::filesystem::path& p) { std::filesystem::remove(p); }},
      {"wrong mark", [](const std::filesystem::path& p) { writeFile(p, std::string("\xFE").append(Header, 1).append(4000, 'x')); }},
      {"short header", [](const std::filesystem::path& p) { writeFile(p, Header.substr(0, 4)); }},
      {"short data", [](const std::filesystem::path& p) { writeFile(p, Header + std::string(3999, 'x')); }},
      {"folder", [](const std::filesystem::path& p) {
         std::filesystem::remove(p);
         std::filesystem::create_directory(p);
       }},
      {"pipe", [](const std::filesystem::path& p) {
         std::filesystem::remove(p);
         ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
       }},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.fillPattern();
    const std::string saved = rig.memory();
    rig.con.saveScreen("Screen2.sav", AlsoFile);
    c.spoil(rig.dir / "Screen2.sav");
    rig.con.clearScreen();
    rig.con.loadScreen("Screen2.sav");  // never blocks, never stops
    EXPECT_EQ(rig.memory(), saved) << c.what;
    EXPECT_TRUE(rig.plat.tones.empty()) << c.what;

    // No copy at all: the file is asked, and the screen is left alone.
    rig.con.clearScreen();
    const std::string cleared = rig.memory();
    c.spoil(rig.dir / "screen.sav");
    rig.con.loadScreen("screen.sav");
    EXPECT_EQ(rig.memory(), cleared) << c.what;
    EXPECT_EQ(rig.plat.tones.size(), 4u) << c.what;  // cue 1
  }
}

// A save that cannot reach its file keeps the picture in memory; the name then loads from
// memory, never from the older file. A link in the snapshot's place is never written through.
TEST(Snapshot, FailedSaveLoadsTheNewPictureNotTheOldFile) {
  Rig rig;
  writeFile(rig.dir / "elsewhere", "user's own file");
  rig.con.writeAt(1, 1, "old");
  rig.con.saveScreen("Screen1.sav", AlsoFile);
  const std::string oldFile = readFile(rig.dir / "Screen1.sav");
  std::filesystem::rename(rig.dir / "Screen1.sav", rig.dir / "old.sav");
  std::filesystem::create_symlink(rig.dir / "elsewhere", rig.dir / "Screen1.sav");

  rig.con.writeAt(1, 1, "new");
  const std::string fresh = rig.memory();
  rig.con.saveScreen("Screen1.sav", AlsoFile);
  rig.con.saveScreen("screen1.SAV", AlsoFile);  // the notice is given once while the failure lasts
  EXPECT_EQ(readFile(rig.dir / "elsewhere"), "user's own file");
  EXPECT_TRUE(std::filesystem::is_symlink(rig.dir / "Screen1.sav"));
  EXPECT_EQ(rig.plat.tones.size(), 4u);

  // The link goes and the old file comes back in its place: still the new picture loads.
  std::filesystem::remove(rig.dir / "Screen1.sav");
  std::filesystem::rename(rig.dir / "old.sav", rig.dir / "Screen1.sav");
  rig.con.clearScreen();
  rig.con.loadScreen("Screen1.sav");
  EXPECT_EQ(rig.memory(), fresh);

  // A save that works writes the file again, whole, and the file is what a reader of the
  // file gets from then on (loads still come from memory).
  rig.con.saveScreen("Screen1.sav", AlsoFile);
  EXPECT_EQ(readFile(rig.dir / "Screen1.sav").substr(7), fresh);
  writeFile(rig.dir / "Screen1.sav", oldFile);
  EXPECT_EQ(rig.con.snapshot("Screen1.sav")->readChar(1, 1), 'o');
  rig.con.loadScreen("Screen1.sav");
  EXPECT_EQ(rig.con.readChar(1, 1), 'n');
  int files = 0;  // no temporary file is left behind
  for (const auto& e : std::filesystem::directory_iterator(rig.dir.path())) files += e.path() != rig.dir / "elsewhere";
  EXPECT_EQ(files, 1);
}

TEST(ConsoleKeys, FunctionKeyTypesItsText) {
  Rig rig;
  rig.con.setFunctionKeyText(1, "ab");
  rig.con.setFunctionKeyText(2, "");
  rig.plat.feed(kob::keys::F(1));
  rig.plat.feed(kob::keys::F(2));
  rig.plat.feed(kob::keys::F(1));
  rig.plat.feed(kob::Key::byte('z'));
  EXPECT_EQ(rig.con.waitKey(), kob::Key::byte('a'));
  EXPECT_EQ(rig.con.readKey(), kob::Key::byte('b'));  // the rest of the text is waiting
  EXPECT_TRUE(rig.con.readKey().empty());
  // F2 has no text and delivers nothing; F1 types again, byte by byte.
  EXPECT_EQ(rig.con.waitKeyByte(), 'a');
  EXPECT_EQ(rig.con.waitKeyByte(), 'b');
  EXPECT_EQ(rig.con.waitKey(), kob::Key::byte('z'));
}

// A text keeps its first 15 bytes; keys outside F1..F10 take no text.
TEST(ConsoleKeys, FunctionKeyTextsKeepFifteenBytes) {
  Rig rig;
  rig.con.setFunctionKeyText(10, "abcdefghijklmnopqrst");
  rig.con.setFunctionKeyText(0, "zero");
  rig.con.setFunctionKeyText(11, "eleven");
  EXPECT_EQ(rig.con.functionKeyText(10), "abcdefghijklmno");
  EXPECT_EQ(rig.con.functionKeyText(0), "");
  EXPECT_EQ(rig.con.functionKeyText(11), "");
  rig.plat.feed(kob::keys::F(10));
  std::string typed;
  for (int i = 0; i < 15; ++i) typed.push_back(static_cast<char>(rig.con.waitKeyByte()));
  EXPECT_EQ(typed, "abcdefghijklmno");
  EXPECT_TRUE(rig.con.readKey().empty());
}

TEST(ConsoleKeys, WaitKeyByteGivesZeroForAnExtendedKey) {
  Rig rig;
  rig.plat.feed(kob::keys::Up);
  rig.plat.feed(kob::Key::byte('q'));
  EXPECT_EQ(rig.con.waitKeyByte(), 0);
  EXPECT_EQ(rig.con.waitKeyByte(), 'q');
}

TEST(ConsoleSound, CuesPlayTheirTonesOnlyWhileSoundIsOn) {
  using Tones = std::vector<std::pair<double, double>>;
  Rig rig;
  rig.soundOn = 0;
  for (int n = 1; n <= 3; ++n) rig.con.soundCue(n);
  EXPECT_TRUE(rig.plat.tones.empty());
  EXPECT_TRUE(rig.plat.pauses.empty());

  rig.soundOn = 1;
  rig.con.soundCue(1);
  EXPECT_EQ(rig.plat.tones, (Tones{{1900, 0.5}, {1800, 1.0}, {2100, 0.5}, {3000, 0.5}}));
  rig.plat.tones.clear();
  rig.con.soundCue(3);
  EXPECT_EQ(rig.plat.tones, (Tones{{1000, 0.3}, {1100, 0.3}, {1000, 0.3}, {1100, 0.3},
                                   {1000, 0.3}, {1100, 0.3}}));
  rig.plat.tones.clear();
  rig.con.soundCue(2);
  EXPECT_EQ(rig.plat.tones, (Tones{{150, 0.3}}));
}

TEST(ConsoleChannel, DrawsOnTheScreenAndRingsOnlyWithSound) {
  Rig rig;
  rig.con.setCursor(6, 4);
  rig.con.openConsole();
  rig.con.consoleWrite("\x1b[1mhi\a", true);
  rig.con.closeConsole();
  EXPECT_EQ(rig.con.readChar(6, 4), 'h');
  EXPECT_EQ(rig.con.readAttr(6, 5), 0x0F);
  EXPECT_EQ(rig.con.screenCursorRow(), 7);  // the line end: CR LF
  EXPECT_EQ(rig.con.screenCursorCol(), 1);
  EXPECT_EQ(rig.plat.tones.size(), 1u);
  rig.soundOn = 0;
  rig.con.openConsole();
  rig.con.consoleWrite("\a");
  rig.con.closeConsole();
  EXPECT_EQ(rig.plat.tones.size(), 1u);
  // The channel's attribute lasts from one use to the next.
  rig.con.openConsole();
  rig.con.consoleWrite("x");
  EXPECT_EQ(rig.con.readAttr(7, 1), 0x0F);
}

// The guard puts the screen back on every way out of a dialog except an exception, and
// restore()/keepAgain() move the point without a second load at the end.
TEST(KeptScreen, PutsTheScreenBackOnEveryWayOutButAnException) {
  Rig rig;
  rig.fillPattern();
  const std::string picture = rig.memory();
  auto scribble = [&](uint8_t b) {
    for (int i = 0; i < 160; ++i) rig.con.setScreenByte(i, b);
  };
  auto dialog = [&](bool early) {
    kob::KeptScreen kept(rig.con, kob::kDialogSnapshot);
    scribble('x');
    if (early) return;
    scribble('y');
  };
  dialog(true);
  EXPECT_EQ(rig.memory(), picture);
  dialog(false);
  EXPECT_EQ(rig.memory(), picture);
  EXPECT_FALSE(std::filesystem::exists(rig.dir / "Screen2.sav"));  // kept in memory

  {
    kob::KeptScreen kept(rig.con, kob::kViewSnapshot);
    scribble('x');
    kept.restore();
    EXPECT_EQ(rig.memory(), picture);
    scribble('z');  // drawn after the restore: stays
  }
  const std::string after = rig.memory();
  EXPECT_NE(after, picture);
  {
    kob::KeptScreen kept(rig.con, kob::kViewSnapshot);
    scribble('x');
    kept.restore();
    scribble('w');
    kept.keepAgain();  // the screen with w is the one put back
    scribble('v');
  }
  EXPECT_EQ(rig.con.readChar(1, 1), 'w');

  struct Ended {};
  const std::string before = rig.memory();
  try {
    kob::KeptScreen kept(rig.con, kob::kDialogSnapshot);
    scribble('q');
    throw Ended{};
  } catch (const Ended&) {
  }
  EXPECT_EQ(rig.con.readChar(1, 1), 'q');
  EXPECT_NE(rig.memory(), before);
}

}  // namespace
