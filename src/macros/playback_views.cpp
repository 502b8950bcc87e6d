// The two views of a buffer on a cleared screen: replayed at the line speed (Alt-P, buffer after
// buffer) and as plain text (Alt-V); the editing screen and the trace come back afterwards.
#include "macros/playback_views.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "ansi/trace.h"
#include "console/big5.h"
#include "console/file_access.h"
#include "console/kept_screen.h"
#include "core/editor.h"
#include "files/buffer_files.h"
#include "files/text_lines.h"
#include "macros/playback.h"

namespace kob {

namespace {

// A view shown on a cleared screen in green on black, the trace paused and the editing screen
// kept in its snapshot while it runs; then the screen, the trace and the drawing colours return.
template <class Show>
void showView(Editor& ed, Show show) {
  auto& con = ed.con;
  con.setColours(2, 0);
  PausedTrace paused(ed.trace);
  KeptScreen kept(con, kViewSnapshot);
  con.clearScreen();
  show();
  kept.restore();
  paused.resume();
  selectDrawingColours(ed.prompt());
}

}  // namespace

bool choosePlaybackBuffer(Prompt prompt, FileNames files, InFile& file) {
  auto& con = prompt.con;
  con.setColours(2, 0);
  con.writeText(B5("動畫資料暫存區(1-9)"));
  const char key = static_cast<char>(con.waitKeyByte());
  con.writeText(std::string_view(&key, 1));  // echoed whatever it is; an extended key gives 0
  bool chosen = false;
  if (key >= '1' && key <= '9') {
    const std::string name = bufferFileName(key);
    const std::filesystem::path p = files.platform.resolveName(name);
    if (!canOpenFile(files, name)) {
      con.soundCue(1);
      // Created empty when missing; an existing file that does not open keeps its bytes.
      int err = 0;
      const int fd = openRegular(p, O_WRONLY | O_CREAT | O_APPEND, err, true);
      if (fd >= 0) ::close(fd);
    }
    chosen = file.open(p);
  }
  selectDrawingColours(prompt);
  return chosen;
}

void playbackView(Editor& ed) {
  showView(ed, [&ed] {
    auto& con = ed.con;
    bool chosen = true;
    while (chosen) {
      con.writeAt(25, 1, B5("暫存區ANSI顯示效果, "));
      InFile buffer;
      chosen = choosePlaybackBuffer(ed.prompt(), ed.fileNames(), buffer);
      con.setColours(2, 0);
      if (chosen) {
        con.clearScreen();
        // Every pass starts from the driver's state after a clear, so a buffer without a reset
        // of its own looks the same each time it is played.
        con.ansi().setAttribute(0x07);
        playPaced(con, ed.platform, buffer, ed.lineSpeed);
        buffer.close();
      }
    }
  });
}

void textView(Editor& ed) {
  showView(ed, [&ed] {
    auto& con = ed.con;
    con.writeAt(25, 1, B5("以本文模式顯示暫存區資料, "));
    InFile buffer;
    const bool chosen = choosePlaybackBuffer(ed.prompt(), ed.fileNames(), buffer);
    // The drawing colours from here on: choosePlaybackBuffer selected them at its end.
    con.clearScreen();
    if (!chosen) return;
    // The lines run on without line ends, wrapping at column 80 and scrolling past row 24;
    // escape sequences show as text.
    bool any = false;
    readLinePieces(
        buffer.stream(), [&](std::string_view piece) { con.writeText(piece); }, [&] { any = true; });
    if (any) con.writeText("", true);
    buffer.close();
    pressAnyKey(ed.prompt());
  });
}

}  // namespace kob
