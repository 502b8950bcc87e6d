#include "console/dos_names.h"

#include <cstdint>
#include <system_error>
#include <vector>

#include "console/big5.h"
#include "console/text_append.h"

namespace kob {

namespace {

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
    trail = isBig5Lead(x);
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
    trail = !trail && isBig5Lead(b);
  }
  return parts;
}

bool isAscii(std::string_view s) {
  for (char ch : s)
    if (static_cast<uint8_t>(ch) >= 0x80) return false;
  return true;
}

bool isUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const Utf8Start u = utf8Start(s, i);
    if (!u.whole()) return false;
    i += u.length;
  }
  return true;
}

// The Big5 text of a file-system name, "" when it has none (not UTF-8, or a character without
// a Big5 code).
std::string big5Form(const std::string& diskName) {
  if (isAscii(diskName)) return diskName;
  if (!isUtf8(diskName)) return "";
  bool ok = false;
  std::string b5 = toBig5(diskName, &ok);
  return ok ? b5 : "";
}

bool entryExists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found && !ec;
}

bool matchesPart(const std::string& entry, const std::string& part) {
  return sameDosName(entry, part) || sameDosName(big5Form(entry), part);
}

// The entry of the names that has this name without regard to case: the first match in name
// order (so the choice never depends on the directory's order); "" when none matches.
template <typename Names>
std::string firstMatch(const Names& names, const std::string& part) {
  std::string best;
  for (const std::string& n : names)
    if (matchesPart(n, part) && (best.empty() || n < best)) best = n;
  return best;
}

std::vector<std::string> entriesOf(const std::filesystem::path& base) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(base, ec);
  if (!ec)
    for (const auto& e : it) names.push_back(e.path().filename().string());
  return names;
}

// The entry of dir that has this name without regard to case: the exact spelling when it
// exists, else the first match in name order; the file-system spelling of part when none
// matches. The listing, when given, stands for dir's entries.
std::filesystem::path matchEntry(const std::filesystem::path& dir, const std::string& part, FolderListing* listing) {
  const std::filesystem::path base = dir.empty() ? std::filesystem::path(".") : dir;
  const std::string disk = diskSpelling(part);
  if (entryExists(base / disk)) return dir / disk;
  if (disk != part && entryExists(base / part)) return dir / part;
  if (listing != nullptr) return dir / listing->match(base, part);
  const std::string best = firstMatch(entriesOf(base), part);
  return dir / (best.empty() ? disk : best);
}

}  // namespace

std::string diskSpelling(std::string_view big5Part) {
  if (isAscii(big5Part)) return std::string(big5Part);
  std::string utf8 = fromBig5(big5Part);
  bool ok = false;
  if (toBig5(utf8, &ok) != big5Part || !ok) return std::string(big5Part);  // no clean Big5 text
  return utf8;
}

std::string screenSpelling(std::string_view diskName) {
  if (isAscii(diskName) || !isUtf8(diskName)) return std::string(diskName);
  std::string out;
  for (size_t i = 0; i < diskName.size();) {
    const size_t len = utf8Start(diskName, i).length;  // whole, as isUtf8 found
    bool ok = false;
    std::string b5 = toBig5(diskName.substr(i, len), &ok);
    out += ok && !b5.empty() ? b5 : "?";
    i += len;
  }
  return out;
}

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

std::string FolderListing::match(const std::filesystem::path& folder, const std::string& part) {
  if (!names_) names_ = entriesOf(folder);
  std::string best = firstMatch(*names_, part);
  if (best.empty()) {
    best = diskSpelling(part);
    names_->push_back(best);  // as the caller may create it
  }
  return best;
}

std::filesystem::path resolveDosName(const std::filesystem::path& folder, std::string_view name) {
  return resolveDosName(folder, name, nullptr);
}

std::filesystem::path resolveDosName(const std::filesystem::path& folder, std::string_view name, FolderListing* listing) {
  const std::string t = trimTrailingBlanks(name);
  std::vector<std::string> parts = splitParts(t);
  std::filesystem::path cur = folder;
  size_t first = 0;
  if (!t.empty() && (t[0] == '/' || t[0] == '\\')) {  // an absolute name
    cur = "/";
    first = 1;
    listing = nullptr;
  }
  for (size_t i = first; i < parts.size(); ++i) {
    std::string s = trimTrailingBlanks(parts[i]);
    if (s.empty() || s == ".") continue;
    if (s == "..") {
      cur /= "..";
      listing = nullptr;
      continue;
    }
    cur = matchEntry(cur, s, listing);
    listing = nullptr;  // it lists the folder only, not the folders below
  }
  return cur;
}

}  // namespace kob
