// Where an export goes, and nothing of the user's lost on the way: a regular file is written to
// a hidden temporary file beside it and renamed into place at the end (a failure or a signal
// leaves no partial file and no temporary one); an existing file is replaced only when the user
// named it or forced it; the input is never the output; a FIFO, device or terminal named as the
// output is written into as it stands; a symbolic link has its target replaced.
#pragma once
#include <fstream>
#include <ostream>
#include <string>

namespace kob {

struct OutputRequest {
  std::string path;   // "-" for standard output
  bool named = false;  // given with -o
  bool force = false;  // --force
  std::string input;  // the file read, which the output must never be
};

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // On failure error holds the line to print, and refused tells a refusal to replace a file
  // from a failure of the file system.
  bool open(const OutputRequest& request, std::string& error);
  std::ostream& stream();
  bool commit(std::string& error);

 private:
  std::string target_;  // the file renamed onto (a link's target), or the node written into
  std::string tmp_;
  bool stdout_ = false;
  bool direct_ = false;  // a FIFO, device or terminal: written as it stands
  std::ofstream file_;
};

}  // namespace kob
