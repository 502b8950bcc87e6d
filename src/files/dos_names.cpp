#include "files/dos_names.h"

#include <cstdint>
#include <system_error>
#include <vector>

namespace kob {

namespace {

bool isLead(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// Names compare as DOS compared them: ASCII letters without regard to case, the second byte of
// a Big5 character as it is (it may look like a letter or a backslash).
bool sameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  bool trail = false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    if (trail) {
      if (x != y) return false;
      trail = false;
      continue;
    }
    if (x >= 'a' && x <= 'z') x = static_cast<uint8_t>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<uint8_t>(y - 32);
    if (x != y) return false;
    trail = isLead(x);
  }
  return true;
}

// The parts of a DOS path: '\' and '/' both separate, except a '\' that is a Big5 trail byte.
std::vector<std::string> splitParts(std::string_view name) {
  std::vector<std::string> parts(1);
  bool trail = false;
  for (char ch : name) {
    auto b = static_cast<uint8_t>(ch);
    if (!trail && (ch == '\\' || ch == '/')) {
      parts.emplace_back();
      continue;
    }
    parts.back().push_back(ch);
    trail = !trail && isLead(b);
  }
  return parts;
}

// The entry of dir that has this name without regard to case: the exact spelling when it
// exists, else the first match in name order (so the choice never depends on the directory's
// order); part itself when none matches.
std::filesystem::path matchEntry(const std::filesystem::path& dir, const std::string& part) {
  std::error_code ec;
  const std::filesystem::path base = dir.empty() ? std::filesystem::path(".") : dir;
  if (std::filesystem::symlink_status(base / part, ec).type() != std::filesystem::file_type::not_found && !ec)
    return dir / part;
  std::string best;
  std::filesystem::directory_iterator it(base, ec);
  if (!ec) {
    for (const auto& e : it) {
      std::string n = e.path().filename().string();
      if (sameDosName(n, part) && (best.empty() || n < best)) best = n;
    }
  }
  return dir / (best.empty() ? part : best);
}

}  // namespace

std::string trimTrailingBlanks(std::string_view name) {
  size_t n = name.size();
  while (n > 0 && name[n - 1] == ' ') --n;
  return std::string(name.substr(0, n));
}

bool isConsoleName(std::string_view name) {
  std::string t = trimTrailingBlanks(name);
  if (!t.empty() && t.back() == ':') t.pop_back();
  return sameDosName(t, "CON");
}

std::filesystem::path resolveDosName(const std::filesystem::path& folder, std::string_view name) {
  const std::string t = trimTrailingBlanks(name);
  std::vector<std::string> parts = splitParts(t);
  std::filesystem::path cur = folder;
  size_t first = 0;
  if (!t.empty() && (t[0] == '/' || t[0] == '\\')) {  // an absolute name
    cur = "/";
    first = 1;
  }
  for (size_t i = first; i < parts.size(); ++i) {
    std::string s = trimTrailingBlanks(parts[i]);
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
