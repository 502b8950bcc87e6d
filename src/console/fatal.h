// A file failure that no operation handles ends the program with a short message.
#pragma once
#include <string>

namespace kob {

struct FatalStop {
  std::string message;  // "File not found", "Bad file mode", "Disk full"
  std::string detail;   // an optional second line for the user
};

}  // namespace kob
