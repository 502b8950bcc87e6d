// The TraceMode dialog (Alt-T) and the question for the trace buffer.
#pragma once

namespace kob {

struct Editor;
struct Recorder;

void traceModeDialog(Editor& ed);
// Asks for the buffer (1-9) at the screen cursor and whether to empty it, then opens it as the
// TraceFile. False on Esc or no digit: the TraceFile is then closed.
bool chooseTraceBuffer(Recorder rec);

}  // namespace kob
