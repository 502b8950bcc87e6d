// The terminal key decoder on arbitrary bytes: fed in one read or split into several reads at
// points the data chooses, it gives the same keys and the same count of untypable characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/term_keys.h"

namespace {

struct Result {
  std::vector<kob::Key> keys;
  int unmapped = 0;
};

void drain(kob::KeyDecoder& d, Result& r, int64_t now) {
  kob::Key k;
  while (d.next(k, now)) r.keys.push_back(k);
  r.unmapped += d.takeUnmapped();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned splits = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  constexpr int64_t kLater = 10 * kob::KeyDecoder::kEscTimeoutMs;

  Result whole;
  {
    kob::KeyDecoder d;
    d.feed(bytes, 0);
    drain(d, whole, 0);
    drain(d, whole, kLater);
    if (!d.idle()) std::abort();
  }
  Result split;
  {
    kob::KeyDecoder d;
    size_t at = 0;
    unsigned seed = splits;
    while (at < bytes.size()) {
      seed = seed * 1103515245u + 12345u;
      const size_t n = 1 + (seed >> 16) % 7;
      d.feed(bytes.substr(at, n), 0);
      drain(d, split, 0);
      at += n;
    }
    drain(d, split, kLater);
  }
  if (whole.keys != split.keys || whole.unmapped != split.unmapped) std::abort();
  for (const kob::Key& k : whole.keys)
    if (k.empty()) std::abort();
  return 0;
}
