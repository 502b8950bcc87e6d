#include "ansi/builders.h"

#include <cstdlib>

#include "console/text_append.h"
#include "core/editor.h"

namespace kob {

namespace {
void appendPosition(std::string& out, int row, int col) {
  out += "\x1b[";
  appendNumber(out, row);
  out.push_back(';');
  appendNumber(out, col);
  out.push_back('H');
}
}  // namespace

std::string absolutePositionCode(int row, int col) {
  std::string out;
  appendPosition(out, row, col);
  return out;
}

std::string cursorPositionCode(const TraceState& st, int row, int col) {
  if (st.coordMode == CoordMode::Absolute) return absolutePositionCode(row, col);
  std::string out;
  int dRow = row - st.refRow;
  int dCol = col - st.refCol;
  if (dCol != 0) {
    out += "\x1b[";
    appendNumber(out, std::abs(dCol));
    out.push_back(dCol > 0 ? 'C' : 'D');
  }
  if (dRow != 0) {
    out += "\x1b[";
    appendNumber(out, std::abs(dRow));
    out.push_back(dRow > 0 ? 'B' : 'A');
  }
  return out;
}

std::string cursorMoveCode(int n) {
  std::string out = "\x1b[";
  appendNumber(out, n);
  return out;
}

void appendAttributeCode(std::string& out, uint8_t a) {
  out += "\x1b[0";
  if ((a & 0x77) == 0) {
    out.push_back('8');
  } else {
    if (a & 0x80) out += ";5";
    if (a & 0x08) out += ";1";
    if ((a & 0x70) == 0x70) out += ";7";
    if ((a & 0x07) == 1) out += ";4";
  }
  out.push_back('m');
}

std::string attributeCode(uint8_t a) {
  std::string out;
  appendAttributeCode(out, a);
  return out;
}

namespace {
// PC colour bits (1 blue, 2 green, 4 red) to the ANSI order (1 red, 2 green, 4 blue).
constexpr char AnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
}  // namespace

void appendColourAttributeCode(std::string& out, uint8_t a) {
  out += "\x1b[0";
  if (a & 0x08) out += ";1";
  if (a & 0x80) out += ";5";
  if ((a & 0x07) != 7) {
    out += ";3";
    out.push_back(AnsiDigit[a & 0x07]);
  }
  if ((a & 0x70) != 0) {
    out += ";4";
    out.push_back(AnsiDigit[(a >> 4) & 0x07]);
  }
  out.push_back('m');
}

std::string colourAttributeCode(uint8_t a) {
  std::string out;
  appendColourAttributeCode(out, a);
  return out;
}

namespace {
using AttributeCoder = void (*)(std::string&, uint8_t);
AttributeCoder coderFor(const Editor& ed) {
  return ed.colourMode ? appendColourAttributeCode : appendAttributeCode;
}
bool isPlainCode(AttributeCoder code, uint8_t a) {
  std::string s;
  code(s, a);
  return s == "\x1b[0m";
}
}  // namespace

std::string columnAnsiText(Editor& ed, int column) {
  auto& con = ed.con;
  const AttributeCoder code = coderFor(ed);
  uint8_t last = con.readAttr(1, column);
  std::string out;
  appendPosition(out, 1, column);
  code(out, last);
  bool notPlain = !isPlainCode(code, last);
  for (int r = 1; r <= 24; ++r) {
    uint8_t a = con.readAttr(r, column);
    if (a != last) {
      appendPosition(out, r, column);
      code(out, a);
      last = a;
      notPlain = !isPlainCode(code, a);
    }
    uint8_t ch = con.readChar(r, column);
    if (ch != ' ' || notPlain) {
      appendPosition(out, r, column);
      out.push_back(static_cast<char>(ch));
    }
    con.writeAt(r, column, ".");
  }
  return out;
}

std::string rowAnsiText(Editor& ed, int row) {
  auto& con = ed.con;
  const AttributeCoder code = coderFor(ed);
  uint8_t last = con.readAttr(row, 1);
  std::string out;
  appendPosition(out, row, 1);
  code(out, last);
  bool inRun = false;
  for (int u = 1; u <= 80; ++u) {
    uint8_t a = con.readAttr(row, u);
    if (a != last) {
      appendPosition(out, row, u);
      code(out, a);
      last = a;
    }
    uint8_t ch = con.readChar(row, u);
    if (ch == ' ') {
      inRun = false;
    } else {
      if (!inRun) {
        appendPosition(out, row, u);
        inRun = true;
      }
      out.push_back(static_cast<char>(ch));
    }
    con.writeAt(row, u, ".");
  }
  return out;
}

}  // namespace kob
