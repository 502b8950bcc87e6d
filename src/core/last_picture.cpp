/*
 * Carries the screen from one run to the next: startUp loads it before the console check writes on
 * the screen, and runEditor saves it on exit.
 */
#include "core/last_picture.h"

#include "core/editor.h"

namespace kob {

std::string keepPictureAtExit(Editor& ed) {
  ReplaceFault fault;
  const bool saved = ed.con.trySaveScreen(kLastPicture, &fault);
  // Runs even after a failed save; the last row, the status line, is not picture.
  ed.platform.showAtExit(ed.con.screen(), TextScreen::Rows - 1);
  if (saved) return "";
  return "kobaltine: the picture was not saved in " + ed.platform.resolveName(kLastPicture).filename().string() +
         ": " + describeFault(fault) + " (the next start shows the one saved before, if any)";
}

void loadLastPicture(Editor& ed) {
  if (ed.blankStart) return;
  ed.con.tryLoadScreen(kLastPicture);  // none, or an unusable one: the screen starts blank
}

}  // namespace kob
