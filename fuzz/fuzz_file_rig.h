// A work folder shared by the fuzz targets that read real files: made once per process (in
// memory when /dev/shm is there, so that file calls cost little), removed at its end.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace kobfuzz {

inline const std::filesystem::path& workFolder() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "kobfuzz-XXXXXX").string();
    const char* p = ::mkdtemp(tmpl.data());
    std::filesystem::path made = p ? std::filesystem::path(p) : std::filesystem::path(tmpl);
    static struct Remover {
      std::filesystem::path path;
      ~Remover() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    } remover{made};
    return made;
  }();
  return dir;
}

inline void putFile(std::string_view name, std::string_view bytes) {
  std::ofstream f(workFolder() / std::string(name), std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kobfuzz
