// The grid style choice: the six styles drawn in a table, a digit chosen in the entry field.
#include "grid/grid_dialog.h"

#include <string>

#include "console/big5.h"
#include "console/kept_screen.h"

namespace kob {

void gridStyleDialog(Prompt p, GridStyles grid) {
  auto& con = p.con;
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
  // A click on a style's cell of the table chooses it.
  static constexpr ClickChoice kStyles[] = {
      {2, 3, 14, '1'}, {3, 3, 14, '1'}, {4, 3, 14, '1'}, {2, 17, 30, '2'}, {3, 17, 30, '2'}, {4, 17, 30, '2'},
      {2, 33, 48, '3'}, {3, 33, 48, '3'}, {4, 33, 48, '3'}, {6, 3, 14, '4'}, {7, 3, 14, '4'}, {8, 3, 14, '4'},
      {6, 17, 30, '5'}, {7, 17, 30, '5'}, {8, 17, 30, '5'}, {6, 33, 48, '6'}, {7, 33, 48, '6'}, {8, 33, 48, '6'}};
  std::string choice;
  fieldEditor(p, 1, "123456", choice, "[]", kStyles);
  if (choice.size() == 1 && choice[0] >= '1' && choice[0] <= '6') loadGridStyle(grid, choice[0] - '0');

  kept.restore();
  selectDrawingColours(p);
}

}  // namespace kob
