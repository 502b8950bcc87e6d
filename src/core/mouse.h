// The mouse in the editor. A mouse report stands for the keys it would take to do the same: a
// click places the cursor as the Alt-arrows of grid mode do, a drag is arrow steps, so that what
// is drawn and recorded is what those keys draw and record.
#pragma once

namespace kob {

struct Editor;

// Acts on the mouse report in lastKey.
void mouseInput(Editor& ed);
// Ends a drag whose release never came (another key arrived first).
void endDrag(Editor& ed);

}  // namespace kob
