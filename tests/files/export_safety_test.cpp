// Nothing of the user's lost by an export: existing files refused unless named or forced, the
// input never the output, nodes written into, links followed, no temporary file left by a
// signal, no control byte of a SAUCE field sent to the terminal.
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "export_rig.h"
#include "files/export_formats.h"
#include "test_support.h"

namespace {

using kobtest::exportCmd;
using kobtest::readFile;
using kobtest::TempFolder;
using kobtest::writeFile;
namespace fs = std::filesystem;

const std::string kArt = "\x1b[1;33mAB\x1b[0m\r\nCD\r\n";

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> n;
  for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename());
  std::sort(n.begin(), n.end());
  return n;
}

TEST(ExportSafety, AnExistingOutputIsReplacedOnlyWhenNamedOrForced) {
  TempFolder dir;
  const std::string a = (dir / "a.ans").string(), out = (dir / "a.utf8").string();
  writeFile(dir / "a.ans", kArt);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    bool replaced;
  };
  const Case cases[] = {
      {"the default name taken", {"--to=utf8", a}, 1, false},
      {"--force", {"--to=utf8", "--force", a}, 0, true},
      {"-f", {"--to=utf8", "-f", a}, 0, true},
      {"-o names it", {"--to=utf8", "-o", out, a}, 0, true},
  };
  for (const Case& c : cases) {
    writeFile(dir / "a.utf8", "precious");
    const auto r = exportCmd(c.args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(readFile(dir / "a.utf8") != "precious", c.replaced) << c.what;
    if (c.status == 1) {
      // One line naming the file and both ways out.
      EXPECT_EQ(r.err, "kobaltine: '" + out + "' exists: give -o " + out + " to replace it, or --force (-f)\n");
    }
  }
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.ans", "a.utf8"}));
}

TEST(ExportSafety, TheInputIsNeverTheOutputWhateverItsName) {
  TempFolder dir;
  writeFile(dir / "x.ans", kArt);
  fs::create_hard_link(dir / "x.ans", dir / "hard.ans");
  fs::create_symlink("x.ans", dir / "soft.ans");
  const std::string x = (dir / "x.ans").string();
  const std::string names[] = {x, (dir / "." / "x.ans").string(), (dir / "hard.ans").string(),
                               (dir / "soft.ans").string()};
  for (const std::string& o : names)
    for (const char* force : {"", "--force"}) {
      std::vector<std::string> args{"--to=big5", "--from=utf8", "-o", o, x};
      if (*force) args.push_back(force);
      const auto r = exportCmd(args);
      EXPECT_EQ(r.status, 1) << o;
      EXPECT_NE(r.err.find("is the input file itself"), std::string::npos) << r.err;
    }
  // The default name of --to=big5 from a .ans file is the file itself.
  EXPECT_EQ(exportCmd({"--to=big5", x}).status, 1);
  EXPECT_EQ(readFile(dir / "x.ans"), kArt);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"hard.ans", "soft.ans", "x.ans"}));
}

TEST(ExportSafety, NodesAreWrittenIntoAndLinksHaveTheirTargetReplaced) {
  TempFolder dir;
  const std::string a = (dir / "a.ans").string();
  writeFile(dir / "a.ans", kArt);
  const auto expected = [&] {
    const auto r = exportCmd({"--to=utf8", "-o", "-", a});
    return r.out;
  }();
  ASSERT_FALSE(expected.empty());

  // A FIFO: the reader gets the bytes and the FIFO stays one.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = readFile(dir / "fifo"); });
  EXPECT_EQ(exportCmd({"--to=utf8", "-o", (dir / "fifo").string(), a}).status, 0);
  reader.join();
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));

  // A copy of the null device (as root), else the device itself: it stays a device.
  fs::path dev = "/dev/null";
  if (geteuid() == 0 && mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) dev = dir / "null";
  EXPECT_EQ(exportCmd({"--to=utf8", "-o", dev.string(), a}).status, 0);
  EXPECT_TRUE(fs::is_character_file(dev));

  // A link, to a file or to none yet: the target is replaced, the link stays.
  writeFile(dir / "target.utf8", "old");
  fs::create_symlink("target.utf8", dir / "link.utf8");
  fs::create_symlink("new.utf8", dir / "dangling.utf8");
  EXPECT_EQ(exportCmd({"--to=utf8", "-o", (dir / "link.utf8").string(), a}).status, 0);
  EXPECT_EQ(exportCmd({"--to=utf8", "-o", (dir / "dangling.utf8").string(), a}).status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.utf8"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.utf8"));
  EXPECT_EQ(readFile(dir / "target.utf8"), expected);
  EXPECT_EQ(readFile(dir / "new.utf8"), expected);
}

// A long cast export in a child, stopped by a signal once its temporary file is there.
TEST(ExportSafety, ASignalLeavesNoTemporaryFile) {
  TempFolder dir;
  std::string big;
  for (int i = 0; i < 200000; ++i) big += "\x1b[" + std::to_string(i % 24 + 1) + ";1Hline of art " + std::to_string(i);
  writeFile(dir / "big.ans", big);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string args[] = {"export", "--to=cast", "--baud=1200", "--layout=screen", "-o", (dir / "big.cast").string(),
                            (dir / "big.ans").string()};
      char* argv[7];
      for (int i = 0; i < 7; ++i) argv[i] = args[i].data();
      ::_exit(kob::runExportCommand(7, argv));
    }
    bool started = false;
    for (int i = 0; i < 400 && !started; ++i) {
      for (const auto& n : namesIn(dir.path()))
        if (n.rfind(".big.cast.", 0) == 0) started = true;
      if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(started);
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"big.ans"})) << sig;
  }
}

TEST(ExportSafety, InfoSendsNoControlByteOfASauceField) {
  TempFolder dir;
  std::string rec = "SAUCE00";
  const std::string title = "T\x1b]52;c;ZXZpbA==\x07\x1b[2J\x9b" "1", author = "\x1b]0;owned\x07", group = "G\x7f";
  for (const auto& [text, len] : {std::pair{title, 35}, {author, 20}, {group, 20}})
    rec += text + std::string(static_cast<size_t>(len) - text.size(), ' ');
  rec += std::string(128 - rec.size(), '\0');
  rec[94] = 1;  // character art
  rec[105] = 1;  // iCE colours
  writeFile(dir / "s.ans", "AB\x1a" + rec);
  for (const char* from : {"--from=big5", "--from=cp437"}) {
    const auto r = exportCmd({"--info", from, (dir / "s.ans").string()});
    EXPECT_EQ(r.status, 0);
    for (char ch : r.out) {
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_TRUE(b == '\n' || (b >= 32 && b != 127)) << from << ": byte " << int(b);
    }
    EXPECT_NE(r.out.find("Title: T^[]52;c;ZXZpbA==^G^[[2J"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Author: ^[]0;owned^G"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(iCE colours)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos) << r.out;  // no C1 control either
  }
}

}  // namespace

namespace {

// A box character waiting for its joining filler, then endless cursor or colour codes: what is
// held back stays small, so the conversion's memory is bounded whatever the input.
TEST(ExportSafety, Big5ConversionHoldsBackNoMoreThanAFewKilobytes) {
  for (const std::string code : {"\x1b[C", "\x1b[31m\x1b[32m"}) {
    kob::Utf8ToBig5 conv;
    std::string out;
    conv.feed("\xe2\x94\x80", out);  // U+2500, the left half of a pair
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += code;
    size_t fed = 3, written = out.size();
    for (int i = 0; i < 64; ++i) {  // 4 MiB
      out.clear();
      conv.feed(chunk, out);
      fed += chunk.size();
      written += out.size();
      EXPECT_LT(static_cast<long long>(fed) - static_cast<long long>(written), 8 * 1024) << "chunk " << i;
    }
  }
}

}  // namespace
