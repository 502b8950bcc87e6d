// In-place editing of the screen: typing, Backspace, Del, rows, Tab, Home, End and the clear menu.
#pragma once
namespace kob {
struct Editor;
void typeKey(Editor& ed);
void backspaceKey(Editor& ed);
void deleteKey(Editor& ed);
void insertRow(Editor& ed);
void deleteRow(Editor& ed);
void tabKey(Editor& ed);
void clearMenu(Editor& ed);
void homeKey(Editor& ed);
void endKey(Editor& ed);
}  // namespace kob
