// The Windows program's way in: SDL's WinMain turns the command line (UTF-16)
// into UTF-8 arguments and hands them to SDL_main, which runs the program's
// main (app/main.cpp, built under the name below for Windows).
#include <SDL.h>

int QuenmarMain(int argc, char** argv);

extern "C" int SDL_main(int argc, char* argv[]) { return QuenmarMain(argc, argv); }
