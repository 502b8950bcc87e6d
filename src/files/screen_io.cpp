// Screen export (text and ANSI) and import (text and ANSI), on POSIX files.
#include "files/screen_io.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "ansi/builders.h"
#include "ansi/trace.h"
#include "console/big5.h"
#include "core/editor.h"
#include "files/art_file.h"
#include "files/text_lines.h"
#include "files/buffer_files.h"
#include "console/dos_names.h"
#include "console/file_access.h"
#include "console/platform.h"
#include "macros/playback.h"

namespace kob {

void newLine(Prompt p) { p.con.writeText("", true); }

std::string askLine(Prompt p, std::string_view question, int width, std::string_view allowed,
                    std::string answer) {
  newLine(p);
  p.con.writeText(question);
  fieldEditor(p, width, allowed, answer);
  return answer;
}

namespace {

constexpr int kLineBytes = 80;

const std::string& nameOrDiskError() { return B5("檔名錯誤或磁碟錯誤"); }

// The message for a target that cannot be written, then the pause.
void reportWriteError(Prompt p) {
  p.con.writeText(nameOrDiskError(), true);
  pressAnyKey(p);
}

// The first steps of A and B: the target name and whether to append. False when the item
// ends here (an unusable name, reported with the pause).
bool askTargetAndMode(Prompt p, FileNames files, std::string& target, bool& append) {
  target = askLine(p, B5("存至何檔名? "), kNameWidth, "");
  append = false;
  // The menu's own snapshot is no target (replacing it would lose the editing screen), and
  // the console device is no file to write.
  const FileCheck check =
      isMenuSnapshot(files, target) || isConsoleName(target) ? FileCheck::Other : checkFile(files, target);
  if (check == FileCheck::Opens) {
    append = upperCase(askLine(p, B5("A-資料存於檔尾 R-清除後複製.."), 1, "aArR", "R")) == "A";
  } else if (check != FileCheck::Missing) {
    reportWriteError(p);
    return false;
  }
  return true;
}

// The characters of rows 1..24 of the kept screen, as the snapshot holds them (the file, or the
// copy in memory when the file failed), row by row. False when it does not hold them.
bool readSnapshotChars(Console& con, std::array<uint8_t, 24 * 80>& chars) {
  const std::optional<Snapshot> snap = con.snapshot(kMenuSnapshot);
  if (!snap || !snap->holdsRows(24)) return false;
  size_t k = 0;
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= TextScreen::Cols; ++c) chars[k++] = snap->readChar(r, c);
  return true;
}

// The rows (orders 1..4) or columns (orders 5..8) in the sequence the scan order visits them:
// forwards, backwards, pairs from the edges inwards, pairs from the middle outwards.
std::vector<int> scanSequence(char order) {
  std::vector<int> seq;
  if (order < '1' || order > '8') return seq;  // any other answer visits nothing
  const int n = order <= '4' ? 24 : 80;
  switch ((order - '1') % 4) {
    case 0:
      for (int k = 1; k <= n; ++k) seq.push_back(k);
      break;
    case 1:
      for (int k = n; k >= 1; --k) seq.push_back(k);
      break;
    case 2:
      for (int k = 1; k <= n / 2; ++k) seq.insert(seq.end(), {k, n + 1 - k});
      break;
    default:
      for (int k = n / 2; k >= 1; --k) seq.insert(seq.end(), {k, n + 1 - k});
      break;
  }
  return seq;
}

}  // namespace

bool isMenuSnapshot(FileNames files, std::string_view name) {
  const std::filesystem::path p = files.platform.resolveName(name);
  for (std::string_view own : {kMenuSnapshot, kLastPicture}) {
    if (sameFileOnDisk(p, files.platform.resolveName(own))) return true;
    // Not there yet: the name alone decides.
    if (strcasecmp(trimTrailingBlanks(name).c_str(), std::string(own).c_str()) == 0) return true;
  }
  return false;
}

void exportScreenText(Prompt p, FileNames files) {
  std::string target;
  bool append = false;
  if (!askTargetAndMode(p, files, target, append)) return;

  std::array<uint8_t, 24 * 80> chars{};
  std::string text;
  bool ok = readSnapshotChars(p.con, chars);
  if (ok) {
    text.reserve(24 * (kLineBytes + 2));
    for (int r = 0; r < 24; ++r) {
      const auto* row = chars.data() + r * kLineBytes;
      int n = kLineBytes;
      while (n > 0 && row[n - 1] == ' ') --n;
      text.append(reinterpret_cast<const char*>(row), static_cast<size_t>(n));
      text += "\r\n";
    }
    OutFile out(true);
    if (out.open(files.platform.resolveName(target), append ? O_APPEND : O_TRUNC)) out.write(text);
    ok = out.close();
  }
  if (!ok) reportWriteError(p);
}

void exportScreenAnsi(Prompt p, FileNames files, bool colourMode) {
  auto& con = p.con;
  std::string target;
  bool append = false;
  if (!askTargetAndMode(p, files, target, append)) return;

  newLine(p);
  static const std::array<const std::string*, 4> picture = {
      &B5("┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐"),
      &B5("│1 ↓  ││2 ↑  ││3 ↓  ││4 ↑  ││5     ││6     ││7     ││8     │"),
      &B5("│  ↓  ││  ↑  ││  ↑  ││  ↓  ││ →→ ││ ←← ││ →← ││ ←→ │"),
      &B5("└───┘└───┘└───┘└───┘└───┘└───┘└───┘└───┘"),
  };
  // Each line fills its row, so the cursor runs on to the next row by itself.
  for (size_t i = 0; i < picture.size(); ++i) con.writeText(*picture[i], i + 1 == picture.size());
  con.writeText(B5("請選擇畫面儲存型式: "));
  std::string order;
  fieldEditor(p, 1, "12345678", order);
  if (order.empty()) return;  // Esc: the target is not touched
  order = upperCase(order);

  OutFile out(true);
  if (!out.open(files.platform.resolveName(target), append ? O_APPEND : O_TRUNC)) {
    reportWriteError(p);
    return;
  }
  out.write("\x1b[2J");
  // The builders read the cells from the screen and leave a progress mark in each.
  con.loadScreen(kMenuSnapshot);
  const bool rows = order[0] >= '1' && order[0] <= '4';
  std::string line;
  for (int n : scanSequence(order[0])) {
    if (!out.ok()) break;
    line = rows ? rowAnsiText(con.screen(), n, colourMode) : columnAnsiText(con.screen(), n, colourMode);
    line += "\r\n";
    out.write(line);
  }
  if (!out.close()) reportWriteError(p);
}

void importScreenText(Prompt p, FileNames files) {
  auto& con = p.con;
  const std::string source = askLine(p, B5("輸入檔名:"), kNameWidth, "");
  const FileCheck check = checkFile(files, source);
  con.loadScreen(kMenuSnapshot);
  if (check == FileCheck::Opens) {
    InFile file;
    file.open(files.platform.resolveName(source));
    std::istream& in = file.stream();
    std::string line;
    // At most 25 lines: the 25th lands on row 25.
    for (int i = 1; i <= 25 && in && readCutLine(in, line, static_cast<size_t>(kLineBytes)); ++i) {
      con.setCursor(i, 1);
      con.writeText(line, true);
    }
  }
  con.saveScreen(kMenuSnapshot, Console::SnapshotStore::AlsoFile);
}

void importScreenAnsi(Editor& ed) {
  auto& con = ed.con;
  const std::string source = askLine(ed.prompt(), B5("輸入檔名:"), kNameWidth, "");
  ed.st.playFileName = upperCase(source);
  if (checkFile(ed.fileNames(), source) != FileCheck::Opens) {
    newLine(ed.prompt());
    con.writeText(B5("檔名錯誤或檔案不存在!!"), true);
    con.soundCue(1);
    holdMessage(ed.prompt());  // the menu is drawn over it next
    return;
  }
  con.loadScreen(kMenuSnapshot);
  {
    // The menu keeps the TraceFile closed. While tracing, the file is recorded into the trace
    // buffer as a played macro is, so it is open for the play; the play leaves it open again
    // whenever a trace buffer is chosen.
    PausedTrace paused(ed.trace);
    if (ed.trace.traced()) paused.resume();
    // A SAUCE record at the end describes the picture and is no part of it.
    Player player = ed.player();
    ArtFile art;
    std::string ignored;
    if (openArtFile(ed.platform.resolveName(source), art, ignored) && art.sauce.present)
      player.drawnBytes = art.pictureBytes;
    playFile(player);
  }
  con.saveScreen(kMenuSnapshot, Console::SnapshotStore::AlsoFile);
}

}  // namespace kob
