// Block to macro file (Alt-D): a rectangle chosen with the arrow keys from the cursor is saved
// as ANSI text that redraws it, colours included, wherever it is played, and leaves the
// console cursor where the block began.
#include "macros/block_macro.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "ansi/builders.h"
#include "console/big5.h"
#include "console/kept_screen.h"
#include "core/editor.h"
#include "files/buffer_files.h"
#include "console/dos_names.h"
#include "console/file_access.h"

namespace kob {

namespace {

struct Block {
  int top, left, bottom, right;
};

// Shade the rectangle, keeping its true cells in slot 3 (which holds a full screen).
void shade(Prompt p, const Block& b) {
  saveSlot(p, b.top, b.left, b.bottom, b.right, 3);
  shadeRect(p, b.top, b.left, b.bottom, b.right);
  p.con.setCursor(b.bottom, b.right);
}

// Keep an edge of the block within lo..hi: first the low limit, then the high, each with cue 1.
void keepWithin(Console& con, int& edge, int lo, int hi) {
  if (edge < lo) {
    edge = lo;
    con.soundCue(1);
  }
  if (edge > hi) {
    edge = hi;
    con.soundCue(1);
  }
}

// Move the end corner by one key, each limit with cue 1. True when the key ends the choice.
bool moveCorner(Prompt p, Block& b, const Key& k) {
  if (k == keys::Up) --b.bottom;
  if (k == keys::Down) ++b.bottom;
  if (k == keys::Left) --b.right;
  if (k == keys::Right) ++b.right;
  keepWithin(p.con, b.bottom, b.top, 24);
  keepWithin(p.con, b.right, b.left, 80);
  restoreSlot(p, 3);
  shade(p, b);
  return k == keys::Enter || k == keys::Esc;
}

Key chooseBlock(Prompt p, Block& b) {
  for (;;) {
    const Key k = p.con.waitKey();
    const bool acts = k == keys::Up || k == keys::Down || k == keys::Left || k == keys::Right ||
                      k == keys::Enter || k == keys::Esc;
    if (acts && moveCorner(p, b, k)) return k;
  }
}

// Whether the block may be written to the named file: a new file yes, an existing one after
// the overwrite question, a bad or unusable name (the console device included) no. The open
// TraceFile is refused too: rewriting it would cut the recording under the recorder; and so are
// the snapshot names, whose files the dialog itself is using.
bool mayWrite(Editor& ed, const std::string& name) {
  const bool refused = isConsoleName(name) || isOpenTraceFile(ed.trace.file(), ed.platform.resolveName(name)) ||
                       ed.con.isSnapshotName(name);
  const FileCheck check = refused ? FileCheck::BadName : checkFile(ed.fileNames(), name);
  if (check == FileCheck::Missing) return true;
  if (check != FileCheck::Opens) {
    ed.con.soundCue(1);
    return false;
  }
  ed.con.writeAt(25, 1, B5("巨集檔 ") + name + B5("已存在! 是否存檔(y/n) "));
  std::string answer = "Y";
  fieldEditor(ed.prompt(), 1, "ynYN", answer);
  return answer == "Y" || answer == "y";
}

// The macro text of the block, row by row, with a progress mark on each cell once it is read.
// Attribute codes appear only where the attribute changes, across rows too. False when the
// file could not be created or written.
bool writeMacroFile(Console& con, Platform& platform, const std::string& name, const Block& b, bool colourMode) {
  int err = 0;
  const int fd = openRegular(platform.resolveName(name), O_WRONLY | O_CREAT | O_TRUNC, err);
  if (fd < 0) return false;
  const int width = b.right - b.left + 1, height = b.bottom - b.top + 1;
  const std::string rowEnd = "\x1b[" + numberText(width) + "D\x1b[1B";
  // In colour mode the codes give back the exact attribute bytes, colours included.
  const auto code = colourMode ? appendColourAttributeCode : appendAttributeCode;
  uint8_t last = con.readAttr(b.top, b.left);
  std::string text;
  text.reserve(static_cast<size_t>(width) * 16 + 32);
  code(text, last);
  for (int r = b.top; r <= b.bottom; ++r) {
    for (int c = b.left; c <= b.right; ++c) {
      const uint8_t ch = con.readChar(r, c), attr = con.readAttr(r, c);
      con.writeAt(r, c, ".");
      if (attr != last) {
        code(text, attr);
        last = attr;
      }
      text.push_back(static_cast<char>(ch));
    }
    text += rowEnd;
    if (!writeAll(fd, text)) {
      ::close(fd);
      return false;
    }
    text.clear();
  }
  text = "\x1b[" + numberText(height) + "A";
  bool ok = writeAll(fd, text);
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

void blockToMacro(Editor& ed) {
  auto& st = ed.st;
  auto& con = ed.con;
  KeptScreen kept(con, kDialogSnapshot);
  Block b{st.cursorRow, st.cursorCol, st.cursorRow, st.cursorCol};
  shade(ed.prompt(), b);
  con.writeAt(25, 1, B5("移動游標鍵選擇所需的範圍; 按[Enter]存檔; 按[Esc]放棄."));
  con.setCursor(b.bottom, b.right);

  const Key end = chooseBlock(ed.prompt(), b);
  st.lastKey = end;
  if (end == keys::Esc) return;

  con.writeAt(25, 1, std::string(78, ' '));
  con.writeAt(25, 1, B5("存入巨集檔, 檔名: "));
  std::string name;
  fieldEditor(ed.prompt(), 12, "", name);
  const bool yes = mayWrite(ed, name);
  restoreSlot(ed.prompt(), 3);
  // A file that cannot be created or written: the refusal cue, and the editor goes on.
  if (yes && !writeMacroFile(con, ed.platform, name, b, ed.colourMode)) con.soundCue(1);
}

}  // namespace kob
