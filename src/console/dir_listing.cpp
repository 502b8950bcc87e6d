#include "console/dir_listing.h"

#include "console/console.h"

namespace kob {
void listBufferFiles(Console& con) { con.writeText("Dir *.Buf", true); }
}  // namespace kob
