#include "core/startup.h"

#include <filesystem>
#include <cerrno>

#include "console/big5.h"
#include "console/fatal.h"
#include "console/kept_screen.h"
#include "console/snapshot_names.h"
#include "core/editor.h"
#include "core/last_picture.h"
#include "core/main_loop.h"
#include "core/status_line.h"
#include "files/buffer_files.h"
#include "console/dos_names.h"
#include "console/file_access.h"

namespace kob {

namespace {

struct NoDriver {};

// The console channel must interpret escape sequences: a positioning code moves its text to
// row 1, column 1.
void checkAnsiDriver(Editor& ed) {
  auto& con = ed.con;
  con.openConsole();
  con.setCursor(1, 1);
  con.writeText(" ", true);
  con.consoleWrite("\x1b[1;1fAnsi Check ....", true);
  if (con.readChar(1, 1) != 'A') {
    con.clearScreen();
    con.writeText(B5("本程需在ANSI環境下執行, 請修正 Config.Sys 後執行."), true);
    con.writeText("PS: device = ansi.sys", true);
    con.closeConsole();
    throw NoDriver{};
  }
  con.closeConsole();
}

void readActiveConfig(Editor& ed) {
  // A folder, pipe or device of that name is as unreadable as a locked file, and never blocks.
  InFile in;
  int err = 0;
  if (!in.open(ed.platform.resolveName("Active.Cfg"), err)) {
    if (err == ENOENT)
      throw FatalStop{"File not found",
                      "Active.Cfg is missing here; 'kobaltine --init' creates it in this folder."};
    throw FatalStop{"File not found", "Active.Cfg in this folder cannot be read."};
  }
  readMacroRecords(in.stream(), ed.macros);
}

// The folder is read once for the whole start, and asked afresh once the editor runs.
struct HeldListing {
  Platform& platform;
  explicit HeldListing(Platform& p) : platform(p) { platform.holdFolderListing(true); }
  ~HeldListing() { platform.holdFolderListing(false); }
  HeldListing(const HeldListing&) = delete;
  HeldListing& operator=(const HeldListing&) = delete;
};

}  // namespace

void startUp(Editor& ed) {
  auto& st = ed.st;
  auto& con = ed.con;
  HeldListing listing(ed.platform);
  loadLastPicture(ed);
  {
    // The check writes on the screen; the picture comes back unless the check ends the program.
    KeptScreen kept(con, kDialogSnapshot);
    checkAnsiDriver(ed);
  }

  ed.keyTable = buildKeyTable();

  st = EditorState{};
  if (ed.colourMode) st.setDrawingAttribute(0x07);  // the console's own after a clear
  ed.grid = buildGridTable();
  loadGridStyle(ed.gridStyles(), 1);

  for (int n = 1; n <= 10; ++n) {
    ed.functionKeys.text[static_cast<size_t>(n)] = defaultFunctionKeyText(n);
    con.setFunctionKeyText(n, ed.functionKeys.text[static_cast<size_t>(n)]);
  }
  st.traceMode = TraceMode::Off;
  st.traceBufferNo = 0;

  readActiveConfig(ed);
  systemFileCheck(ed.recorder());
  drawStatusLine(ed);
  con.setColours(2, 0);
  if (ed.colourMode) selectDrawingColours(ed.prompt());
}

RunResult runEditor(Editor& ed) {
  RunResult r;
  bool started = false;  // the first picture exists from here on
  try {
    startUp(ed);
    started = true;
    mainLoop(ed);
  } catch (const ProgramExit&) {
    r.exitStatus = 0;
    r.message = keepPictureAtExit(ed);
  } catch (const EndAsked&) {  // asked on a terminal too small to show the exit question
    r.exitStatus = 0;
    if (started) r.message = keepPictureAtExit(ed);
  } catch (const NoDriver&) {
    r.exitStatus = 1;
  } catch (const InputEnded&) {
    r.exitStatus = 0;
  } catch (const FatalStop& f) {
    r.exitStatus = 1;
    const std::string unsaved = started ? keepPictureAtExit(ed) : "";
    r.message = f.message;
    if (!f.detail.empty()) r.message += "\n" + f.detail;
    if (!unsaved.empty()) r.message += "\n" + unsaved;
  }
  ed.trace.file().close();
  return r;
}

}  // namespace kob
