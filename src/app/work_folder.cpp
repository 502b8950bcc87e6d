#include "app/work_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/big5.h"
#include "console/file_access.h"
#include "console/dos_names.h"

namespace kob {

std::string defaultSymbolTable() {
  // Rows of symbols, each two cells wide, with a blank between them for easy pointing. Every
  // symbol has a Big5 code (one without would be dropped and leave a gap).
  static const char* const rows[] = {
      "  特殊符號表  ─ 方向鍵移動, Enter 選取, Esc 放棄",
      "",
      "  ○ ● ◎ ☆ ★ □ ■ △ ▲ ▽ ▼ ◇ ◆ ⊕ ⊙ ㊣ ※ § ◢ ◣ ◥ ◤",
      "  ← → ↑ ↓ ↖ ↗ ↙ ↘ ∞ ∴ ∵ ∩ ∪ ⊥ ∠ ∟ ≒ ≡ ≠ ≦ ≧ √ ∫",
      "  ▁ ▂ ▃ ▄ ▅ ▆ ▇ █ ▏ ▎ ▍ ▌ ▋ ▊ ▉ ╱ ╲ ╳ ▓ ◎ ♀ ♂",
      "  ┌ ┬ ┐ ╭ ─ ╮ ╔ ╦ ╗ ╒ ╤ ╕ ╓ ╥ ╖ ═ │ ║",
      "  ├ ┼ ┤ │ ╳ │ ╠ ╬ ╣ ╞ ╪ ╡ ╟ ╫ ╢ ╞ ╪ ╡",
      "  └ ┴ ┘ ╰ ─ ╯ ╚ ╩ ╝ ╘ ╧ ╛ ╙ ╨ ╜ ╘ ╧ ╛",
      "  Α Β Γ Δ Ε Ζ Η Θ Ι Κ Λ Μ Ν Ξ Ο Π Ρ Σ Τ Υ Φ Χ Ψ Ω",
      "  α β γ δ ε ζ η θ ι κ λ μ ν ξ ο π ρ σ τ υ φ χ ψ ω",
      "  ㄅ ㄆ ㄇ ㄈ ㄉ ㄊ ㄋ ㄌ ㄍ ㄎ ㄏ ㄐ ㄑ ㄒ ㄓ ㄔ ㄕ ㄖ ㄗ ㄘ ㄙ",
      "  ㄚ ㄛ ㄜ ㄝ ㄞ ㄟ ㄠ ㄡ ㄢ ㄣ ㄤ ㄥ ㄦ ㄧ ㄨ ㄩ ˙ ˊ ˇ ˋ",
      "  Ⅰ Ⅱ Ⅲ Ⅳ Ⅴ Ⅵ Ⅶ Ⅷ Ⅸ Ⅹ 〡 〢 〣 〤 〥 〦 〧 〨 〩",
      "  ， 、 。 ． ； ： ？ ！ … ‥ ﹐ ﹑ ﹒ ﹔ ﹕ ﹖ ﹗ ︰ 「 」 『 』",
      "  （ ） ｛ ｝ 〔 〕 【 】 《 》 〈 〉 ﹁ ﹂ ﹃ ﹄ ＋ － × ÷ ± ＝",
      "  ℃ ℉ ° ′ 〃 ＄ ￥ ￠ ￡ ％ ＠ ＃ ＆ ＊ 〒 ㏕ ㎡ ㎜ ⊿ ∮",
  };
  std::string out;
  for (const char* r : rows) {
    out += toBig5(r);
    out += "\r\n";
  }
  return out;
}

bool initWorkFolder(const std::filesystem::path& folder, std::string& report) {
  bool ok = true;
  auto writeIfMissing = [&](const char* name, const std::string& content) {
    const std::filesystem::path p = resolveDosName(folder, name);
    // Created only when nothing has the name: O_EXCL also refuses a link, even a dangling one.
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
      report += std::string(name) + ": already there, left as it is\n";
      return;
    }
    bool written = fd >= 0 && writeAll(fd, content);
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (!written) {
      report += std::string(name) + ": could not be written\n";
      ok = false;
    } else {
      report += std::string(name) + ": created\n";
    }
  };
  writeIfMissing("Active.Cfg", "");
  writeIfMissing("Special.Tab", defaultSymbolTable());
  return ok;
}

}  // namespace kob
