// A trace played back through the console channel redraws what was typed, in both coordinate
// modes, across the end of a row, Big5 pairs, cursor moves and the clear functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/trace.h"
#include "console/ansi_console.h"
#include "core/main_loop.h"
#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;

namespace {

struct Session {
  char coordMode;
  char traceMode;
  std::vector<Key> keys;
};

std::vector<Key> text(const std::string& s) {
  std::vector<Key> v;
  for (char c : s) v.push_back(Key::byte(static_cast<uint8_t>(c)));
  return v;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Key> times(Key k, int n) { return std::vector<Key>(static_cast<size_t>(n), k); }

}  // namespace

TEST(TraceReplay, PlayedBackTheBufferRedrawsTheTypedPicture) {
  const std::string zhong = B5("中文");
  const std::vector<Key> drawing =
      text("Hello") + times(keys::Down, 3) + text("world") + std::vector<Key>{keys::End} + text("Z") +
      text("next row") + std::vector<Key>{keys::End, keys::Left} + text(zhong.substr(0, 2)) +
      text("after") + times(keys::Up, 2) + std::vector<Key>{keys::Home} + text(zhong) + times(keys::Right, 7) +
      text("*") + std::vector<Key>{keys::Enter} + text("line") + times(keys::Down, 20) + std::vector<Key>{keys::End} +
      text("@") + text("wrapped to the top");
  const Session sessions[] = {{'1', 'K', drawing}, {'0', 'K', drawing}, {'0', 'M', drawing}};
  for (const auto& s : sessions) {
    kobtest::StartedRig rig;
    auto& st = rig.st();
    st.cursorRow = 3;
    st.cursorCol = 7;
    st.coordMode = s.coordMode;
    st.refRow = 3;
    st.refCol = 7;
    rig.trace(s.traceMode);
    rig.feedKeys(s.keys);
    rig.loop();
    rig.ed.trace.file().close();
    const std::string buffer = kobtest::readFile(rig.dir / "Logo1.Buf");
    ASSERT_FALSE(buffer.empty());

    kob::TextScreen play;
    kob::AnsiConsole ansi(play);
    play.setCursor(3, 7);
    ansi.open();
    // Line breaks carry no meaning on playback.
    std::string noBreaks;
    for (size_t i = 0; i < buffer.size(); ++i) {
      if (buffer[i] == '\r' && i + 1 < buffer.size() && buffer[i + 1] == '\n') {
        ++i;
        continue;
      }
      noBreaks.push_back(buffer[i]);
    }
    ansi.write(noBreaks);
    for (int r = 1; r <= 24; ++r)
      for (int c = 1; c <= 80; ++c)
        ASSERT_EQ(play.readChar(r, c), rig.ed.con.readChar(r, c))
            << "mode " << s.coordMode << s.traceMode << " cell " << r << "," << c;
  }
}

// A row erased in relative mode right after a character typed in column 80: the code to the
// cursor is empty, so playback erases from the row its cursor went on to.
TEST(TraceReplay, EraseAfterAFullRowClearsTheNextRowOnPlayback) {
  for (char clear : {'W', 'R', 'B'}) {
    kobtest::StartedRig rig;
    auto& st = rig.st();
    st.cursorRow = 14;
    st.cursorCol = 1;
    st.coordMode = '0';
    st.refRow = 14;
    st.refCol = 1;
    rig.trace('K');
    rig.feedKeys(text("abc") + std::vector<Key>{keys::Up, keys::End} + text("p") +
                 std::vector<Key>{keys::AltE, Key::byte(static_cast<uint8_t>(clear)), keys::Enter} + text("z"));
    rig.loop();
    rig.ed.trace.file().close();
    kob::TextScreen play;
    kob::AnsiConsole ansi(play);
    play.setCursor(14, 1);
    ansi.open();
    ansi.write(rig.buf());
    EXPECT_EQ(kobtest::cells(play, 14, 1, 4), "z   ") << clear;
    for (int r = 1; r <= 24; ++r)
      for (int c = 1; c <= 80; ++c)
        ASSERT_EQ(play.readChar(r, c), rig.ed.con.readChar(r, c)) << clear << " cell " << r << "," << c;
  }
}
