// The main loop and the key dispatcher.
#pragma once
namespace kob {
struct Editor;
void mainLoop(Editor& ed);
void handleKey(Editor& ed);
void dispatchKey(Editor& ed);
}  // namespace kob
