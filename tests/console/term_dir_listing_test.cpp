// Our own "Dir *.Buf" listing on the text screen, drawn by the platform's command interpreter.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <utime.h>

#include <string>

#include "console/console.h"
#include "console/scripted_platform.h"
#include "test_support.h"

namespace {

// Runs command lines on a scripted platform over a temporary folder and compares the text screen
// with the expected listing. Names, sizes and times are set up first, then runShell() draws, and
// row() reads a line back without its trailing blanks. The platform's shellRuns count tells
// whether a line went to the interpreter instead.
std::string row(const kob::Console& con, int r) {
  std::string s;
  for (int c = 1; c <= 80; ++c) s.push_back(static_cast<char>(con.readChar(r, c)));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void setTime(const std::filesystem::path& p, int year, int mon, int day, int hour, int min) {
  struct tm t = {};
  // struct tm counts years from 1900 and months from 0, so December 2026 becomes 126 and 11.
  t.tm_year = year - 1900;
  t.tm_mon = mon - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = min;
  // A negative value lets mktime() work out daylight saving, so the local hour stays the one asked
  // for.
  t.tm_isdst = -1;
  struct utimbuf u;
  u.actime = u.modtime = mktime(&t);
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_EQ(utime(p.c_str(), &u), 0);
}

}  // namespace

TEST(TermDirListing, ListsTheBufFilesOfTheWorkFolderAsDosDid) {
  kobtest::TempFolder dir;
  kobtest::writeFile(dir / "Logo1.Buf", std::string(123, 'x'));
  kobtest::writeFile(dir / "logo2.buf", "");
  kobtest::writeFile(dir / "Copys.BUF", std::string(1000, 'y'));
  kobtest::writeFile(dir / "notes.txt", "not listed");
  kobtest::writeFile(dir / "\xE5\x9C\x96" "a.Buf", "12");  // 圖a.Buf: shown in Big5, capitals
  setTime(dir / "\xE5\x9C\x96" "a.Buf", 2026, 3, 4, 12, 0);
  kobtest::writeFile(dir / "Logo3.Buf.bak", "not listed");
  std::filesystem::create_directory(dir / "Old.Buf");  // a folder is no file
  // The times are set after the writes, as writing a file changes its modification time.
  setTime(dir / "Logo1.Buf", 2026, 12, 22, 16, 5);
  setTime(dir / "logo2.buf", 2026, 1, 2, 0, 30);
  setTime(dir / "Copys.BUF", 2025, 7, 9, 11, 59);

  kob::ScriptedPlatform plat(dir.path());
  int16_t soundOn = 1;
  kob::Console con(plat, soundOn);
  con.setColours(2, 0);
  con.clearScreen();
  EXPECT_TRUE(con.runShell("Dir *.Buf"));
  EXPECT_EQ(plat.shellRuns, 0);  // no interpreter was started for it

  EXPECT_EQ(row(con, 1), " Volume in drive C has no label");
  EXPECT_EQ(row(con, 2).rfind(" Directory of ", 0), 0u);
  EXPECT_EQ(row(con, 3), "");
  // Rows come sorted by name, not in order of creation, on a 12-hour clock: 16:05 prints as 4:05p
  // and 0:30 as 12:30a.
  EXPECT_EQ(row(con, 4), "COPYS    BUF       1000 07-09-25 11:59a");
  EXPECT_EQ(row(con, 5), "LOGO1    BUF        123 12-22-26  4:05p");
  EXPECT_EQ(row(con, 6), "LOGO2    BUF          0 01-02-26 12:30a");
  EXPECT_EQ(row(con, 7), "\xB9\xCF" "A      BUF          2 03-04-26 12:00p");
  // The sum of the four listed sizes: 1000 + 123 + 0 + 2.
  EXPECT_EQ(row(con, 8), "        4 file(s)       1125 bytes");
  EXPECT_EQ(row(con, 9), "");
  EXPECT_EQ(con.readAttr(5, 1), 0x02);  // in the current colours
  EXPECT_EQ(con.screenCursorRow(), 9);
  EXPECT_EQ(con.screenCursorCol(), 1);
}

// Which command lines the listing answers; every other line runs the interactive interpreter
// and leaves the screen to it.
TEST(TermDirListing, OnlyLinesBeginningWithDirList) {
  const struct {
    const char* line;
    bool lists;
  } cases[] = {
      {"Dir *.Buf", true}, {"DIR", true}, {"dir", true}, {"command", false}, {"di", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    kobtest::TempFolder dir;
    kob::ScriptedPlatform plat(dir.path());
    int16_t soundOn = 1;
    kob::Console con(plat, soundOn);
    con.clearScreen();
    EXPECT_TRUE(con.runShell(c.line));
    // One side answers each line: either the heading appears and no interpreter runs, or one runs
    // and there is no heading.
    EXPECT_EQ(plat.shellRuns, c.lists ? 0 : 1);
    EXPECT_EQ(row(con, 1) == " Volume in drive C has no label", c.lists);
  }
}
