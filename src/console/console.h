// The platform operations as the logic sees them: the text screen, keys with function-key
// texts, sound cues, the ANSI console channel, snapshots and the shell.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/ansi_console.h"
#include "console/file_access.h"
#include "console/key.h"
#include "console/platform.h"
#include "console/snapshot_format.h"
#include "console/snapshot_names.h"
#include "console/text_screen.h"

namespace kob {

class Console {
 public:
  // soundOn is the editor's switch (owned by the dispatcher); cues sound only while it is 1.
  Console(Platform& platform, const int16_t& soundOn);

  TextScreen& screen() { return screen_; }
  const TextScreen& screen() const { return screen_; }

  // Screen cells.
  uint8_t readChar(int r, int c) const { return screen_.readChar(r, c); }
  uint8_t readAttr(int r, int c) const { return screen_.readAttr(r, c); }
  uint8_t screenByte(int offset) const { return screen_.screenByte(offset); }
  void setScreenByte(int offset, uint8_t v) { screen_.setScreenByte(offset, v); }

  // Colours and cursor.
  void setColours(int fg, int bg) { screen_.setColours(fg, bg); }
  void setCursor(int r, int c) { screen_.setCursor(r, c); }
  void setCursorShape(bool visible, int first, int last) { screen_.setCursorShape(visible, first, last); }
  int screenCursorRow() const { return screen_.screenCursorRow(); }
  int screenCursorCol() const { return screen_.screenCursorCol(); }

  // Text.
  void writeText(std::string_view bytes, bool newline = false) { screen_.writeText(bytes, newline); }
  void writeAt(int r, int c, std::string_view bytes) {
    screen_.setCursor(r, c);
    screen_.writeText(bytes, false);
  }
  void clearScreen() { screen_.clearScreen(); }

  // Keyboard. readKey returns an empty Key when nothing is waiting; F1..F10 deliver their texts.
  // Mouse reports and paste markers pass by readKey, waitKey and waitKeyByte: only the callers
  // that know them ask for them, with waitInput.
  Key readKey();
  // Wait for a key (shows the screen first). Function-key texts are delivered byte by byte.
  Key waitKey();
  // Wait for a key, a mouse report or a paste marker.
  Key waitInput();
  // Wait for one key and give one byte: its character, or 0 for an extended key.
  uint8_t waitKeyByte();
  // The same where any key goes on: a mouse button pressed counts as a key too (byte 0).
  uint8_t waitAnyKeyByte();
  // The auto-repeat rule: a key already waiting that is the same as k (the key just read) is
  // thrown away; any other waiting key is kept for the next read.
  void dropWaitingRepeat(const Key& k);
  // True once after a pause with a key waiting at its end: that key queued while the editor
  // itself waited, and no auto-repeat rule applies to what is waiting then.
  bool takeKeyArrivedInPause() {
    const bool was = keyArrivedInPause_;
    keyArrivedInPause_ = false;
    return was;
  }
  void setFunctionKeyText(int n, std::string_view text);
  const std::string& functionKeyText(int n) const {
    static const std::string none;
    return n >= 1 && n <= 10 ? fkeyText_[static_cast<size_t>(n - 1)] : none;
  }

  // Sound.
  void tone(double hz, double ticks);
  void soundCue(int n);

  // A short real pause, the screen shown during it. A key pressed during it ends it at once and
  // is kept.
  void pause(int milliseconds);

  // ANSI console channel.
  void openConsole();
  void consoleWrite(std::string_view bytes, bool newline = false);
  void closeConsole();
  AnsiConsole& ansi() { return ansi_; }

  // Snapshots: the 4007-byte whole-screen file. Every snapshot is kept in memory, and loads
  // come from that copy. A save writes the file too only when a later step reads the file
  // itself (SnapshotStore::AlsoFile, the file menu's for its exports); a save whose file cannot
  // be written, or a load of a name never saved whose file cannot be read, goes on as if the
  // file had worked, and the failure notice (set by the editor; cue 1 without one) runs once
  // until a file works again. After a failed save the name is read from memory, never from an
  // older file left in its place.
  enum class SnapshotStore { MemoryOnly, AlsoFile };
  void saveScreen(std::string_view name, SnapshotStore store = SnapshotStore::MemoryOnly);
  void loadScreen(std::string_view name);
  void setSnapshotNotice(std::function<void()> notice) { snapshotNotice_ = std::move(notice); }
  // The file alone: an existing plain file is written in place, any other name whole under a
  // temporary name and renamed over the old one; a name holding a link, a folder or a pipe is
  // refused. False on failure, fault telling why.
  bool trySaveScreen(std::string_view name, ReplaceFault* fault = nullptr);
  // Whether a name reaches one of the editor's own snapshot files (Screen1.sav, Screen2.sav,
  // screen.sav), which no other file may take.
  bool isSnapshotName(std::string_view name);
  enum class LoadResult { Ok, Missing, Bad };
  LoadResult tryLoadScreen(std::string_view name);
  // What a load of name would bring, without touching the screen; nothing when neither the
  // file nor a kept copy has it.
  std::optional<Snapshot> snapshot(std::string_view name);

  long freeTextMemory() { return platform_.freeTextMemory(); }
  // The platform's command interpreter: "command" runs the interactive one; "Dir *.Buf" lists
  // the buffers on the screen.
  bool runShell(std::string_view commandLine);

  void present() { platform_.present(screen_); }
  // Show the screen at once, with cells drawn over row 25 in this frame only when given.
  void presentNow(const RowCells* overlay = nullptr) { platform_.presentNow(screen_, overlay); }

 private:
  // What a read takes: keys only, keys and mouse buttons pressed, or all input.
  enum class Take { Keys, KeysAndClicks, All };
  Key nextFromPlatform(bool wait, Take take);
  Key nextAny(bool wait);

  Platform& platform_;
  const int16_t& soundOn_;
  TextScreen screen_;
  AnsiConsole ansi_;
  std::array<std::string, 10> fkeyText_{};
  struct KeptSnapshot {
    Snapshot snapshot;
    bool fileCurrent = false;  // the file holds these bytes (the last save reached it)
  };
  KeptSnapshot* kept(std::string_view name, bool create);
  LoadResult readSnapshotFile(std::string_view name, Snapshot& snapshot);
  void snapshotFailed();

  std::map<std::string, KeptSnapshot> kept_;
  std::function<void()> snapshotNotice_;
  bool noticeShown_ = false;
  std::string pendingFkey_;  // bytes of a function-key text still to deliver
  size_t pendingPos_ = 0;
  Key held_{};  // a key read ahead by dropWaitingRepeat and kept
  bool keyArrivedInPause_ = false;
};

}  // namespace kob
