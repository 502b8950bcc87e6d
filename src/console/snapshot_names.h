// The names of the whole-screen snapshots.
#pragma once
#include <string_view>

namespace kob {

// The snapshot names, spelled here only; each spelling reaches the file system as it stands.
inline constexpr std::string_view kPageSnapshot = "Screen1.sav";    // the help page, the macro dialog
inline constexpr std::string_view kDialogSnapshot = "Screen2.sav";  // boxed dialogs, start-up, the shell
inline constexpr std::string_view kViewSnapshot = "screen.sav";     // grid, function keys, playback views
inline constexpr std::string_view kMenuSnapshot = "screen1.sav";    // the editing screen under the file menu
inline constexpr std::string_view kLastPicture = "Last.sav";        // the picture the editor ends on

}  // namespace kob
