/* The start-up benchmark's floor: a trivial C program that takes the terminal, draws one
   80x25 screen of text in colour and waits for a key, as little as a full-screen program can
   do before its first screen is complete. */
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios saved, raw;
  if (tcgetattr(0, &saved) != 0) return 1;
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  char screen[8192];
  size_t n = 0;
  n += (size_t)snprintf(screen + n, sizeof screen - n, "\033[?1049h\033[H\033[2J\033[0;32;40m");
  for (int row = 1; row <= 25; ++row) {
    n += (size_t)snprintf(screen + n, sizeof screen - n, "\033[%d;1H", row);
    for (int col = 1; col <= 80; ++col) screen[n++] = (char)('a' + (row + col) % 26);
  }
  n += (size_t)snprintf(screen + n, sizeof screen - n, "\033[1;1H");
  if (write(1, screen, n) != (ssize_t)n) return 1;
  char key;
  if (read(0, &key, 1) < 0) return 1;
  const char* back = "\033[0m\033[?1049l";
  if (write(1, back, strlen(back)) < 0) return 1;
  tcsetattr(0, TCSANOW, &saved);
  return 0;
}
