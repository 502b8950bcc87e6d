// The macro dialog (Alt-B) and the macro keys (Alt-F1..Alt-F10, Alt-1..Alt-0).
#pragma once

namespace kob {

struct Editor;

// Edits the MacroTable and rewrites "Active.Cfg" at its end.
void macroDialog(Editor& ed);
// Alt-F1..Alt-F10: the key's set becomes the current one and its entries are offered for playing.
void macroSetKey(Editor& ed);
// Alt-1..Alt-0: plays entry 1..10 of the current set at the cursor.
void macroEntryKey(Editor& ed);

}  // namespace kob
