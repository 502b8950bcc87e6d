// The editor aggregate: the platform, the console, EditorState, the tables, the trace and the
// undo history, owned by one object (built in core/editor.cpp). The dispatcher and the dialogs
// hold it; the engines never see it and take the narrow handles it makes (Prompt, Recorder,
// FileNames, GridStyles, GridPen, Player).
#pragma once
#include "ansi/trace.h"
#include "ansi/trace_replay.h"
#include "console/console.h"
#include "console/pacer.h"
#include "console/platform.h"
#include "console/popups.h"
#include "core/editor_state.h"
#include "console/key_table.h"
#include "files/buffer_files.h"
#include "core/undo.h"
#include "grid/grid.h"
#include "macros/function_keys.h"
#include "macros/macro_keys.h"
#include "macros/playback.h"

namespace kob {

// Thrown when the exit question is answered with Y: the program ends, the picture stays.
struct ProgramExit {};

struct Editor {
  explicit Editor(Platform& p);
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  Platform& platform;
  EditorState st;  // declared before con: the console refers to st.soundOn
  Console con;
  KeyTable keyTable;
  GridTable grid;
  FunctionKeyTable functionKeys;
  MacroTable macros;
  SaveUnderSlots slots;
  // The trace buffer, playback's console as its records leave it, and the recording rule.
  Trace trace{st, st, con, slots, platform, colourMode};
  // Start on an empty screen rather than the picture the last run left.
  bool blankStart = false;
  // Colour mode (--colour): sixteen-colour drawing, Alt-L and Alt-M, colour-exact codes.
  bool colourMode = false;
  // The line speed of paced playback in bits per second (0: unlimited), kept for the run.
  int lineSpeed = DefaultLineSpeed;
  UndoHistory undo;
  // The left mouse button went down on the picture and is held: its moves draw or move.
  bool dragging = false;

  // The narrow handle that the pop-ups take.
  Prompt prompt() { return Prompt{con, slots, st}; }
  // The grid styles and the current one.
  GridStyles gridStyles() { return GridStyles{grid, st}; }
  // The grid pen's handle.
  GridPen gridPen() { return GridPen{recorder(), gridStyles()}; }
  // The file checks' handle.
  FileNames fileNames() { return FileNames(platform, trace.file()); }
  // Playing a file's handle: the recorder and the name of the file to play.
  Player player() { return Player{recorder(), st.playFileName}; }

  // The handle of the recording operations and the trace dialogs.
  Recorder recorder() { return Recorder{trace, st, st, con, slots, platform, colourMode}; }
};

}  // namespace kob
