#include "ansi/builders.h"

#include <cstdlib>

#include "ansi/trace_state.h"
#include "console/text_append.h"
#include "console/text_screen.h"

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

namespace {
std::string codeText(void (*code)(std::string&, uint8_t), uint8_t a) {
  std::string out;
  code(out, a);
  return out;
}
}  // namespace

std::string attributeCode(uint8_t a) { return codeText(appendAttributeCode, a); }

void appendColourAttributeCode(std::string& out, uint8_t a) {
  out += "\x1b[0";
  if (a & 0x08) out += ";1";
  if (a & 0x80) out += ";5";
  if ((a & 0x07) != 7) {
    out += ";3";
    out.push_back(static_cast<char>('0' + kPcAnsiColour[a & 0x07]));
  }
  if ((a & 0x70) != 0) {
    out += ";4";
    out.push_back(static_cast<char>('0' + kPcAnsiColour[(a >> 4) & 0x07]));
  }
  out.push_back('m');
}

std::string colourAttributeCode(uint8_t a) { return codeText(appendColourAttributeCode, a); }

namespace {

using AttributeCoder = void (*)(std::string&, uint8_t);

bool isPlainCode(AttributeCoder code, uint8_t a) {
  std::string s;
  code(s, a);
  return s == "\x1b[0m";
}

// One row or one column of cells, from its first cell on.
struct CellLine {
  int row, col;    // the first cell
  int dRow, dCol;  // the step to the next cell
  int length;
};

// The cells of the line as ANSI text, each cell marked '.' once it is read. Every attribute
// change is positioned; a row's runs of characters are positioned once each, a column's
// characters one by one. blanksInColour: a blank in an attribute other than plain is written
// too.
std::string lineAnsiText(TextScreen& scr, CellLine line, bool colourMode, bool blanksInColour) {
  const AttributeCoder code = colourMode ? appendColourAttributeCode : appendAttributeCode;
  uint8_t last = scr.readAttr(line.row, line.col);
  std::string out;
  appendPosition(out, line.row, line.col);
  code(out, last);
  bool notPlain = !isPlainCode(code, last);
  bool follows = false;  // the next character lands right after the last one written
  for (int k = 0, r = line.row, c = line.col; k < line.length; ++k, r += line.dRow, c += line.dCol) {
    const uint8_t a = scr.readAttr(r, c);
    if (a != last) {
      appendPosition(out, r, c);
      code(out, a);
      last = a;
      notPlain = !isPlainCode(code, a);
    }
    const uint8_t ch = scr.readChar(r, c);
    if (ch != ' ' || (blanksInColour && notPlain)) {
      if (!follows) appendPosition(out, r, c);
      out.push_back(static_cast<char>(ch));
      follows = line.dCol != 0;
    } else {
      follows = false;
    }
    scr.setCursor(r, c);
    scr.writeText(".", false);
  }
  return out;
}

}  // namespace

std::string columnAnsiText(TextScreen& scr, int column, bool colourMode) {
  return lineAnsiText(scr, CellLine{1, column, 1, 0, 24}, colourMode, true);
}

std::string rowAnsiText(TextScreen& scr, int row, bool colourMode) {
  return lineAnsiText(scr, CellLine{row, 1, 0, 1, 80}, colourMode, false);
}

}  // namespace kob
