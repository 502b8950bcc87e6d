// What keeps the user's picture: the exit picture "Last.sav", saved when the editor ends and
// shown again at the next start.
#pragma once
#include <string>
#include <string_view>

#include "console/console.h"

namespace kob {

struct Editor;

// The end of the program: the picture saved as "Last.sav" and handed to the platform, which
// shows it on the normal screen once the editor's own screen is gone. "" when saved, else the
// message for that normal screen: what was not saved and why.
std::string keepPictureAtExit(Editor& ed);
// Start-up: the screen the editor finds is the one the last run left ("Last.sav"), unless the
// editor was asked to start blank or there is none.
void loadLastPicture(Editor& ed);

}  // namespace kob
