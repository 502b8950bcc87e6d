// The grid style choice: the six styles drawn in a table, a digit chosen in the entry field.
#include "grid/grid_dialog.h"

#include <string>

#include "console/big5.h"
#include "console/kept_screen.h"

namespace kob {

void gridStyleDialog(Prompt ed, GridStyles grid) {
  auto& con = ed.con;
  KeptScreen kept(con, kViewSnapshot);
  con.setColours(2, 0);
  con.setCursor(1, 1);
  con.writeText(B5("┌──────┬───────┬────────┐"), true);
  con.writeText(B5("│(1) ┌─┬┐│ (2) ╭─┬╮ │(3)  ╔═╦╗   │"), true);
  con.writeText(B5("│    ├─┼┤│     ├─┼┤ │     ╠═╬╣   │"), true);
  con.writeText(B5("│    └─┴┘│     ╰─┴╯ │     ╚═╩╝   │"), true);
  con.writeText(B5("├──────┼───────┼────────┤"), true);
  con.writeText(B5("│(4) ╭═╦╮│ (5) ╒═╤╕ │(6)  ╓─╥╖   │"), true);
  con.writeText(B5("│    ╠═╬╣│     ╞═╪╡ │     ╟─╫╢   │"), true);
  con.writeText(B5("│    ╰═╩╯│     ╘═╧╛ │     ╙─╨╜   │"), true);
  con.writeText(B5("└──────┴───────┴────────┘"), true);
  con.writeText(std::string(50, ' '), true);
  con.writeText(std::string(50, ' '), true);

  con.writeAt(10, 1, B5("請選擇格線型式 (ESC 結束): "));
  std::string choice;
  fieldEditor(ed, 1, "123456", choice, "[]");
  if (choice.size() == 1 && choice[0] >= '1' && choice[0] <= '6') loadGridStyle(grid, choice[0] - '0');

  kept.restore();
  selectDrawingColours(ed);
}

}  // namespace kob
