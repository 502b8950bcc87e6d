#include "macros/play_files.h"

#include <algorithm>
#include <functional>
#include <string>

#include "console/ansi_console.h"
#include "console/key.h"
#include "console/pacer.h"
#include "files/pager_movie.h"
#include "macros/playback.h"

namespace kob {

namespace {

constexpr int64_t kHoldMicros = 2'000'000;

enum class Action { None, Finish, Quit, Faster, Slower };

Action actionOf(const Key& k) {
  if (k == Key::byte('+')) return Action::Faster;
  if (k == Key::byte('-')) return Action::Slower;
  if (k == Key::byte(' ') || k == keys::Enter || k == Key::byte('\n') || k.isClick()) return Action::Finish;
  // Ctrl-C arrives as a byte in raw mode; it stops as q does.
  if (k == Key::byte('q') || k == Key::byte('Q') || k == keys::Esc || k == Key::byte(3)) return Action::Quit;
  return Action::None;
}

// A movie for the BBS pager, played as the pager plays it: each page shown for its time (Space
// or Enter goes on at once, + and - do nothing), a pause until any key; q, Esc or Ctrl-C stop.
// True when a stopping key came.
bool playMovie(Platform& plat, std::string_view bytes, TextScreen& screen, const std::function<void()>& present) {
  PagerMovie movie(bytes, static_cast<uint32_t>(plat.nowMicros()));
  // Until deadline or a key that ends the wait: that key's action.
  auto waitUntil = [&](int64_t deadline) {
    while (plat.nowMicros() < deadline) {
      if (!plat.waitInputUntil(deadline)) continue;
      Key k;
      while (plat.pollKey(k))
        if (const Action a = actionOf(k); a == Action::Quit || a == Action::Finish) return a;
    }
    return Action::None;
  };
  TextScreen page;
  for (;;) {
    const PagerMovie::Page p = movie.next(page);
    // The pager's waits at gotos come before the page they lead to.
    if (p.waitMicros > 0 && waitUntil(plat.nowMicros() + p.waitMicros) == Action::Quit) return true;
    screen = page;
    present();
    if (p.kind == PagerMovie::Kind::End) return false;
    if (p.kind == PagerMovie::Kind::Pause) {
      Key k;
      do {  // a click is any key; the rest of the mouse and paste markers are none
        k = plat.waitKey();
      } while (!k.isKeyOrClick());
      if (actionOf(k) == Action::Quit) return true;
    } else if (waitUntil(plat.nowMicros() + p.micros) == Action::Quit) {
      return true;
    }
  }
}

}  // namespace

PlayResult playArtFiles(Platform& plat, const std::vector<ArtFile>& files, int bitsPerSecond, bool loop) {
  PlayResult result;
  result.speed = bitsPerSecond;
  bool quit = false;
  SpeedNotice notice;
  TextScreen& screen = result.last;
  auto present = [&] { plat.presentNow(screen, notice.at(plat.nowMicros())); };
  // Keys while a file plays or a picture is held; true when the current file is to end.
  auto handle = [&](const Key& k, Pacer* pacer) {
    switch (actionOf(k)) {
      case Action::Faster:
      case Action::Slower:
        result.speed = actionOf(k) == Action::Faster ? fasterLineSpeed(result.speed) : slowerLineSpeed(result.speed);
        if (pacer) pacer->setSpeed(result.speed);
        notice.show(result.speed, plat.nowMicros());
        return false;
      case Action::Quit:
        quit = true;
        return true;
      case Action::Finish:
        return true;
      case Action::None:
        return false;
    }
    return false;
  };
  do {
    for (size_t i = 0; i < files.size() && !quit; ++i) {
      screen = TextScreen();
      screen.setCursorShape(false, 13, 15);  // a picture, no editing cursor
      std::string error;
      const CellOptions look = artCellOptions(files[i]);
      plat.setArtLook(look.cp437, look.iceColours);
      MappedFile mapped;
      const bool movie = !files[i].snapshot && mapped.open(files[i].path, files[i].pictureBytes, error) &&
                         isPagerMovie(mapped.bytes());
      if (movie) {
        quit = playMovie(plat, mapped.bytes(), screen, present);
      } else if (files[i].snapshot) {
        ArtPicture pic;
        if (drawArt(files[i], pic, error)) screen = pic.screen;
        present();
      } else {
        if (files[i].kind.layout == ArtLayout::Canvas) screen.setScrollRows(TextScreen::Rows);
        AnsiConsole con(screen);
        Pacer::Port port;
        port.now = [&plat] { return plat.nowMicros(); };
        port.sleepUntil = [&plat](int64_t deadline) { return plat.waitInputUntil(deadline); };
        port.present = present;
        port.input = [&](Pacer& pacer) {
          Key k;
          while (!pacer.finished() && plat.pollKey(k))
            if (handle(k, &pacer)) pacer.finish();
        };
        Pacer pacer(con, std::move(port), result.speed);
        notice.show(result.speed, plat.nowMicros());
        con.open();
        streamArt(files[i], [&](std::string_view bytes) { pacer.send(bytes); }, error);
        pacer.end();
        con.close();
        result.speed = pacer.speed();
      }
      // Held a moment while more is to come.
      const bool more = i + 1 < files.size() || loop;
      if (more && !quit) {
        const int64_t until = plat.nowMicros() + kHoldMicros;
        bool done = false;
        while (!done && !quit && plat.nowMicros() < until) {
          const int64_t wake = notice.until() > plat.nowMicros() ? std::min(until, notice.until()) : until;
          if (plat.waitInputUntil(wake)) {
            Key k;
            while (!done && plat.pollKey(k)) done = handle(k, nullptr);
          }
          present();
        }
      }
    }
  } while (loop && !quit);
  return result;
}

}  // namespace kob
