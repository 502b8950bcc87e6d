// The real terminal: raw mode without signal keys, the alternate screen, frames from
// TermRenderer, keys from KeyDecoder, the bell for the speaker, the user's shell.
#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "console/dir_listing.h"
#include "console/exit_picture.h"
#include "console/snapshot_format.h"
#include "console/snapshot_names.h"
#include "console/term_keys.h"
#include "console/term_render.h"
#include "console/dos_names.h"

namespace kob {

std::string parseAmbiWidth(const std::string& text, AmbiWidth& width) {
  if (text == "single" || text == "double") {
    width = text == "single" ? AmbiWidth::Single : AmbiWidth::Double;
    return "";
  }
  return "--ambiwidth takes single or double, not '" + text + "'";
}

namespace {

// What gives the terminal back: cancel any sequence cut short, plain colours, the default cursor
// shape, line wrap, a visible cursor, the user's own mouse, paste and Alt settings, the main screen.
// The mouse and paste modes are switched off before the saved settings come back, for the
// terminals that keep no saved settings.
constexpr char kGiveBack[] = "\x18\x1b[0m\x1b[0 q\x1b[?7h\x1b[?25h";
constexpr char kGiveBackMouse[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?1000;1002;1006r";
constexpr char kGiveBackEnd[] = "\x1b[?2004l\x1b[?2004r\x1b[?1036r\x1b[?1049l";
// The Linux console has its own cursor-shape sequence and would print the 'q' of the other.
constexpr char kGiveBackLinux[] = "\x18\x1b[0m\x1b[?0c\x1b[?7h\x1b[?25h\x1b[?1049l";
// What takes it: the alternate screen, no line wrap (the last column never scrolls), cursor off.
constexpr char kTake[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
// Alt as an Esc prefix (xterm's meta-sends-escape; a stock xterm sends Alt as the eighth bit,
// which no Alt key could be told from), the terminal's own setting saved first.
constexpr char kAltAsEsc[] = "\x1b[?1036s\x1b[?1036h";
// Button and drag reports in the SGR form, and the markers around pastes, the terminal's own
// settings saved first.
constexpr char kMouseOn[] = "\x1b[?1000;1002;1006s\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kPasteOn[] = "\x1b[?2004s\x1b[?2004h";

// State the signal handlers use; only async-signal-safe calls touch it there.
struct termios gSaved;
volatile sig_atomic_t gTaken = 0;
char gGiveBackText[sizeof kGiveBack + sizeof kGiveBackMouse + sizeof kGiveBackEnd];
const char* gGiveBack = gGiveBackText;
size_t gGiveBackLen = 0;
int gWakeWrite = -1;

void rawWrite(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {  // a terminal left non-blocking by another program: wait, never drop
        struct pollfd out = {STDOUT_FILENO, POLLOUT, 0};
        if (::poll(&out, 1, 1000) >= 0) continue;
      }
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void giveBackNow() {
  if (!gTaken) return;
  gTaken = 0;
  rawWrite(gGiveBack, gGiveBackLen);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSaved);
}

void wake(char why) {
  if (gWakeWrite < 0) return;
  int saved = errno;
  ssize_t r = ::write(gWakeWrite, &why, 1);
  (void)r;
  errno = saved;
}

// The picture as a snapshot file, kept up to date at each frame, for a signal that ends the
// program: it is saved as "Last.sav" (a temporary name, then a rename) with calls that are safe
// in a signal handler only.
uint8_t gPicture[kSnapshotFileBytes];
volatile sig_atomic_t gHavePicture = 0;
char gPicturePath[4096];
char gPictureTmp[4096 + 16];

void savePictureNow() {
  if (!gHavePicture || gPicturePath[0] == '\0') return;
  struct stat sb;
  if (::lstat(gPicturePath, &sb) == 0 && !S_ISREG(sb.st_mode)) return;
  const int fd = ::open(gPictureTmp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  size_t done = 0;
  while (done < sizeof gPicture) {
    const ssize_t w = ::write(fd, gPicture + done, sizeof gPicture - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  ::close(fd);
  if (done == sizeof gPicture) {
    ::rename(gPictureTmp, gPicturePath);
  } else {
    ::unlink(gPictureTmp);
  }
}

// A signal that ends the program: keep the picture, give the terminal back, then die of the
// same signal.
void onFatalSignal(int sig) {
  const int saved = errno;
  savePictureNow();
  errno = saved;
  giveBackNow();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void onWinch(int) { wake('w'); }

// A stop from outside (kill -TSTP): give the terminal back while stopped.
void onStop(int) {
  giveBackNow();
  ::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
}
void onContinue(int) { wake('c'); }

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void setHandler(int sig, void (*fn)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, nullptr);
}

int64_t nowUs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t nowMs() { return nowUs() / 1000; }

class TerminalPlatform final : public Platform {
 public:
  explicit TerminalPlatform(const TerminalOptions& opt) : opt_(opt), folder_(std::filesystem::current_path()) {}
  ~TerminalPlatform() override;

  bool start();

  // The frame is sent when the editor is about to wait with no key in hand (waitKey, pause):
  // keys that are already waiting, a pasted line or the two bytes of a Big5 character, are
  // handled first and cost one frame, without showing the steps between.
  void present(const TextScreen& screen) override {
    last_ = &screen;
    encodeSnapshot(screen, gPicture);
    gHavePicture = 1;
  }
  void showAtExit(const TextScreen& screen, int rows) override {
    exitPicture_ = screen;
    exitRows_ = rows;
  }
  void setArtLook(bool cp437, bool iceColours) override {
    if (cp437 == cp437_ && iceColours == ice_) return;
    cp437_ = cp437;
    ice_ = iceColours;
    makeRenderer(renderer_.options().wideAmbiguous);
    renderer_.invalidate();
  }
  void presentNow(const TextScreen& screen, const RowCells* overlay) override;
  int64_t nowMicros() override { return nowUs(); }
  bool waitInputUntil(int64_t deadline) override;
  bool pollKey(Key& key) override;
  Key waitKey() override;
  void tone(double hz, double ticks) override;
  bool pause(int milliseconds) override;
  bool runShell(std::string_view commandLine, TextScreen& screen) override;
  std::filesystem::path resolveName(std::string_view name) override {
    return resolveDosName(folder_, name, listing_.get());
  }
  void holdFolderListing(bool hold) override {
    startHeld_ = false;
    listing_.hold(hold);
  }
  std::filesystem::path workFolder() override { return folder_; }
  long freeTextMemory() override;

 private:
  void take();
  void write(std::string_view s) { rawWrite(s.data(), s.size()); }
  bool readInput(int timeoutMs);
  void readWakeups();
  void measure();
  void showSmallNotice();
  void keysWhileSmall();
  void paint();
  void askWidth();
  void settleWidth();
  void renderFrame(const TextScreen& screen);
  void useAmbiguousWidth(bool wide);
  // The renderer made again for the looks now chosen, ambiguous characters wide or not.
  void makeRenderer(bool wide) { renderer_ = TermRenderer(RenderOptions{wide, opt_.mono, linux_, cp437_, ice_}); }
  void bell();
  bool runInteractiveShell();
  // Typed characters without a Big5 code come out as keys::Untypable, one each.
  void collectUntypable() { untypable_ += dec_.takeUnmapped(); }
  bool takeUntypable(Key& key) {
    if (untypable_ == 0) return false;
    --untypable_;
    key = keys::Untypable;
    return true;
  }

  TerminalOptions opt_;
  std::filesystem::path folder_;
  ListingHold listing_;
  // The start holds the folder's listing until a caller holds it or a key is awaited, so that
  // the terminal's start and the caller's read the folder once.
  bool startHeld_ = false;
  void endStartHold() {
    if (!startHeld_) return;
    startHeld_ = false;
    listing_.hold(false);
  }
  TermRenderer renderer_;
  KeyDecoder dec_;
  const TextScreen* last_ = nullptr;
  std::optional<TextScreen> exitPicture_;  // printed on the normal screen at the end
  int exitRows_ = TextScreen::Rows - 1;
  TextScreen shown_;  // a frame with an overlay over row 25
  std::string frame_;
  int rows_ = 25, cols_ = 80;
  bool tooSmall_ = false;
  bool askingEnd_ = false;  // the small-terminal notice asks whether to end
  bool rendererSet_ = false;
  bool inputGone_ = false;
  bool linux_ = false;
  bool cp437_ = false, ice_ = false;  // the look of played art
  int wakeRead_ = -1;
  int64_t lastToneMs_ = -1000000;
  int64_t lateReplyUntilMs_ = 0;
  bool widthAsked_ = false;  // the width question is out, its answer not yet waited for
  int64_t widthDeadlineMs_ = 0;
  int untypable_ = 0;
  // The status line asks after every key; the disk is asked at most once a second.
  long freeMib_ = 0;
  int64_t freeAtMs_ = -1000000;
};

bool TerminalPlatform::start() {
  if (::tcgetattr(STDIN_FILENO, &gSaved) != 0) return false;
  const char* term = std::getenv("TERM");
  linux_ = term && std::strncmp(term, "linux", 5) == 0;
  if (linux_) {
    gGiveBack = kGiveBackLinux;
    gGiveBackLen = sizeof kGiveBackLinux - 1;
  } else {
    std::string text = kGiveBack;
    if (opt_.mouse) text += kGiveBackMouse;
    text += kGiveBackEnd;
    std::memcpy(gGiveBackText, text.data(), text.size());
    gGiveBack = gGiveBackText;
    gGiveBackLen = text.size();
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  wakeRead_ = fds[0];
  gWakeWrite = fds[1];
  listing_.hold(true);
  startHeld_ = true;
  const std::string picture = resolveName(kLastPicture).string();
  if (picture.size() < sizeof gPicturePath) {
    std::memcpy(gPicturePath, picture.c_str(), picture.size() + 1);
    const std::string tmp = (folder_ / std::string(".").append(kLastPicture).append(".signal.tmp")).string();
    if (tmp.size() < sizeof gPictureTmp) std::memcpy(gPictureTmp, tmp.c_str(), tmp.size() + 1);
  }
  for (int sig : kFatalSignals) setHandler(sig, onFatalSignal, 0);
  setHandler(SIGWINCH, onWinch, SA_RESTART);
  setHandler(SIGTSTP, onStop, 0);
  setHandler(SIGCONT, onContinue, SA_RESTART);
  take();
  useAmbiguousWidth(opt_.ambiWidth == AmbiWidth::Double);
  if (opt_.ambiWidth == AmbiWidth::Detect) askWidth();
  frame_.reserve(64 * 1024);
  measure();
  return true;
}

TerminalPlatform::~TerminalPlatform() {
  gHavePicture = 0;
  const bool wasTaken = gTaken;
  if (wasTaken) settleWidth();  // the answer is read here, never left for the shell
  giveBackNow();
  if (wasTaken && exitPicture_) {
    // The picture stays on the normal screen, as the console kept it after the program ended.
    std::string lines;
    appendPictureLines(*exitPicture_, exitRows_,
                       CellOptions{renderer_.options().wideAmbiguous, renderer_.options().mono, cp437_, ice_}, lines);
    if (exitRows_ == TextScreen::Rows && lines.size() >= 2) lines.resize(lines.size() - 2);  // keeps row 1 on screen
    write(lines);
  }
  for (int sig : kFatalSignals) ::signal(sig, SIG_DFL);
  ::signal(SIGWINCH, SIG_DFL);
  ::signal(SIGTSTP, SIG_DFL);
  ::signal(SIGCONT, SIG_DFL);
  if (gWakeWrite >= 0) ::close(gWakeWrite);
  if (wakeRead_ >= 0) ::close(wakeRead_);
  gWakeWrite = -1;
}

// Raw mode: bytes as typed, no echo, Ctrl-C and Ctrl-Z as bytes, no output processing.
void TerminalPlatform::take() {
  struct termios t = gSaved;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &t);
  // One write: the terminal gets the whole taking at once.
  char out[sizeof kTake + sizeof kAltAsEsc + sizeof kMouseOn + sizeof kPasteOn];
  size_t n = 0;
  const auto add = [&](std::string_view part) {
    std::memcpy(out + n, part.data(), part.size());
    n += part.size();
  };
  add(kTake);
  if (!linux_) {
    add(kAltAsEsc);
    if (opt_.mouse) add(kMouseOn);
    add(kPasteOn);
  }
  write(std::string_view(out, n));
  gTaken = 1;
  renderer_.invalidate();
}

// Print a box line at a known place and ask where the cursor went: two columns further means
// the terminal draws ambiguous characters wide. The start goes on while the terminal answers;
// a frame that depends on it waits for the answer (settleWidth). No answer in time counts as
// narrow.
void TerminalPlatform::askWidth() {
  write("\x1b[1;1H\xE2\x94\x80\x1b[6n\x1b[1;1H\x1b[2K");
  widthAsked_ = true;
  widthDeadlineMs_ = nowMs() + 200;
  lateReplyUntilMs_ = widthDeadlineMs_ + 3000;  // an answer read with the keys is taken there
}

void TerminalPlatform::settleWidth() {
  if (!widthAsked_) return;
  widthAsked_ = false;
  if (lateReplyUntilMs_ == 0) return;  // answered already, among keys read at the start
  std::string got;
  bool answered = false;
  while (!answered) {
    int64_t left = widthDeadlineMs_ - nowMs();
    if (left <= 0) break;
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[256];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    int col = 0;
    if (takeRowOneCursorReport(got, col)) {  // what remains was typed by the user
      useAmbiguousWidth(col >= 3);
      answered = true;
    }
  }
  lateReplyUntilMs_ = answered ? 0 : nowMs() + 3000;  // a slow terminal may still answer
  if (!got.empty()) dec_.feed(got, nowMs());
}

// A renderer for the width found; a change of mind repaints everything.
void TerminalPlatform::useAmbiguousWidth(bool wide) {
  if (rendererSet_ && renderer_.options().wideAmbiguous == wide) return;
  makeRenderer(wide);
  rendererSet_ = true;
}

void TerminalPlatform::measure() {
  struct winsize ws;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  }
  tooSmall_ = rows_ < TextScreen::Rows || cols_ < TextScreen::Cols;
  renderer_.invalidate();
  if (tooSmall_) showSmallNotice();
  else askingEnd_ = false;
}

// The editor cannot be shown: the size it needs, and the way out, which is all that the keys
// can do until the terminal is large enough again.
void TerminalPlatform::showSmallNotice() {
  std::string note = "\x1b[0m\x1b[2J\x1b[1;1HKOBALTINE needs 80x25 (now " + std::to_string(cols_) + "x" +
                     std::to_string(rows_) + ")\r\n";
  note += askingEnd_ ? "End KOBALTINE, keeping the picture? (YN) "
                     : "Alt-X or Ctrl-C ends it (the picture is kept)";
  write(note);
}

// The keys typed while the notice shows reach no one, but for Alt-X with its question (Y ends,
// any other key goes back) and Ctrl-C, which end the program as its exit question does.
void TerminalPlatform::keysWhileSmall() {
  Key k;
  while (dec_.next(k, nowMs())) {
    if (k == Key::byte(3) || (askingEnd_ && (k == Key::byte('y') || k == Key::byte('Y')))) throw EndAsked{};
    const bool asking = !askingEnd_ && k == keys::AltX;
    if (asking != askingEnd_) {
      askingEnd_ = asking;
      showSmallNotice();
    }
  }
  dec_.takeUnmapped();
}

void TerminalPlatform::paint() {
  if (tooSmall_ || !last_) return;
  renderFrame(*last_);
  if (!frame_.empty()) write(frame_);
  frame_.clear();
}

// A whole frame that comes out the same at either width (nothing on it whose width is in
// question) goes out at once; the width answer is then read with the keys. Any other frame
// waits for the answer.
void TerminalPlatform::renderFrame(const TextScreen& screen) {
  if (widthAsked_ && renderer_.fresh()) {
    RenderOptions other = renderer_.options();
    other.wideAmbiguous = !other.wideAmbiguous;
    std::string otherFrame;
    TermRenderer(other).render(screen, otherFrame);
    renderer_.render(screen, frame_);
    if (frame_ == otherFrame) return;
    frame_.clear();
    renderer_.invalidate();
  }
  settleWidth();
  renderer_.render(screen, frame_);
}

void TerminalPlatform::presentNow(const TextScreen& screen, const RowCells* overlay) {
  last_ = &screen;
  if (tooSmall_) return;
  if (overlay) {
    shown_ = screen;
    std::copy(overlay->begin(), overlay->end(), shown_.data() + TextScreen::offsetOf(TextScreen::Rows, 1));
    renderFrame(shown_);
  } else {
    renderFrame(screen);
  }
  if (!frame_.empty()) write(frame_);
  frame_.clear();
}

// Sleeps in ppoll on the keyboard and the wake-up pipe, so a key ends the sleep at once.
bool TerminalPlatform::waitInputUntil(int64_t deadline) {
  endStartHold();
  for (;;) {
    const int64_t left = deadline - nowUs();
    if (left <= 0) return false;
    struct timespec ts = {static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
    struct pollfd p[2] = {{inputGone_ ? -1 : STDIN_FILENO, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const int r = ::ppoll(p, 2, &ts, nullptr);
    if (r < 0) {
      if (errno == EINTR) continue;
      ::nanosleep(&ts, nullptr);  // poll itself failed: still never spin
      return false;
    }
    if (p[1].revents & POLLIN) readWakeups();
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      if (!readInput(0)) inputGone_ = true;
      return true;
    }
  }
}

void TerminalPlatform::readWakeups() {
  char buf[64];
  ssize_t n;
  bool resized = false, continued = false;
  while ((n = ::read(wakeRead_, buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == 'w') resized = true;
      if (buf[i] == 'c') continued = true;
    }
  }
  if (continued && !gTaken) {
    setHandler(SIGTSTP, onStop, 0);
    take();
    resized = true;
  }
  if (resized) {
    measure();
    paint();
  }
}

// Wait up to timeoutMs (-1: no limit) for input or a wake-up; feed what arrived to the decoder.
bool TerminalPlatform::readInput(int timeoutMs) {
  struct pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  int r = ::poll(p, 2, timeoutMs);
  if (r < 0) return errno == EINTR;
  if (p[1].revents & POLLIN) readWakeups();
  if (p[0].revents & POLLIN) {
    char buf[4096];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return false;
    std::string_view in(buf, static_cast<size_t>(n > 0 ? n : 0));
    std::string late;
    if (lateReplyUntilMs_ != 0 && n > 0) {
      // The width probe's answer, come after the wait, is no key (it looks like Shift-F3) but
      // still tells how wide the probe's box line was drawn.
      int col = 0;
      late.assign(in);
      if (nowMs() >= lateReplyUntilMs_) {
        lateReplyUntilMs_ = 0;
      } else if (takeRowOneCursorReport(late, col)) {
        in = late;
        lateReplyUntilMs_ = 0;
        if (opt_.ambiWidth == AmbiWidth::Detect) useAmbiguousWidth(col >= 3);
      }
    }
    if (n > 0) dec_.feed(in, nowMs());
  } else if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    return false;
  }
  return true;
}

bool TerminalPlatform::pollKey(Key& key) {
  endStartHold();
  if (!inputGone_ && !readInput(0)) inputGone_ = true;
  if (tooSmall_) {
    keysWhileSmall();
    return false;
  }
  bool got = dec_.next(key, nowMs());
  collectUntypable();
  return got || takeUntypable(key);
}

Key TerminalPlatform::waitKey() {
  endStartHold();
  bool looked = false;  // what the terminal already sent has been read
  for (;;) {
    Key k;
    if (tooSmall_) keysWhileSmall();
    if (!tooSmall_ && dec_.next(k, nowMs())) {
      collectUntypable();
      return k;
    }
    collectUntypable();
    if (takeUntypable(k)) return k;
    if (inputGone_) throw InputEnded{};  // the terminal went away: end as after the last key
    if (!looked) {
      looked = true;
      if (!readInput(0)) inputGone_ = true;
      continue;
    }
    paint();
    const int timeout = dec_.msUntilSettled(nowMs());
    if (!readInput(timeout)) inputGone_ = true;
  }
}

void TerminalPlatform::bell() {
  int64_t now = nowMs();
  if (now - lastToneMs_ > 200) write("\a");
  lastToneMs_ = now;
}

// The bell stands for the speaker: one ring per cue, as the tones of a cue follow each other.
void TerminalPlatform::tone(double, double) { bell(); }

bool TerminalPlatform::pause(int milliseconds) {
  paint();
  const int64_t end = nowMs() + milliseconds;
  // A key (or a typed character without a Big5 code, which sounds its cue) waiting in hand.
  const auto keyWaiting = [this] {
    if (tooSmall_) keysWhileSmall();
    const bool ready = !tooSmall_ && dec_.ready(nowMs());
    collectUntypable();
    return ready || untypable_ > 0;
  };
  if (!inputGone_ && !readInput(0)) inputGone_ = true;
  const bool typedAhead = keyWaiting();  // these were there before: the pause runs its time
  for (;;) {
    if (!typedAhead && keyWaiting()) return true;
    const int64_t left = end - nowMs();
    if (left <= 0) return typedAhead;
    int timeout = static_cast<int>(left);
    // An Esc waiting for the rest of its sequence is settled in time to end the pause.
    const int settle = typedAhead ? -1 : dec_.msUntilSettled(nowMs());
    if (settle >= 0 && settle < timeout) timeout = settle;
    if (inputGone_) {
      struct pollfd p = {wakeRead_, POLLIN, 0};
      if (::poll(&p, 1, timeout) > 0) readWakeups();
    } else if (!readInput(timeout)) {
      inputGone_ = true;
    }
  }
}

// The space left for the editor's text files: free space on the work folder's disk, in MiB
// (six positions hold up to 999999 MiB).
long TerminalPlatform::freeTextMemory() {
  const int64_t now = nowMs();
  if (now - freeAtMs_ < 1000) return freeMib_;
  freeAtMs_ = now;
  struct statvfs fs {};
  if (::statvfs(folder_.c_str(), &fs) != 0) return freeMib_ = 0;
  unsigned long long mib = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize / (1024 * 1024);
  return freeMib_ = mib > 999999 ? 999999 : static_cast<long>(mib);
}

// The DOS-like "dir" is drawn by ourselves; every other line starts the user's shell with no
// arguments, so that no command line ever reaches a shell to be parsed.
bool TerminalPlatform::runShell(std::string_view commandLine, TextScreen& screen) {
  if (isDirCommand(commandLine)) {
    listBufferFiles(screen, folder_);
    return true;
  }
  return runInteractiveShell();
}

bool TerminalPlatform::runInteractiveShell() {
  const char* shell = std::getenv("SHELL");
  if (!shell || !*shell || ::access(shell, X_OK) != 0) shell = "/bin/sh";
  if (::access(shell, X_OK) != 0) return false;
  const char* base = std::strrchr(shell, '/');
  base = base ? base + 1 : shell;

  int errPipe[2];
  if (::pipe2(errPipe, O_CLOEXEC) != 0) return false;

  giveBackNow();
  write("\r\nType exit to return to KOBALTINE.\r\n");
  struct sigaction ign, oldInt, oldQuit;
  std::memset(&ign, 0, sizeof ign);
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  ::sigaction(SIGINT, &ign, &oldInt);
  ::sigaction(SIGQUIT, &ign, &oldQuit);

  pid_t pid = ::fork();
  if (pid == 0) {
    for (int sig : kFatalSignals) ::signal(sig, SIG_DFL);
    ::signal(SIGWINCH, SIG_DFL);
    ::signal(SIGTSTP, SIG_DFL);
    ::signal(SIGCONT, SIG_DFL);
    ::close(errPipe[0]);
    ::execl(shell, base, static_cast<char*>(nullptr));
    int e = errno;
    ssize_t w = ::write(errPipe[1], &e, sizeof e);
    (void)w;
    ::_exit(127);
  }
  ::close(errPipe[1]);
  bool started = false;
  if (pid > 0) {
    int e = 0;
    ssize_t n;
    do {
      n = ::read(errPipe[0], &e, sizeof e);
    } while (n < 0 && errno == EINTR);
    started = n == 0;  // the pipe closed on exec
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(errPipe[0]);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);

  // An interactive shell may have moved the terminal to its own process group.
  if (::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) {
    struct sigaction oldTtou;
    ::sigaction(SIGTTOU, &ign, &oldTtou);
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    ::sigaction(SIGTTOU, &oldTtou, nullptr);
  }
  take();
  dec_ = KeyDecoder();
  measure();
  return started;
}

}  // namespace

std::unique_ptr<Platform> makeTerminalPlatform(const TerminalOptions& options) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return nullptr;
  auto p = std::make_unique<TerminalPlatform>(options);
  if (!p->start()) return nullptr;
  return p;
}

}  // namespace kob
