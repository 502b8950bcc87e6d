// DOS-style file names on a case-sensitive file system.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kob {

// Trailing blanks are not part of a name.
std::string trimTrailingBlanks(std::string_view name);
// True for the console device names ("con", "CON", ...), which are no file.
bool isConsoleName(std::string_view name);
// Resolve a name against a folder: each part is matched without regard to letter case; an
// existing file is reached whatever the spelling, a missing one keeps the spelling given.
// Names are Big5 text on the editor's side and UTF-8 on the file system's: a Big5 part reaches
// the file of the same text in UTF-8 (and a file whose name is the Big5 bytes themselves, as
// copied from a DOS disk); a new file gets the UTF-8 name.
std::filesystem::path resolveDosName(const std::filesystem::path& folder, std::string_view name);

// The names of one folder, read at its first use and then asked instead of the folder, for a
// stretch of work in which only the editor changes the folder (the start, which resolves a
// dozen names, most of them in another case or missing). A name that is not there is taken
// into the listing as given, so that a file the caller then creates is reached by every later
// spelling.
class FolderListing {
 public:
  // The entry of the folder that matches part (a name of the folder itself, no path), or part's
  // file-system spelling when none does.
  std::string match(const std::filesystem::path& folder, const std::string& part);

 private:
  std::optional<std::vector<std::string>> names_;
};

// resolveDosName with the first part of a relative name looked up in listing.
std::filesystem::path resolveDosName(const std::filesystem::path& folder, std::string_view name, FolderListing* listing);
// A platform's FolderListing while the platform is asked to hold it (holdFolderListing), none
// otherwise: names are then resolved against the folder itself.
class ListingHold {
 public:
  void hold(bool on) {
    if (on && !listing_) listing_.emplace();
    if (!on) listing_.reset();
  }
  FolderListing* get() { return listing_ ? &*listing_ : nullptr; }

 private:
  std::optional<FolderListing> listing_;
};
// The file-system spelling of one part of a name: Big5 text as UTF-8; a part that is no clean
// Big5 text stays as it is.
std::string diskSpelling(std::string_view big5Part);
// A name from the file system as the screen shows it: UTF-8 text as Big5, '?' for a character
// without a Big5 code; a name that is no UTF-8 (Big5 bytes from a DOS disk) stays as it is.
std::string screenSpelling(std::string_view diskName);

}  // namespace kob
