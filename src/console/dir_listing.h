// Our own "Dir *.Buf": a DOS-style listing of the *.Buf files of the work folder, drawn on the
// text screen at the cursor. No command line is handed to a shell for it.
#pragma once

namespace kob {
class Console;
void listBufferFiles(Console& con);
}  // namespace kob
