// Reading text files by lines, as the screen import and the symbol table do.
#pragma once
#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

namespace kob {

// One line without its line end (LF, and a CR right before it). At most maxBytes bytes are
// kept; the rest of a longer line is read past without being stored. False at the end.
bool readCutLine(std::istream& in, std::string& line, size_t maxBytes);
// One whole line without its line end: it ends at CR LF or a lone LF; a CR not followed by LF
// belongs to the line; a last line without a line end counts. False when no line is left.
bool readLine(std::istream& in, std::string& line);
// The same lines without holding any of them whole: the file is read in fixed-size chunks and
// each line is given as pieces of text (never a line end) followed by one lineEnd, a CR LF
// split across two chunks included. chunk (at most the default) is the size of each read.
// False on a read error.
inline constexpr size_t kLineChunk = 64 * 1024;
bool readLinePieces(std::istream& in, const std::function<void(std::string_view)>& text,
                    const std::function<void()>& lineEnd, size_t chunk = kLineChunk);

}  // namespace kob
