#include "files/dos_names.h"

#include <strings.h>

#include <system_error>

namespace kob {

std::string trimTrailingBlanks(std::string_view name) {
  size_t n = name.size();
  while (n > 0 && name[n - 1] == ' ') --n;
  return std::string(name.substr(0, n));
}

bool isConsoleName(std::string_view name) {
  std::string t = trimTrailingBlanks(name);
  return strcasecmp(t.c_str(), "con") == 0;
}

namespace {
// The entry of dir whose name equals part without regard to case; part itself when none does.
std::filesystem::path matchEntry(const std::filesystem::path& dir, const std::string& part) {
  std::error_code ec;
  if (std::filesystem::exists(dir / part, ec)) return dir / part;
  std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec);
  if (!ec) {
    for (const auto& e : it) {
      std::string n = e.path().filename().string();
      if (strcasecmp(n.c_str(), part.c_str()) == 0) return dir / n;
    }
  }
  return dir / part;
}
}  // namespace

std::filesystem::path resolveDosName(const std::filesystem::path& folder, std::string_view name) {
  std::string t = trimTrailingBlanks(name);
  for (char& ch : t)
    if (ch == '\\') ch = '/';
  std::filesystem::path p(t);
  std::filesystem::path cur = p.is_absolute() ? p.root_path() : folder;
  for (const auto& part : p.relative_path()) {
    std::string s = part.string();
    if (s.empty() || s == ".") continue;
    if (s == "..") {
      cur /= "..";
      continue;
    }
    cur = matchEntry(cur, s);
  }
  return cur;
}

}  // namespace kob
