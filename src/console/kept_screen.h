// The guard that keeps the screen across a dialog in a named snapshot.
#pragma once
#include <exception>
#include <string_view>

#include "console/console.h"
#include "console/snapshot_names.h"

namespace kob {

// Saves the screen to a snapshot on entry and loads it back when the scope ends. restore() loads
// it at a chosen point instead (the guard is then done); keepAgain() saves the screen as it is now
// and arms the guard again. An exception (the program ending from inside a dialog) leaves the
// screen as it is. The snapshot lives in memory; AlsoFile writes its file too, for a dialog
// whose steps read that file.
class KeptScreen {
 public:
  KeptScreen(Console& con, std::string_view name, Console::SnapshotStore store = Console::SnapshotStore::MemoryOnly)
      : con_(con), name_(name), store_(store), exceptions_(std::uncaught_exceptions()) {
    con_.saveScreen(name_, store_);
  }
  ~KeptScreen() {
    if (armed_ && std::uncaught_exceptions() == exceptions_) con_.loadScreen(name_);
  }
  KeptScreen(const KeptScreen&) = delete;
  KeptScreen& operator=(const KeptScreen&) = delete;

  void restore() {
    con_.loadScreen(name_);
    armed_ = false;
  }
  void keepAgain() {
    con_.saveScreen(name_, store_);
    armed_ = true;
  }

 private:
  Console& con_;
  std::string_view name_;
  Console::SnapshotStore store_;
  int exceptions_;
  bool armed_ = true;
};

}  // namespace kob
