// DOS names on a case-sensitive file system.
#include "console/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

using kob::resolveDosName;
using kobtest::TempFolder;
using kobtest::writeFile;

TEST(DosNames, NamesReachTheFileThatExists) {
  TempFolder dir;
  writeFile(dir / "Logo1.Buf", "x");
  writeFile(dir / "screen1.sav", "x");
  writeFile(dir / "UPPER.TXT", "x");
  std::filesystem::create_directory(dir / "Pics");
  writeFile(dir / "Pics" / "Cat.Ans", "x");
  // Big5 names: 許 is B3 5C (its second byte is a backslash), 功 is A5 5C.
  writeFile(dir / "\xB3\x5C" "a.txt", "x");

  struct Case {
    const char* given;
    std::string want;  // relative to the folder
  };
  const std::vector<Case> cases = {
      {"Logo1.Buf", "Logo1.Buf"},
      {"logo1.buf", "Logo1.Buf"},
      {"LOGO1.BUF", "Logo1.Buf"},
      {"Logo1.Buf   ", "Logo1.Buf"},  // trailing blanks are no part of a name
      {"Screen1.sav", "screen1.sav"},
      {"Screen1.Sav", "screen1.sav"},
      {"upper.txt", "UPPER.TXT"},
      {"pics\\cat.ans", "Pics/Cat.Ans"},  // DOS separators, each part matched
      {"PICS/CAT.ANS", "Pics/Cat.Ans"},
      {"\xB3\x5C" "A.TXT", "\xB3\x5C" "a.txt"},  // the Big5 trail byte is no separator
      // missing files keep the spelling given
      {"NewFile.Txt", "NewFile.Txt"},
      {"Pics\\New.Ans ", "Pics/New.Ans"},
      // a new Big5 name is made in UTF-8, as the system's own tools show names
      {"\xB3\x5C" "b.txt", "\xE8\xA8\xB1" "b.txt"},
      {"\xA4\xA4\\X.ans", "\xE4\xB8\xAD/X.ans"},  // 中\X.ans: a folder and a file
      {"x\xA4.txt", "x\xA4.txt"},  // no clean Big5 text (a lead byte before '.'): the bytes as given
  };
  // The folder read once gives the same answers as the folder asked each time.
  kob::FolderListing listing;
  for (const Case& c : cases) {
    EXPECT_EQ(resolveDosName(dir.path(), c.given), dir.path() / c.want) << c.given;
    EXPECT_EQ(resolveDosName(dir.path(), c.given, &listing), dir.path() / c.want) << c.given;
  }
}

// A name missing from the listing is taken as given: once the caller creates it, every other
// spelling reaches that file, not a second one.
TEST(DosNames, AListingTakesTheNamesTheEditorCreates) {
  TempFolder dir;
  kob::FolderListing listing;
  EXPECT_EQ(resolveDosName(dir.path(), "Logo1.Buf", &listing), dir.path() / "Logo1.Buf");
  writeFile(dir / "Logo1.Buf", "");
  EXPECT_EQ(resolveDosName(dir.path(), "LOGO1.BUF", &listing), dir.path() / "Logo1.Buf");
  EXPECT_EQ(resolveDosName(dir.path(), "logo2.buf", &listing), dir.path() / "logo2.buf");
  EXPECT_EQ(resolveDosName(dir.path(), "Logo2.Buf", &listing), dir.path() / "logo2.buf");
}

TEST(DosNames, Big5NamesReachUtf8FilesWhateverTheCase) {
  TempFolder dir;
  writeFile(dir / "\xE8\xA8\xB1" "c.TXT", "x");  // 許c.TXT
  std::filesystem::create_directory(dir / "\xE5\x9C\x96");  // 圖
  writeFile(dir / "\xE5\x9C\x96" / "Cat.Ans", "x");
  EXPECT_EQ(resolveDosName(dir.path(), "\xB3\x5C" "C.txt"), dir.path() / "\xE8\xA8\xB1" "c.TXT");
  EXPECT_EQ(resolveDosName(dir.path(), "\xB9\xCF\\CAT.ANS"), dir.path() / "\xE5\x9C\x96" / "Cat.Ans");
}

TEST(DosNames, SpellingsBetweenScreenAndDisk) {
  struct Case {
    const char* name;
    std::string in, want;
  };
  const std::vector<Case> toDisk = {
      {"ASCII", "Logo1.Buf", "Logo1.Buf"},
      {"Big5 text", "\xA4\xA4\xA4\xE5.ans", "\xE4\xB8\xAD\xE6\x96\x87.ans"},  // 中文.ans
      {"lone lead byte", "a\xA4", "a\xA4"},
      {"pair that names nothing", "\x81\x30", "\x81\x30"},
  };
  for (const Case& c : toDisk) EXPECT_EQ(kob::diskSpelling(c.in), c.want) << c.name;
  const std::vector<Case> toScreen = {
      {"ASCII", "Logo1.Buf", "Logo1.Buf"},
      {"UTF-8 text", "\xE4\xB8\xAD\xE6\x96\x87.ans", "\xA4\xA4\xA4\xE5.ans"},
      {"character without a Big5 code", "caf\xC3\xA9.Buf", "caf?.Buf"},
      {"Big5 bytes from a DOS disk", "\xA4\xA4.ans", "\xA4\xA4.ans"},
  };
  for (const Case& c : toScreen) EXPECT_EQ(kob::screenSpelling(c.in), c.want) << c.name;
}

TEST(DosNames, Big5TrailBytesKeepTheirCase) {
  TempFolder dir;
  // A4 61 and A4 41 are two different Big5 characters; ASCII case folding must not join them.
  writeFile(dir / "\xA4\x61.txt", "x");
  EXPECT_EQ(resolveDosName(dir.path(), "\xA4\x41.TXT"), dir.path() / kob::diskSpelling("\xA4\x41.TXT"));
  EXPECT_EQ(resolveDosName(dir.path(), "\xA4\x61.TXT"), dir.path() / "\xA4\x61.txt");
}

TEST(DosNames, SeveralSpellingsOnDiskGiveOneAnswer) {
  TempFolder dir;
  writeFile(dir / "logo1.buf", "a");
  writeFile(dir / "LOGO1.BUF", "b");
  writeFile(dir / "Logo1.Buf", "c");
  // The exact spelling wins; otherwise the same file every time, whatever the directory order.
  EXPECT_EQ(resolveDosName(dir.path(), "logo1.buf"), dir.path() / "logo1.buf");
  EXPECT_EQ(resolveDosName(dir.path(), "LoGo1.bUf"), dir.path() / "LOGO1.BUF");
  EXPECT_EQ(resolveDosName(dir.path(), "LOGO1.buf"), dir.path() / "LOGO1.BUF");
}

TEST(DosNames, ConsoleNames) {
  for (const char* n : {"con", "CON", "Con", "con ", "CON:"}) EXPECT_TRUE(kob::isConsoleName(n)) << n;
  for (const char* n : {"", "co", "cons", "con.txt", " con", "conx"}) EXPECT_FALSE(kob::isConsoleName(n)) << n;
}
