// Pictures as web pages whose text is text: each row holds the characters of its cells (a wide
// character once, box lines as their Unicode characters), so that the browser's find finds a
// word and a copied row pastes as its characters. Runs of cells of one look and one width are
// one element; the page's own script spaces each run's letters so that every cell stands at
// its column whatever font the browser picks. Box and block characters are drawn from their
// line structure (a mask over the cell), and each half of a two-colour character keeps its
// colours. The pages fetch nothing: a content security policy allows only their own script and
// style (by their hashes) and the masks' data images.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "files/art_file.h"

namespace kob {

// One self-contained page of a still picture.
void writeHtml(const ArtPicture& picture, std::string_view title, std::string& out);

// A self-contained page that plays the file's timeline at bitsPerSecond as paced playback does:
// play and pause, the line-speed steps (+ and -, or the buttons), a scrubber to any moment, the
// final picture held at the end. Frames are stored as the cells they change, each with the
// count of bytes due at its time; the page shows a frame in the still page's cell layout.
bool writeHtmlPlayer(const ArtFile& art, int rows, int bitsPerSecond, std::string_view title, std::string& out,
                     std::string& error);

// A PC colour number as a CSS colour, "#rrggbb".
std::string cssColour(int pc);

// SHA-256 of bytes, base64 (as a content security policy names a script or a style).
std::string sha256Base64(std::string_view bytes);

}  // namespace kob
