// The terminal key decoder on arbitrary bytes: fed in one read or split into several reads at
// points the data chooses, it gives the same keys and the same count of untypable characters;
// and read at times the data chooses, some past the Esc timeout, it gives what the switch-cascade
// decoder it replaced gives (fuzz/key_decoder_reference.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/term_keys.h"
#include "key_decoder_reference.h"

namespace {

struct Result {
  std::vector<kob::Key> keys;
  int unmapped = 0;
};

template <class Decoder>
void drain(Decoder& d, Result& r, int64_t now) {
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

  Result timed, reference;
  {
    kob::KeyDecoder d;
    kobref::RefKeyDecoder ref;
    size_t at = 0;
    unsigned seed = splits;
    int64_t now = 0;
    while (at < bytes.size()) {
      seed = seed * 1103515245u + 12345u;
      const size_t n = 1 + (seed >> 16) % 5;
      const int64_t gap = (seed >> 8) % 4 == 0 ? kob::KeyDecoder::kEscTimeoutMs - 1 + (seed >> 20) % 3 : (seed >> 24) % 8;
      d.feed(bytes.substr(at, n), now);
      ref.feed(bytes.substr(at, n), now);
      now += gap;
      if (d.msUntilSettled(now) != ref.msUntilSettled(now) || d.ready(now) != ref.ready(now)) std::abort();
      drain(d, timed, now);
      drain(ref, reference, now);
      if (timed.keys != reference.keys || timed.unmapped != reference.unmapped) std::abort();
      at += n;
    }
    drain(d, timed, now + kLater);
    drain(ref, reference, now + kLater);
  }
  if (timed.keys != reference.keys || timed.unmapped != reference.unmapped) std::abort();
  return 0;
}
