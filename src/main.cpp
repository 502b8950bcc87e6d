// kobaltine: a full-screen editor for Big5 character pictures and ANSI animations.
#include "app/program.h"

int main(int argc, char** argv) { return kob::runProgram(argc, argv); }
