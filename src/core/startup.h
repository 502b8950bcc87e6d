// Start-up and running the whole editor.
#pragma once
#include <string>

namespace kob {

struct Editor;

void startUp(Editor& ed);

struct RunResult {
  int exitStatus = 0;
  std::string message;  // a fatal stop's message lines, empty on a normal end
};
// Start up and run the main loop until the program ends (exit question, fatal stop, or a
// scripted platform out of keys).
RunResult runEditor(Editor& ed);

}  // namespace kob
