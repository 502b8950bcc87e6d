// Seeded random key runs over every binding, mouse reports and paste markers among the keys: the
// editor never stops on its own, keeps the cursor on the drawing area, never holds a buffer file
// open twice and touches no file outside its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

using kob::Key;
namespace keys = kob::keys;

namespace {

// Linux lists each open descriptor under /proc/self/fd as a link to its file, so the count covers
// the whole test process. The prefix match is case-sensitive, and an entry whose link can't be
// read is skipped instead of throwing.
int openBufferFiles() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(e.path(), ec);
    if (!ec && target.filename().string().rfind("Logo", 0) == 0) ++n;
  }
  return n;
}

// Takes names from the top level only: an added or removed entry shows up in a comparison, changed
// contents do not.
std::set<std::string> namesIn(const std::filesystem::path& dir) {
  std::set<std::string> s;
  for (const auto& e : std::filesystem::directory_iterator(dir)) s.insert(e.path().filename().string());
  return s;
}

Key randomKey(std::mt19937& g) {
  // Built once, on the first call. AltX is left out of this list and drawn only from its own band
  // below.
  static const std::vector<Key> named = [] {
    std::vector<Key> v = {keys::AltA, keys::AltB, keys::AltC, keys::AltD, keys::AltE, keys::AltF, keys::AltG,
                          keys::AltH, keys::AltI, keys::AltJ, keys::AltK, keys::AltL, keys::AltM, keys::AltN,
                          keys::AltO, keys::AltP, keys::AltQ, keys::AltR, keys::AltS, keys::AltT, keys::AltU,
                          keys::AltV, keys::AltW, keys::AltY, keys::AltZ, keys::Ins, keys::Del, keys::Home,
                          keys::End, keys::PgUp, keys::PgDn, keys::AltUp, keys::AltDown, keys::AltLeft,
                          keys::AltRight, keys::Backspace, keys::Tab, keys::Enter, keys::Esc};
    for (int i = 1; i <= 10; ++i) {
      v.push_back(keys::F(i));
      v.push_back(keys::AltFn(i));
      v.push_back(keys::AltDigit(i));
    }
    return v;
  }();
  static const Key arrows[] = {keys::Up, keys::Down, keys::Left, keys::Right};
  // One draw picks the kind of key, and the limits below are cumulative: 30 fails the test for 25
  // and passes the one for 40, so arrows get 15 in 100.
  const unsigned r = g() % 100;
  if (r < 25) return named[g() % named.size()];
  if (r < 40) return arrows[g() % 4];
  if (r < 55) return Key::byte(static_cast<uint8_t>('0' + g() % 10));
  if (r < 75) return Key::byte(static_cast<uint8_t>((g() % 2 ? 'a' : 'A') + g() % 26));
  if (r < 84) return r < 80 ? keys::Enter : keys::Esc;
  if (r < 94) return Key::byte(static_cast<uint8_t>(0x81 + g() % 0x7e));  // Big5 lead or stray high byte
  if (r < 96) return keys::AltX;
  if (r < 98) {  // a mouse report of any kind, anywhere on the screen
    const auto action = static_cast<kob::MouseAction>(1 + g() % 4);
    // Row 25, the status line, is included, so reports also land below the drawing area.
    return Key::mouse(action, static_cast<uint8_t>(g() % 3), static_cast<int>(1 + g() % 25), static_cast<int>(1 + g() % 80));
  }
  // Begin and end are drawn independently, so markers can come unpaired, repeated or in the wrong
  // order.
  if (r < 99) return g() % 2 ? keys::PasteBegin : keys::PasteEnd;
  return Key::byte(static_cast<uint8_t>(32 + g() % 95));
}

}  // namespace

TEST(RandomKeys, EveryBindingMixedKeepsTheEditorSound) {
  const auto outside = namesIn(std::filesystem::current_path());
  for (unsigned seed = 1; seed <= 4; ++seed) {
    kobtest::EditorRig rig;
    std::mt19937 g(seed);
    // The whole run is queued before the editor starts.
    for (int i = 0; i < 3000; ++i) rig.plat.feed(randomKey(g));
    int mostOpen = 0;
    bool cursorOff = false;
    // Sampled at each present. The maximum and the sticky flag keep a brief lapse visible after
    // the run, even if a later picture is fine again.
    rig.plat.onPresent = [&](const kob::TextScreen&) {
      mostOpen = std::max(mostOpen, openBufferFiles());
      const auto& st = rig.ed.st;
      cursorOff |= st.cursorRow < 1 || st.cursorRow > 24 || st.cursorCol < 1 || st.cursorCol > 80;
    };
    const auto r = rig.run();
    EXPECT_EQ(r.exitStatus, 0) << "seed " << seed << ": " << r.message;
    EXPECT_LE(mostOpen, 1) << "seed " << seed;
    EXPECT_FALSE(cursorOff) << "seed " << seed;
  }
  EXPECT_EQ(namesIn(std::filesystem::current_path()), outside);
}
