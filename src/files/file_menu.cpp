// The file menu (Alt-F): the buffer items 1 to 7 on the left, the screen items A to D on the
// right (8, 9 and E only draw the menu again); the screen items live in files/screen_io.cpp,
// items 2 and 3 in macros/playback_views.cpp. While the menu is open the editing screen waits in
// the menu snapshot, its file included (the screen exports read it), and the trace is paused;
// an item that rewrites the trace buffer ends the undo history.
#include "files/file_menu.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "ansi/trace.h"
#include "console/big5.h"
#include "console/kept_screen.h"
#include "core/editor.h"
#include "core/undo.h"
#include "files/buffer_files.h"
#include "console/dos_names.h"
#include "files/screen_io.h"
#include "macros/playback.h"
#include "macros/playback_views.h"

namespace kob {

namespace {

void drawMenu(Editor& ed) {
  static const std::array<const std::string*, 15> picture = {
      &B5("┌────────────┐┌────────────┐"),
      &B5("│     暫存區資料處理     ││     畫面資料處理       │"),
      &B5("├────────────┤├────────────┤"),
      &B5("│ 1.查看暫存區狀況 dir   ││ A.儲存畫面成文書檔     │"),
      &B5("│ 2.列示暫存區資料 PE型式││ B.儲存畫面成ANSI檔     │"),
      &B5("│ 3.顯示暫存區資料       ││ C.載入文書檔           │"),
      &B5("│ 4.儲存暫存區資料       ││ D.載入ANSI檔           │"),
      &B5("│ 5.清除暫存區資料       ││                        │"),
      &B5("│ 6.複製暫存區資料       ││                        │"),
      &B5("│ 7.載入暫存區資料       ││                        │"),
      &B5("│ 8.                     ││                        │"),
      &B5("│ 9.                     ││                        │"),
      &B5("│                        ││                        │"),
      &B5("│ ESC.結束               ││                        │"),
      &B5("└────────────┘└────────────┘"),
  };
  auto& con = ed.con;
  con.setColours(2, 0);
  con.clearScreen();
  for (const std::string* line : picture) con.writeText(*line, true);
  con.writeText(B5("選擇=->"));
}

// A one-digit buffer answer to the question; "" after Esc, a blank after Enter on the empty field.
std::string askDigit(Editor& ed, std::string_view question) { return askLine(ed.prompt(), question, 1, "123456789"); }

// Whether to append (A) or replace (R), R to begin with.
std::string askMode(Editor& ed) { return askLine(ed.prompt(), B5("A-資料存於尾端 R-清除後複製.."), 1, "aArR", "R"); }

// Wait for one of the keys, echo it as a capital with a line end and give it.
char askKey(Editor& ed, std::string_view keys) {
  const char b = static_cast<char>(waitKeyIn(ed.prompt(), keys));
  const std::string answer = upperCase(std::string_view(&b, 1));
  ed.con.writeText(answer, true);
  return answer[0];
}

void listBuffers(Editor& ed) {
  ed.con.clearScreen();
  ed.con.runShell("Dir *.Buf");
  pressAnyKey(ed.prompt());
}

void saveBufferToFile(Editor& ed) {
  auto& con = ed.con;
  PausedTrace paused(ed.trace);
  const std::string digit = askDigit(ed, B5("儲存暫存區號: "));
  if (!digit.empty()) {
    std::string buffer = "logo" + digit + ".buf";
    if (checkFile(ed.fileNames(), buffer) != FileCheck::Opens) {
      newLine(ed.prompt());
      con.writeText(B5("無暫存區資料!!"));
      con.soundCue(1);
      pressAnyKey(ed.prompt());
    } else {
      const std::string target = askLine(ed.prompt(), B5("儲存至:"), kNameWidth, "");
      int result = 0;
      // Writing over the menu's snapshot would lose the editing screen: refused like a bad name.
      switch (isMenuSnapshot(ed.fileNames(), target) ? FileCheck::Other : checkFile(ed.fileNames(), target)) {
        case FileCheck::Opens: {
          newLine(ed.prompt());
          con.writeText(trimTrailingBlanks(target) +
                        B5("已存在 (A)儲存至尾端  (R)清除後複製  (N)放棄不存 "));
          const char answer = askKey(ed, "aArRnN");
          if (answer == 'A') result = copyLines(ed.recorder(), buffer, target, "A");
          if (answer == 'R') result = copyLines(ed.recorder(), buffer, target, "R");
          break;
        }
        case FileCheck::Missing:
          result = copyLines(ed.recorder(), buffer, target, "R");
          break;
        default:
          con.writeText(B5("儲存錯誤!!可能檔名或磁碟有誤"), true);
          holdMessage(ed.prompt());  // the menu is drawn over it next
          break;
      }
      if (result == 1) {
        con.writeText(B5("儲存錯誤!"));
        pressAnyKey(ed.prompt());
      }
    }
  }
}

void clearBuffer(Editor& ed) {
  auto& con = ed.con;
  PausedTrace paused(ed.trace);
  const std::string name = bufferFileName(askDigit(ed, B5("清除暫存區號: ")));
  char answer = 'Y';
  newLine(ed.prompt());
  // A buffer that does not open is not asked about: the failed deletion reports it.
  if (canOpenFile(ed.fileNames(), name)) {
    con.writeText(B5("確定清除 ") + name + "(y/n)");
    answer = askKey(ed, "ynYN");
  }
  if (answer == 'Y') {
    if (::unlink(ed.platform.resolveName(name).c_str()) != 0) {
      if (errno == ENOENT) {
        con.writeText(B5("暫存區") + name + B5(" 不存在!!"), true);
      } else {
        con.writeText(B5("磁碟錯誤!!"), true);
      }
      con.soundCue(1);
      pressAnyKey(ed.prompt());
    }
  }
}

void copyBuffer(Editor& ed) {
  PausedTrace paused(ed.trace);
  const std::string from = askDigit(ed, B5("來源暫存區號 "));
  if (!from.empty()) {
    // Going through the intermediate copy lets a buffer be copied onto itself.
    std::string source = "logo" + from + ".buf";
    copyLines(ed.recorder(), source, "Copys.Buf", "R");
    const std::string to = askDigit(ed, B5("目的暫存區號:"));
    if (!to.empty()) {
      const std::string destination = "logo" + to + ".buf";
      if (upperCase(askMode(ed)) == "R") emptyBufferFile(ed.recorder(), to);
      const std::string count = askLine(ed.prompt(), B5("複製次數:"), 3, "0123456789", "0");
      for (int i = fieldNumber(count); i > 0; --i) {
        std::string copy = "Copys.Buf";
        copyLines(ed.recorder(), copy, destination, "A");
      }
    }
  }
}

void loadFileToBuffer(Editor& ed) {
  auto& con = ed.con;
  PausedTrace paused(ed.trace);
  std::string source = askLine(ed.prompt(), B5("輸入來源檔案名稱:"), kNameWidth, "");
  if (checkFile(ed.fileNames(), source) != FileCheck::Opens) {
    newLine(ed.prompt());
    con.writeText(B5("檔名或磁碟有誤!!"), true);
    con.soundCue(1);
    pressAnyKey(ed.prompt());
  } else {
    const std::string digit = askDigit(ed, B5("載入到暫存區"));
    if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') {
      const std::string mode = askMode(ed);
      copyLines(ed.recorder(), source, bufferFileName(digit), mode);
    }
  }
}

}  // namespace

void fileMenu(Editor& ed) {
  auto& con = ed.con;
  KeptScreen kept(con, kMenuSnapshot, Console::SnapshotStore::AlsoFile);  // the exports read the file
  PausedTrace paused(ed.trace);
  for (;;) {
    drawMenu(ed);
    // A click on an item's line chooses it.
    static constexpr ClickChoice kItems[] = {
        {4, 3, 26, '1'},  {5, 3, 26, '2'},  {6, 3, 26, '3'},  {7, 3, 26, '4'},  {8, 3, 26, '5'},
        {9, 3, 26, '6'},  {10, 3, 26, '7'}, {11, 3, 26, '8'}, {12, 3, 26, '9'}, {14, 3, 26, 27},
        {4, 31, 54, 'A'}, {5, 31, 54, 'B'}, {6, 31, 54, 'C'}, {7, 31, 54, 'D'}};
    const char b = static_cast<char>(waitKeyIn(ed.prompt(), "123456789ABCDEabcde\x1b", kItems));
    if (b == 27) break;
    const char key = upperCase(std::string_view(&b, 1))[0];
    con.writeText(std::string_view(&key, 1));
    // Deleting, copying or loading buffers, or playing an ANSI file into the trace: the
    // steps kept so far no longer match the trace buffer.
    if (ed.trace.traced() && (key == '5' || key == '6' || key == '7' || key == 'D'))
      endUndoHistory(ed, HistoryStop::BufferRewritten);
    switch (key) {
      case '1': listBuffers(ed); break;
      case '2': textView(ed); break;
      case '3': playbackView(ed); break;
      case '4': saveBufferToFile(ed); break;
      case '5': clearBuffer(ed); break;
      case '6': copyBuffer(ed); break;
      case '7': loadFileToBuffer(ed); break;
      case 'A': exportScreenText(ed.prompt(), ed.fileNames()); break;
      case 'B': exportScreenAnsi(ed.prompt(), ed.fileNames(), ed.colourMode); break;
      case 'C': importScreenText(ed.prompt(), ed.fileNames()); break;
      case 'D': importScreenAnsi(ed); break;
      default: break;  // 8, 9 and E: the menu is drawn again
    }
  }
  kept.restore();
  selectDrawingColours(ed.prompt());
}

}  // namespace kob
