// The exporters' benchmarks start alike: a 10,000-record trace buffer written to Logo1.Buf in a
// fresh temporary folder and opened as art.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_common.h"
#include "console/pacer.h"
#include "files/art_file.h"

namespace bench {

struct TraceArt {
  std::filesystem::path dir;
  std::string buffer;
  kob::ArtFile art;
};

// False, with the reason on stderr, when the folder or the file cannot be made or opened.
inline bool openTraceArt(const char* folderPrefix, TraceArt& t) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(folderPrefix) + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) return false;
  t.dir = tmpl;
  t.buffer = makeTraceBuffer(10000);
  std::ofstream(t.dir / "Logo1.Buf", std::ios::binary) << t.buffer;
  std::string err;
  if (!kob::openArtFile(t.dir / "Logo1.Buf", t.art, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return false;
  }
  const int bps = kob::DefaultLineSpeed;
  std::printf("a 10,000-record buffer, %zu bytes, %.1f s at %d bit/s\n", t.buffer.size(),
              static_cast<double>(t.buffer.size()) * 10 / bps, bps);
  return true;
}

}  // namespace bench
