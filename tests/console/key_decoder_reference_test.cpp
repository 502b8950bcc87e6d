// The key decoder against the switch-cascade one kept for the fuzz target: the same keys, the
// same count of untypable characters and the same waiting, for every introducer, number list and
// final byte, and on generated streams cut at random places and read at random times.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../../fuzz/key_decoder_reference.h"
#include "console/term_keys.h"

namespace {

using kob::Key;

// Turns keys into one line of text, so that two decoders compare as strings and a failure prints
// readable keys. The order of the tests matters: mouse events and paste markers are picked out
// first, and only what is left is read as an extended key or a plain byte.
std::string show(const std::vector<Key>& ks) {
  std::string s;
  for (const Key& k : ks) {
    if (k.isMouse()) {
      s += "mouse " + std::to_string(k.b0) + " " + std::to_string(k.b1) + " mods " + std::to_string(k.mods) +
           " at " + std::to_string(k.row) + "," + std::to_string(k.col);
    } else if (k.isPasteMarker()) {
      s += k.b0 != 0 ? "paste begins" : "paste ends";
    } else {
      s += k.extended() ? "ext " + std::to_string(k.scan()) : "byte " + std::to_string(k.b0);
    }
    s += "; ";
  }
  return s;
}

// Runs one decoder over the whole input and returns everything the comparison looks at: the keys,
// the count of unmapped characters and the wait it asked for. The first drain at time 0 yields
// what is already decided; the second at 1000 ms also yields what the decoder held back for its
// timeout.
template <class Decoder>
std::string decodeAll(const std::string& bytes) {
  Decoder d;
  std::vector<Key> out;
  d.feed(bytes, 0);
  Key k;
  while (d.next(k, 0)) out.push_back(k);
  // Must be read between the two drains: after the first, so only undecided bytes count, and
  // before the second, which settles them.
  const int waits = d.msUntilSettled(0);
  while (d.next(k, 1000)) out.push_back(k);
  std::string s = show(out);
  s += "| unmapped ";
  s += std::to_string(d.takeUnmapped());
  s += " waits ";
  s += std::to_string(waits);
  return s;
}

// A xorshift generator, so a failing seed gives the same stream again. The state must not start at
// zero, since shifts and XORs of zero stay zero for good.
struct Rng {
  uint64_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 16);
  }
  // Gives 0 to n - 1; n must be positive, as it is the divisor.
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

}  // namespace

TEST(KeyDecoderReference, EveryIntroducerNumbersAndFinalByte) {
  const char* const intros[] = {"\x1b[", "\x1bO", "\x1b\x1b[", "\x1b\x1bO", "\x1b[[", "\x1b\x1b[[", "\x1b", "\x1b\x1b"};
  const char* const numbers[] = {"",       "0",      "1",       "2",         "3",        "4",       "5",
                                 "6",      "7",      "8",       "9",         "11",       "16",      "21",
                                 "23",     "27",     "34",      "35",        "1;2",      "1;3",     "1;5",
                                 "1;8",    "1;9",    "2;3",     "5;2",       ";3",       "1;",      "15;3",
                                 "23;2",   "27;3",   "27;5;97", "27;3;45",   "27;1;13",  "97;5",    "97;3",
                                 "65;6",   "48;3",   "20013",   "128512",    "97:65;3",  "1;3;5",   "1;2;3;4;5",
                                 "?1",     ">1;2",   "99999",   "99999999",  " ",        "1 ",      "1$",
                                 "200",    "201",    "<0;10;5", "<2;80;25",  "<32;1;1",  "<35;4;4", "<66;3;3",
                                 "<28;7;9", "<0;81;1", "<0;1;26", "<128;2;2", "<0;5",     "<;;",     "<0;0;0",
                                 "<1;2;3;4"};
  // Counts the combinations so that a shortened table cannot pass unnoticed: 8 introducers, 64
  // number lists and 256 final bytes make 131072.
  int checked = 0;
  for (const char* intro : intros) {
    for (const char* num : numbers) {
      for (int f = 0; f < 256; ++f) {
        // The final byte, then a letter that shows what was left over.
        std::string bytes = std::string(intro) + num;
        // Appended as a single char because f starts at 0, and a NUL in a C string would end it.
        bytes.push_back(static_cast<char>(f));
        bytes += "q";
        ASSERT_EQ(decodeAll<kob::KeyDecoder>(bytes), decodeAll<kobref::RefKeyDecoder>(bytes))
            << "intro " << std::string_view(intro).substr(1) << " numbers " << num << " final " << f;
        // And cut off before its final byte.
        if (f == 0) {
          // The cut input does not depend on f, so one run for each introducer and number list is
          // enough.
          const std::string cut = std::string(intro) + num;
          ASSERT_EQ(decodeAll<kob::KeyDecoder>(cut), decodeAll<kobref::RefKeyDecoder>(cut))
              << "cut off: " << std::string_view(intro).substr(1) << num;
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 100000);
}

TEST(KeyDecoderReference, SameKeysOnStreamsCutAndTimedAtRandom) {
  static const char* const pieces[] = {
      "\x1b", "\x1b[", "\x1bO", "\x1b[[", ";", ":", "0", "1", "2", "3", "5", "9", "11", "27", "97", "~",
      "$", "^", "@", "u", "A", "B", "a", "H", "F", "P", "R", "S", "Z", "j", "M", "?", ">", " ",
      "\r", "\n", "\r\n", "\x7f", "\x08", "\t", "\x01", "" /* NUL */, "q", "-", "=",
      "\xE4\xB8\xAD", "\xE4", "\xB8", "\xF0\x9F\x98\x80", "\xC3\xA9", "\xFF", "\x1b[1;3A", "\x1b[15;2~",
      "\x1b[27;5;97~", "\x1b[1;5R", "\x1b[200~", "\x1b[201~", "<", "m", "\x1b[<0;12;7M", "\x1b[<32;13;7M",
      "\x1b[<0;13;7m", "\x1b[<65;1;1M", "\x1b[M !!", "\x1b[M", "\x1b[M\xff\xff"};
  constexpr int kPieces = sizeof pieces / sizeof pieces[0];
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    // The multiplier is odd, so no seed from 1 to 300 can give the zero state that would stop the
    // generator.
    Rng rng{seed * 0x9E3779B97F4A7C15ull};
    std::string stream;
    while (stream.size() < 400) {
      const char* p = pieces[rng.below(kPieces)];
      // The empty piece stands for one NUL byte; appending it as a C string would add nothing.
      if (*p == '\0') {
        stream.push_back('\0');
      } else {
        stream += p;
      }
    }
    kob::KeyDecoder table;
    kobref::RefKeyDecoder ref;
    std::vector<Key> got, want;
    int64_t now = 0;
    Key k;
    for (size_t at = 0; at < stream.size();) {
      // Even seeds cut pieces of 1 to 4 bytes, which split most sequences; odd seeds go up to 40.
      // At the end substr shortens the piece, and the loop stops once the position passes the
      // size.
      const size_t n = 1 + static_cast<size_t>(rng.below(seed % 2 == 0 ? 4 : 40));
      const std::string_view part = std::string_view(stream).substr(at, n);
      at += n;
      table.feed(part, now);
      ref.feed(part, now);
      // Reads close together, at the edge of the timeout, and long after.
      const int gap = rng.below(4) == 0 ? kob::KeyDecoder::kEscTimeoutMs - 1 + rng.below(3) : rng.below(10);
      // The first read is at the moment of feeding, the next ones 1 to 20 ms apart. Both decoders
      // are asked at the same times, and their waiting state is compared before the drains change
      // it.
      for (int64_t t = now; t <= now + gap; t += 1 + rng.below(20)) {
        ASSERT_EQ(table.msUntilSettled(t), ref.msUntilSettled(t)) << "seed " << seed << " at " << at;
        ASSERT_EQ(table.ready(t), ref.ready(t)) << "seed " << seed << " at " << at;
        while (table.next(k, t)) got.push_back(k);
        while (ref.next(k, t)) want.push_back(k);
      }
      // The next piece arrives after the gap, so a sequence cut in two may or may not have timed
      // out by then.
      now += gap;
      ASSERT_EQ(show(got), show(want)) << "seed " << seed << " at " << at;
      ASSERT_EQ(table.takeUnmapped(), ref.takeUnmapped()) << "seed " << seed << " at " << at;
      ASSERT_EQ(table.idle(), ref.idle()) << "seed " << seed << " at " << at;
    }
  }
}
