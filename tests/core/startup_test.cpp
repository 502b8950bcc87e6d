// Start-up: the first picture, the first state, "Active.Cfg" and the fatal stops.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "app/work_folder.h"
#include "macros/macro_keys.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kobtest::EditorRig;

TEST(StartUp, KeepsThePictureItFindsAndShowsTheFirstState) {
  EditorRig rig;
  auto& scr = rig.ed.con.screen();
  scr.setColours(4, 1);
  scr.setCursor(1, 1);
  scr.writeText("Hello picture", false);
  scr.setCursor(24, 70);
  scr.writeText("end", false);
  auto r = rig.run();
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(rig.rowText(1, 1, 13), "Hello picture");
  EXPECT_EQ(rig.ed.con.readAttr(1, 1), kob::TextScreen::attributeOf(4, 1));
  EXPECT_EQ(rig.rowText(1, 14, 30), std::string(17, ' '));  // the driver check's text is gone
  EXPECT_EQ(rig.rowText(24, 70, 72), "end");
  const auto& st = rig.ed.st;
  EXPECT_EQ(st.cursorRow, 1);
  EXPECT_EQ(st.cursorCol, 1);
  EXPECT_EQ(st.insertMode, 0);
  EXPECT_EQ(st.fgBase, 2);
  EXPECT_EQ(st.bgColour, 0);
  EXPECT_EQ(st.coordMode, '1');
  EXPECT_EQ(st.traceMode, 'N');
  EXPECT_EQ(st.macroSet, 1);
  EXPECT_EQ(st.soundOn, 1);
  EXPECT_EQ(st.gridItemsText, kob::builtInGridStyle(1));
  EXPECT_EQ(rig.ed.con.functionKeyText(1), "\xA1\xB3");
  EXPECT_EQ(rig.ed.con.functionKeyText(7), B5("星雲"));
  EXPECT_EQ(rig.ed.keyTable.altDigitKeys.size(), 20u);
  EXPECT_EQ(kob::keyNumberIn(rig.ed.keyTable.altDigitKeys, keys::AltDigit(10)), 10);
  EXPECT_EQ(kob::keyNumberIn(rig.ed.keyTable.altFnKeys, keys::AltFn(3)), 3);
  // The check's snapshot stays in memory, and the cursor has the overwrite shape.
  EXPECT_FALSE(std::filesystem::exists(rig.dir / "Screen2.sav"));
  EXPECT_EQ(rig.ed.con.screen().cursorFirstLine(), 13);
}

TEST(StartUp, MissingConfigStopsWithFileNotFoundBeforeTheStatusLine) {
  EditorRig rig(false);
  auto r = rig.run();
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.message.substr(0, r.message.find('\n')), "File not found");
  EXPECT_NE(r.message.find("kobaltine --init"), std::string::npos);
  EXPECT_EQ(rig.rowText(25), std::string(80, ' '));
  EXPECT_FALSE(std::filesystem::exists(rig.dir / "Logo1.Buf"));  // the buffer check never ran
}

TEST(StartUp, ConfigThatCannotBeReadStopsWithFileNotFound) {
  EditorRig rig(false);
  std::filesystem::create_directory(rig.dir / "Active.Cfg");
  auto r = rig.run();
  EXPECT_EQ(r.exitStatus, 1);
  const size_t nl = r.message.find('\n');
  EXPECT_EQ(r.message.substr(0, nl), "File not found");
  EXPECT_NE(r.message.find("Active.Cfg", nl), std::string::npos);
  EXPECT_EQ(r.message.find("--init"), std::string::npos);  // it is there: init would keep it
  EXPECT_EQ(rig.rowText(25), std::string(80, ' '));
}

TEST(StartUp, UnusableSnapshotNeverStopsTheStart) {
  // A folder where the snapshot file would be, or a work folder that cannot be written: the
  // snapshot lives in memory, so the start goes on with its picture and nothing to tell.
  for (bool readOnly : {false, true}) {
    EditorRig rig;
    if (readOnly) {
      if (::geteuid() == 0) continue;  // root writes anyway
      for (char n = '1'; n <= '9'; ++n) kobtest::writeFile(rig.dir / (std::string("Logo") + n + ".Buf"), "");
      std::filesystem::permissions(rig.dir.path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
    } else {
      std::filesystem::create_directory(rig.dir / "Screen2.sav");
    }
    rig.ed.con.writeAt(1, 1, "kept");
    kob::startUp(rig.ed);
    EXPECT_EQ(rig.rowText(1, 1, 4), "kept") << readOnly;
    EXPECT_EQ(rig.cue1Count(), 0) << readOnly;
    EXPECT_TRUE(std::filesystem::is_directory(rig.dir / "Screen2.sav") || readOnly);
  }
}

// A start from a folder whose files are all there, in any spelling, changes nothing in it: no
// file written, created or replaced (every entry keeps its inode, size and time).
TEST(StartUp, FromACompleteFolderWritesNothing) {
  EditorRig rig;
  for (char n = '1'; n <= '9'; ++n) kobtest::writeFile(rig.dir / (std::string("logo") + n + ".BUF"), "x");
  kobtest::writeFile(rig.dir / "LAST.SAV", std::string("\xFD\x00\xB0\x00\x00\xA0\x0F", 7) + std::string(4000, 'a'));
  kobtest::writeFile(rig.dir / "Screen2.sav", "an old one");
  auto entries = [&] {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(rig.dir.path())) {
      struct stat sb {};
      ::lstat(e.path().c_str(), &sb);
      v.push_back(e.path().filename().string() + " " + std::to_string(sb.st_ino) + " " + std::to_string(sb.st_size) +
                  " " + std::to_string(sb.st_mtim.tv_nsec) + " " + std::to_string(sb.st_mtim.tv_sec));
    }
    std::sort(v.begin(), v.end());
    return v;
  };
  const auto before = entries();
  kob::startUp(rig.ed);
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(rig.rowText(1, 1, 3), "aaa");  // the last picture, read through its other spelling
  EXPECT_EQ(rig.cue1Count(), 0);
}

TEST(StartUp, ConfigCanBeSpelledInAnyCase) {
  EditorRig rig(false);
  kobtest::writeFile(rig.dir / "ACTIVE.CFG", " 2  3 x.mac\r\n");
  auto r = rig.run();
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(rig.ed.macros.at(2, 3), "X.MAC");
}

struct ConfigCase {
  const char* name;
  std::string file;
  int set, entry;
  std::string expected;
};

TEST(ActiveConfig, RecordRules) {
  const std::string longText(300, 'a');
  const ConfigCase cases[] = {
      {"layout as written", " 1  2 A.MAC       \r\n", 1, 2, "A.MAC"},
      {"set 10 entry 10", " 10  10 Z.MAC\r\n", 10, 10, "Z.MAC"},
      {"lower case held upper", " 1  1 ab\xA4\x61.mac\r\n", 1, 1, "AB\xA4\x41.MAC"},
      {"text ends at a comma", "1 2 abc,def\r\n", 1, 2, "ABC"},
      {"numbers end at commas", "3,4,pic.mac\r\n", 3, 4, "PIC.MAC"},
      {"quoted text keeps commas and blanks", " 5  6 \"a, b  \"\r\n", 5, 6, "A, B  "},
      {"unterminated quote runs to the line end", " 5  6 \"ab\r\n", 5, 6, "AB"},
      {"blanks only come back empty", " 7  8             \r\n", 7, 8, ""},
      {"later record replaces earlier", " 1  1 first\r\n 1  1 second\r\n", 1, 1, "SECOND"},
      {"at most 255 characters", " 2  2 " + longText + "\r\n", 2, 2, std::string(255, 'A')},
      {"line end without CR", " 4  4 unix.mac\n", 4, 4, "UNIX.MAC"},
      {"index 0 is stored", " 0  0 zero\r\n", 0, 0, "ZERO"},
      {"Ctrl-Z ends the file", " 6  6 a.mac\x1a\r\n 6  6 b.mac\r\n", 6, 6, "A.MAC"},
      {"Ctrl-Z on its own line", " 6  7 a.mac\r\n\x1a\r\n 6  7 b.mac\r\n", 6, 7, "A.MAC"},
  };
  for (const auto& c : cases) {
    kob::MacroTable t;
    std::istringstream in(c.file);
    kob::readMacroRecords(in, t);
    EXPECT_EQ(t.at(c.set, c.entry), c.expected) << c.name;
  }
}

TEST(ActiveConfig, OutOfRangeAndBrokenRecordsAreSkipped) {
  kob::MacroTable t;
  std::istringstream in(" 11  1 bad\r\n 1  11 bad\r\n -1  1 bad\r\nnonsense\r\n\r\n 1  3 good\r\n");
  kob::readMacroRecords(in, t);
  for (int s = 0; s <= 10; ++s)
    for (int e = 0; e <= 10; ++e) {
      if (!(s == 1 && e == 3)) {
        EXPECT_EQ(t.at(s, e), "") << s << "," << e;
      }
    }
  EXPECT_EQ(t.at(1, 3), "GOOD");
}

TEST(ActiveConfig, EmptyFileLeavesEveryEntryEmpty) {
  EditorRig rig;
  rig.run();
  for (int s = 0; s <= 10; ++s)
    for (int e = 0; e <= 10; ++e) EXPECT_EQ(rig.ed.macros.at(s, e), "");
}

TEST(WorkFolder, InitWritesBothFilesAndNeverOverwrites) {
  kobtest::TempFolder dir;
  kobtest::writeFile(dir / "special.tab", "mine\r\n");
  std::string report;
  ASSERT_TRUE(kob::initWorkFolder(dir.path(), report));
  EXPECT_EQ(kobtest::readFile(dir / "Active.Cfg"), "");
  EXPECT_EQ(kobtest::readFile(dir / "special.tab"), "mine\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "Special.Tab"));
  // A fresh folder gets the symbol table: Big5 text with CR LF line ends, rows of at most 80 bytes.
  kobtest::TempFolder fresh;
  ASSERT_TRUE(kob::initWorkFolder(fresh.path(), report));
  std::string tab = kobtest::readFile(fresh / "Special.Tab");
  ASSERT_FALSE(tab.empty());
  EXPECT_EQ(tab.substr(tab.size() - 2), "\r\n");
  size_t start = 0, lines = 0;
  while (start < tab.size()) {
    size_t end = tab.find("\r\n", start);
    EXPECT_LE(end - start, 80u) << "line " << lines;
    start = end + 2;
    ++lines;
  }
  EXPECT_LE(lines, 24u);
  EXPECT_NE(tab.find("\xA1\xB3"), std::string::npos);  // ○ is offered
  // A link in a file's place, even a dangling one, is there already: nothing is written through it.
  kobtest::TempFolder linked;
  std::filesystem::create_symlink(linked / "elsewhere", linked / "Active.Cfg");
  kob::initWorkFolder(linked.path(), report);
  EXPECT_FALSE(std::filesystem::exists(linked / "elsewhere"));
}

// Every symbol row is two blanks, then two-byte symbols each followed by one blank: a symbol
// without a Big5 code would have been dropped, leaving a gap of blanks.
TEST(WorkFolder, SymbolTableRowsHaveNoGaps) {
  const std::string tab = kob::defaultSymbolTable();
  std::vector<std::string> lines;
  for (size_t start = 0; start < tab.size();) {
    size_t end = tab.find("\r\n", start);
    lines.push_back(tab.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(kob::fromBig5(tab).find("\xEF\xBF\xBD"), std::string::npos);
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    ASSERT_GE(l.size(), 4u) << "line " << i + 1;
    EXPECT_EQ(l.substr(0, 2), "  ") << "line " << i + 1;
    EXPECT_EQ((l.size() - 2) % 3, 2u) << "line " << i + 1;
    for (size_t p = 2; p < l.size(); p += 3) {
      EXPECT_GT(static_cast<uint8_t>(l[p]), 128) << "line " << i + 1 << " byte " << p;
      if (p + 2 < l.size()) {
        EXPECT_EQ(l[p + 2], ' ') << "line " << i + 1 << " byte " << p;
      }
    }
  }
}
