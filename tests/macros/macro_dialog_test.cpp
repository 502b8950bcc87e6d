// The macro dialog and "Active.Cfg" byte for byte, and the macro keys: Alt-F1..Alt-F10 choose a
// set and offer its entries, Alt-1..Alt-0 play an entry of the current set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ansi/trace.h"
#include "core/main_loop.h"
#include "macros/macro_dialog.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;
using kobtest::cells;
using kobtest::pos;
using kobtest::readFile;
using kobtest::writeFile;

namespace {

// An editor started on the given configuration file.
struct MacroRig : kobtest::StartedRig {
  explicit MacroRig(const std::string& cfg = "") : StartedRig(cfg) {}
  std::string cfg() { return readFile(dir / "Active.Cfg"); }
  // Tracing on in mode K into the named file, emptied.
  void trace(const std::string& name) {
    st().traceMode = 'K';
    st().traceFileName = name;
    // The file is opened here directly, because setting the two fields above does not open it.
    ed.trace.file().open(ed.platform.resolveName(name), true);
  }
  // How many descriptors of this process have the file open.
  int openCount(const std::string& name) {
    // Links are resolved first so that the path can equal what /proc reports. The file has to
    // exist, as canonical throws otherwise.
    const auto target = std::filesystem::canonical(ed.platform.resolveName(name));
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      // A descriptor can be gone by the time its link is read, so an error skips the entry instead
      // of ending the test.
      const auto link = std::filesystem::read_symlink(e.path(), ec);
      if (!ec && link == target) ++n;
    }
    return n;
  }
};

}  // namespace

// ---- macroDialog and "Active.Cfg" ----

TEST(MacroDialog, EditsEntriesAndWritesActiveCfgByteForByte) {
  MacroRig rig(" 3  1 OLD.MAC\r\n");
  rig.ed.con.writeAt(4, 4, "picture");
  const std::string before = rig.screenBytes();
  rig.plat.feedText("1\r2\ra.mac\r\r");      // set 1, entry 2 typed in lower case, back
  rig.plat.feedText("10\r10\rZ.M\r\r\r");    // set 10, entry 10, back, leave
  kob::macroDialog(rig.ed);

  // Entries are written by set and then by number, whatever order they were typed in. A typed
  // entry carries the blanks that fill its 12-character field, while the untouched OLD.MAC stays
  // as it was read.
  EXPECT_EQ(rig.cfg(), " 1  2 a.mac       \r\n 3  1 OLD.MAC\r\n 10  10 Z.M         \r\n");
  EXPECT_EQ(rig.ed.macros.at(1, 2), "a.mac       ");  // held as typed, blank-padded
  EXPECT_EQ(rig.screenBytes(), before);
  // Besides the picture, the dialog has to give back the drawing colour, or later text would come
  // out in its own.
  EXPECT_EQ(rig.ed.con.screen().foreground(), rig.st().drawingForeground());

  // The next start reads it back in capitals and without the padding.
  MacroRig next(rig.cfg());
  EXPECT_EQ(next.ed.macros.at(1, 2), "A.MAC");
  EXPECT_EQ(next.ed.macros.at(10, 10), "Z.M");
  EXPECT_EQ(next.ed.macros.at(3, 1), "OLD.MAC");
}

TEST(MacroDialog, LeavingAtOnceStillRewritesTheFile) {
  const std::vector<std::vector<Key>> ways = {
      {keys::Esc}, {keys::Enter}, {Key::byte('0'), keys::Enter}};
  for (const auto& way : ways) {
    // Commas, quotes, loose blanks and small letters are all accepted on reading. The rewritten
    // file shows one plain form, so even a visit without changes alters the file.
    MacroRig rig("3,1,\"old.mac\"\r\n7 , 2 , x.y  \r\n");
    rig.feedKeys(way);
    kob::macroDialog(rig.ed);
    EXPECT_EQ(rig.cfg(), " 3  1 OLD.MAC\r\n 7  2 X.Y\r\n");
  }
}

TEST(MacroDialog, ListsTheSetAndKeepsOrCutsALongText) {
  // 24 characters, twice what the change field holds.
  const std::string longName = "ABCDEFGHIJKLMNOPQRST.MAC";
  {
    // Shown whole in the list; Esc at the change field keeps it.
    MacroRig rig(" 2  5 " + longName + "\r\n");
    rig.watch();
    rig.plat.feedText("2\r5\r");
    rig.feedKeys({keys::Esc});
    // One Enter leaves the entry question and the next one the set question.
    rig.plat.feedText("\r\r");
    kob::macroDialog(rig.ed);
    ASSERT_GE(rig.seen.size(), 3u);
    const kob::TextScreen& list = rig.seen[2];  // the entry question, list shown
    EXPECT_EQ(cells(list, 1).substr(0, 10), B5("巨集鍵設定"));
    // Entry n stands in row n + 4, so the list ends in row 14 and the question follows in row 16.
    // The blank after the equals sign shows that entry 1 is empty.
    EXPECT_EQ(cells(list, 5).substr(0, 7), "No. 1= ");
    EXPECT_EQ(cells(list, 9).substr(0, 6 + longName.size()), "No. 5=" + longName);
    EXPECT_EQ(cells(list, 14).substr(0, 7), "No. 10=");
    EXPECT_EQ(cells(list, 16).substr(0, 28), B5("輸入欲修改子巨集代號(1-10): "));
    EXPECT_EQ(rig.ed.macros.at(2, 5), longName);
    EXPECT_EQ(rig.cfg(), " 2  5 " + longName + "\r\n");
  }
  {
    // Enter cuts it to the field's 12 characters.
    MacroRig rig(" 2  5 " + longName + "\r\n");
    // The third Enter accepts the change field as it stands, and the last two leave. Accepting
    // counts as a change even when nothing was typed.
    rig.plat.feedText("2\r5\r\r\r\r");
    kob::macroDialog(rig.ed);
    EXPECT_EQ(rig.ed.macros.at(2, 5), "ABCDEFGHIJKL");
    EXPECT_EQ(rig.cfg(), " 2  5 ABCDEFGHIJKL\r\n");
  }
}

TEST(MacroDialog, ListLongerThanTheScreenScrollsAndTheChangeFieldStaysOffTheStatusLine) {
  std::string cfg;
  // With its label an entry is 261 characters long, which is four rows of 80. Ten entries need 40
  // rows and cannot fit on the screen.
  for (int e = 1; e <= 10; ++e) cfg += " 2  " + std::to_string(e) + " " + std::string(255, 'A') + "\r\n";
  MacroRig rig(cfg);
  const std::string status = rig.rowText(25);
  rig.watch();
  rig.plat.feedText("2\r3\r");
  rig.feedKeys({keys::Esc});
  rig.plat.feedText("\r\r");
  kob::macroDialog(rig.ed);
  ASSERT_GE(rig.seen.size(), 5u);
  const kob::TextScreen& change = rig.seen[4];  // the change field of entry 3
  EXPECT_EQ(cells(change, 23).substr(0, 28), B5("輸入欲修改子巨集代號(1-10): "));
  // The field shows only the first 12 of the 255 characters, and Esc must not store that cut text.
  EXPECT_EQ(cells(change, 24).substr(0, 19), B5("改成:") + "[" + std::string(12, 'A') + "]");
  EXPECT_EQ(cells(change, 25), status);
  EXPECT_EQ(rig.ed.macros.at(2, 3), std::string(255, 'A'));
}

TEST(MacroDialog, ABlankedEntryIsListedWrittenWithBlanksAndEmptyNextTime) {
  MacroRig rig;
  rig.plat.feedText("1\r4\r\r\r\r");  // Enter on the empty change field: 12 blanks
  kob::macroDialog(rig.ed);
  EXPECT_EQ(rig.cfg(), " 1  4 " + std::string(12, ' ') + "\r\n");

  // The Alt-F1 prompt still offers it.
  rig.st().lastKey = keys::AltFn(1);
  rig.feedKeys({keys::Esc});
  kob::macroSetKey(rig.ed);
  // Twelve blanks still count as an entry in this session, so 4 is offered. The next start trims
  // them to nothing.
  EXPECT_EQ(rig.rowText(25, 1, 14), std::string(" 1 ") + B5("請選擇") + " 4-->");

  MacroRig next(rig.cfg());
  EXPECT_EQ(next.ed.macros.at(1, 4), "");
}

TEST(MacroDialog, NumbersOutOfRangeSoundTheCueAndAskAgain) {
  MacroRig rig(" 1  1 A.MAC\r\n");
  const std::string before = rig.screenBytes();
  rig.plat.feedText("11\r");  // no set 11
  rig.plat.feedText("1\r");
  rig.plat.feedText("11\r");  // no entry 11
  rig.plat.feedText("\r\r");
  kob::macroDialog(rig.ed);
  // The refused set number and the refused entry number sound the cue once each. The two empty
  // answers that leave are silent.
  EXPECT_EQ(rig.cue1Count(), 2);
  EXPECT_EQ(rig.cfg(), " 1  1 A.MAC\r\n");
  EXPECT_EQ(rig.screenBytes(), before);
}

// ---- macroSetKey and macroEntryKey ----

TEST(MacroSetKey, AltF3ThenEscChoosesTheSetAndPlaysNothing) {
  MacroRig rig(" 3  1 A.MAC\r\n 3  2 B.MAC\r\n 3  10 C.MAC\r\n");
  // If the entry were played, its "A" would change the picture compared below.
  writeFile(rig.dir / "A.MAC", "A");
  // Only the first 24 rows are compared, at 80 cells of two bytes each, because the status line in
  // row 25 changes with the set.
  const std::string before = rig.screenBytes().substr(0, 24 * 160);
  rig.watch();
  rig.feedKeys({keys::AltFn(3), keys::Esc});
  rig.loop();
  ASSERT_GE(rig.seen.size(), 2u);
  // Only entries that have a text are offered, here 1, 2 and 10.
  const std::string prompt = std::string(" 3 ") + B5("請選擇") + " 1 2 10-->";
  EXPECT_EQ(cells(rig.seen[1], 25).substr(0, 79), prompt + std::string(79 - prompt.size(), ' '));
  // Esc refuses the entry but not the set, which was already chosen by the Alt-F key.
  EXPECT_EQ(rig.st().macroSet, 3);
  EXPECT_EQ(rig.screenBytes().substr(0, 24 * 160), before);
  EXPECT_NE(rig.rowText(25).find("( 3)"), std::string::npos);  // the status line shows the set
}

TEST(MacroKeys, PlayTheChosenEntryAtTheCursor) {
  struct Case {
    const char* what;
    Key key;
    int16_t setBefore;
    const char* digit;  // the answer at the Alt-F prompt; nullptr for Alt-digit keys
    char drawn;
    int16_t setAfter;
  };
  const Case cases[] = {
      {"Alt-F2 then 1", keys::AltFn(2), 1, "1", 'a', 2},
      {"Alt-F2 then 0 plays entry 10", keys::AltFn(2), 1, "0", 'j', 2},
      {"Alt-F10 then 3", keys::AltFn(10), 1, "3", 'z', 10},
      {"Alt-F2 then a letter", keys::AltFn(2), 1, "x", '.', 2},
      {"Alt-1 in set 2", keys::AltDigit(1), 2, nullptr, 'a', 2},
      {"Alt-0 plays entry 10 of the current set", keys::AltDigit(10), 2, nullptr, 'j', 2},
      {"Alt-0 in set 1", keys::AltDigit(10), 1, nullptr, 'k', 1},
  };
  for (const auto& c : cases) {
    // Each file draws its own letter, so the cell at the cursor tells which entry was played. The
    // table holds the names in capitals while the files are in small letters, so finding them must
    // not depend on case.
    MacroRig rig(" 2  1 a.mac\r\n 2  10 j.mac\r\n 10  3 z.mac\r\n 1  10 k.mac\r\n");
    for (const char* n : {"a", "j", "z", "k"}) writeFile(rig.dir / (std::string(n) + ".mac"), n);
    // This dot stays when nothing is played, as in the case answered with a letter.
    rig.ed.con.writeAt(6, 8, ".");
    rig.st().macroSet = c.setBefore;
    rig.st().cursorRow = 6;
    rig.st().cursorCol = 8;
    rig.st().lastKey = c.key;
    if (c.digit) {
      // The prompt takes a single key without Enter, which is why 0 has to stand for entry 10.
      rig.plat.feedText(c.digit);
      kob::macroSetKey(rig.ed);
    } else {
      kob::macroEntryKey(rig.ed);
    }
    EXPECT_EQ(rig.ed.con.readChar(6, 8), static_cast<uint8_t>(c.drawn)) << c.what;
    EXPECT_EQ(rig.st().macroSet, c.setAfter) << c.what;
    EXPECT_EQ(rig.st().cursorRow, 6) << c.what;
    EXPECT_EQ(rig.cue1Count(), 0) << c.what;
  }
}

TEST(MacroKeys, AnEmptyEntryPlaysNothingAndABlankOneSoundsTheCue) {
  MacroRig rig;
  // Set in the table directly, because blanks read from a configuration file would be trimmed to
  // an empty entry.
  rig.ed.macros.at(1, 2) = std::string(12, ' ');
  const std::string before = rig.screenBytes();
  rig.st().lastKey = keys::AltDigit(1);
  kob::macroEntryKey(rig.ed);
  EXPECT_EQ(rig.cue1Count(), 0);
  EXPECT_EQ(rig.screenBytes(), before);
  rig.st().lastKey = keys::AltDigit(2);
  kob::macroEntryKey(rig.ed);
  // An empty entry is skipped silently, but a blank one is taken as a name and ends in the cue.
  EXPECT_EQ(rig.cue1Count(), 1);
}

TEST(MacroKeys, WhileTracingTheEntryIsRecordedAndTheTraceFileIsOpenExactlyOnce) {
  struct Case {
    const char* what;
    Key key;
    const char* answer;
    // A played entry is recorded as a line end, the cursor position it started from, its own bytes
    // and a closing line end. When nothing is played, not even the position may be written.
    std::string recorded;
  };
  const Case cases[] = {
      {"Alt-F1 then 1", keys::AltFn(1), "1", "\r\n" + pos(4, 5) + "\x1b[0mQ\r\n"},
      {"Alt-F1 then an empty entry", keys::AltFn(1), "5", ""},
      {"Alt-F1 then Esc", keys::AltFn(1), "\x1b", ""},
      {"Alt-1", keys::AltDigit(1), nullptr, "\r\n" + pos(4, 5) + "\x1b[0mQ\r\n"},
      {"Alt-5, an empty entry", keys::AltDigit(5), nullptr, ""},
  };
  for (const auto& c : cases) {
    MacroRig rig(" 1  1 q.mac\r\n");
    writeFile(rig.dir / "q.mac", "\x1b[0mQ");
    rig.trace("Logo1.Buf");
    rig.st().cursorRow = 4;
    rig.st().cursorCol = 5;
    rig.st().lastKey = c.key;
    if (c.answer) {
      rig.plat.feedText(c.answer);
      kob::macroSetKey(rig.ed);
    } else {
      kob::macroEntryKey(rig.ed);
    }
    // The trace file is still open at this point, so the recorded bytes must already have been
    // written out to it.
    EXPECT_EQ(readFile(rig.dir / "Logo1.Buf"), c.recorded) << c.what;
    EXPECT_TRUE(rig.ed.trace.file().isOpen()) << c.what;
    // Playing must neither leave a second descriptor behind nor close the one that tracing goes on
    // using.
    EXPECT_EQ(rig.openCount("Logo1.Buf"), 1) << c.what;
    EXPECT_EQ(rig.cue1Count(), 0) << c.what;
  }
}

// Active.Cfg that cannot be replaced: the table stays in effect for the session, the cue sounds
// and a passing message says that the file was not saved and why; what stands there is left.
TEST(MacroDialog, AConfigurationThatCannotBeWrittenIsToldAndTheTableKept) {
  struct Case {
    const char* what;
    // Puts something at the name Active.Cfg that the dialog must not replace. The lambdas capture
    // nothing, so they convert to this plain function pointer.
    void (*block)(const kobtest::TempFolder&);
    std::string why;
  };
  const Case cases[] = {
      {"a link to a file", [](const kobtest::TempFolder& d) { std::filesystem::create_symlink("real.cfg", d / "Active.Cfg"); },
       B5("是連結")},
      {"a link to the full device",
       [](const kobtest::TempFolder& d) { std::filesystem::create_symlink("/dev/full", d / "Active.Cfg"); }, B5("是連結")},
      {"a folder", [](const kobtest::TempFolder& d) { std::filesystem::create_directory(d / "Active.Cfg"); },
       B5("是目錄")},
  };
  for (const Case& c : cases) {
    MacroRig rig;
    writeFile(rig.dir / "real.cfg", " 1  2 old.mac\r\n");
    // The name has to be free before the link or folder can be made. The rig has started by then,
    // so only the saving meets the obstacle.
    std::filesystem::remove(rig.dir / "Active.Cfg");
    c.block(rig.dir);
    rig.watch();
    rig.plat.feedText("1\r1\rx.mac\r\r\r");
    EXPECT_NO_THROW(kob::macroDialog(rig.ed)) << c.what;
    EXPECT_EQ(rig.cue1Count(), 1) << c.what;
    // The failed save must not undo the change, which keeps its padding to 12 characters like any
    // typed entry.
    EXPECT_EQ(rig.ed.macros.at(1, 1), "x.mac       ") << c.what;
    const std::string message = B5("Active.Cfg 未存(") + c.why + B5("), 巨集修改只在這次有效");
    // The message is taken away again before the dialog returns, so every row of every recorded
    // frame is searched for it.
    bool told = false;
    for (const kob::TextScreen& s : rig.seen)
      for (int r = 1; r <= 25; ++r) told = told || cells(s, r).find(message) != std::string::npos;
    EXPECT_TRUE(told) << c.what;
    // The first case links to this file, so unchanged contents show that the save did not write
    // through the link.
    EXPECT_EQ(readFile(rig.dir / "real.cfg"), " 1  2 old.mac\r\n") << c.what;
    // The message is gone again: the picture is as the dialog found it.
    EXPECT_EQ(cells(rig.ed.con.screen(), 10).find(message), std::string::npos) << c.what;
  }
}
