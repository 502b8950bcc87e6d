// Playing a movie for the BBS pager as the pager plays it (the format: files/bbs_movie.h): each
// frame a page of the lines after its header, drawn on a cleared screen from the default
// colour, shown for its time; P shows its frame until a key, E ends and shows the page after it,
// gotos are followed. Where the pager's own rules would loop without showing anything (gotos
// that only lead to gotos), a bound stops it: after kMaxJumps gotos in a row without a frame the
// movie ends there. Interactive option lists (#...) show their frame until a key, as P does;
// K#..#, S and O are read and passed over. The file's bytes are read where they lie, never
// copied, so a movie of any size plays in bounded memory.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "console/text_screen.h"

namespace kob {

// Whether one of the first 23 lines starts with a frame header, as the pager tells a movie.
bool isPagerMovie(std::string_view bytes);

// The length of the frame header a line starts with, 0 for none.
size_t pagerHeaderLength(std::string_view line);

class PagerMovie {
 public:
  static constexpr int kMaxJumps = 32;
  static constexpr int64_t kGotoMicros = 100'000;  // the pager's wait at each goto

  explicit PagerMovie(std::string_view bytes, uint32_t seed = 1);

  enum class Kind : uint8_t { Frame, Pause, End };
  struct Page {
    Kind kind = Kind::End;
    int64_t micros = 0;      // Frame: how long it shows
    int64_t waitMicros = 0;  // the gotos' waits before it
    size_t at = 0;           // where its header stands in the file (a loop goes back)
  };
  // The next page drawn on screen. After an End page the movie is over and next gives End again.
  Page next(TextScreen& screen);
  bool over() const { return over_; }

 private:
  size_t lineEnd(size_t at) const;      // the LF ending the line at (or the end)
  size_t nextLine(size_t at) const;     // the start of the line after
  int lineNoOf(size_t at) const;        // lines before at
  size_t lineStart(int lineNo) const;   // clamped to the last line
  size_t lastPage() const;              // where the file's last page starts
  int frameNoOf(size_t at) const;       // headers from the top up to the line at
  size_t frameStart(int frameNo) const; // the header line of frame n, or the last line
  size_t namedFrame(std::string_view name) const;
  bool jump(std::string_view target, size_t& to);  // a goto's target; false when it stays
  void draw(size_t from, bool stopAtHeader, TextScreen& screen) const;
  Page endAt(size_t from, TextScreen& screen);

  std::string_view bytes_;
  size_t last_ = 0;              // where the last line starts: the pager goes no further
  size_t pos_ = 0;               // the line the pager stands on
  int64_t clock_ = 1'000'000;    // the frame time kept from the header before
  uint32_t rng_;
  bool over_ = false;
};

// A movie played once without keys, for the exports and --info: frame(screen, at) for each page
// at the time it begins (a pause shows for the time kept from the frame before), then the final
// picture at the time the movie ends. The run ends at E, at the end of the frames, or before the
// first goto or a header shown twice in a row (where the pager would loop or play on forever).
struct MovieRun {
  int frames = 0;       // pages shown, the final one not counted
  int64_t micros = 0;   // the time they take, the gotos' waits included
};
MovieRun runPagerMovie(std::string_view bytes, const std::function<void(const TextScreen&, int64_t)>& frame);

// A file's bytes mapped for reading (an empty file gives no bytes).
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();
  bool open(const std::filesystem::path& p, uint64_t bytes, std::string& error);
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace kob
