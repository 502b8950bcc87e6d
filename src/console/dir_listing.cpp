// "Dir *.Buf" drawn by ourselves: the *.Buf files of the work folder in the manner of a DOS
// listing (names in 8.3 columns, size, date and time), then the count and the total.
#include "console/dir_listing.h"

#include <strings.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "console/big5.h"
#include "console/dos_names.h"
#include "console/text_screen.h"

namespace kob {

namespace {

struct Entry {
  std::string stem, ext;
  long long size = 0;
  time_t mtime = 0;
};

// ASCII letters to capitals, the second byte of a Big5 character left as it is.
std::string dosUpper(const std::string& s) {
  std::string out = s;
  // True when the next byte is the second half of a Big5 pair. That byte may fall in a to z, as in
  // the pair A4 61, and taking 32 from it would make another character.
  bool trail = false;
  for (char& ch : out) {
    auto b = static_cast<unsigned char>(ch);
    if (!trail && b >= 'a' && b <= 'z') ch = static_cast<char>(b - 32);
    trail = !trail && isBig5Lead(b);
  }
  return out;
}

bool isBufName(const std::string& name) {
  // Five bytes is the shortest match, one for the stem and four for the extension, so a bare
  // ".buf" is left out.
  if (name.size() < 5) return false;
  std::string ext = dosUpper(name.substr(name.size() - 4));
  return ext == ".BUF";
}

}  // namespace

bool isDirCommand(std::string_view commandLine) {
  return commandLine.size() >= 3 && strncasecmp(commandLine.data(), "dir", 3) == 0;
}

void listBufferFiles(TextScreen& screen, const std::filesystem::path& folder) {
  std::vector<Entry> entries;
  std::error_code ec;
  // An error while reading ends the loop with the entries found so far; a folder that cannot be
  // opened gives a listing with a count of 0.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!isBufName(name)) continue;
    struct stat sb;
    // stat follows links, so a link to a regular file is listed with the size and time of its
    // target.
    if (::stat(it->path().c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) continue;
    Entry e;
    e.stem = dosUpper(screenSpelling(name.substr(0, name.size() - 4)));
    e.ext = "BUF";
    e.size = static_cast<long long>(sb.st_size);
    e.mtime = sb.st_mtime;
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.stem < b.stem; });

  screen.writeText(" Volume in drive C has no label", true);
  screen.writeText(" Directory of " + screenSpelling(folder.string()), true);
  screen.writeText("", true);
  long long total = 0;
  for (const Entry& e : entries) {
    struct tm t;
    localtime_r(&e.mtime, &t);
    // Hours 0 and 12 both print as 12: 00:05 becomes 12:05a and 13:05 becomes 1:05p.
    int hour = t.tm_hour % 12;
    if (hour == 0) hour = 12;
    char tail[64];
    std::snprintf(tail, sizeof tail, " %-3s %10lld %02d-%02d-%02d %2d:%02d%c", e.ext.c_str(), e.size,
                  t.tm_mon + 1, t.tm_mday, t.tm_year % 100, hour, t.tm_min, t.tm_hour < 12 ? 'a' : 'p');
    std::string line = e.stem;
    // This only pads: a stem over eight bytes is printed whole and pushes its own columns right.
    if (line.size() < 8) line.resize(8, ' ');
    screen.writeText(line + tail, true);
    total += e.size;
  }
  char foot[64];
  std::snprintf(foot, sizeof foot, "%9zu file(s) %10lld bytes", entries.size(), total);
  screen.writeText(foot, true);
}

}  // namespace kob
