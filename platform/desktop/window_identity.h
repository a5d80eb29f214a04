// How the desktop knows the intro's window: its class (X11) or application id
// (Wayland) is the desktop entry's id, so the window is matched with the menu
// entry and its icon; and the window carries a small raster of the icon.
#pragma once

struct SDL_Window;

constexpr const char* kDesktopEntryId = "io.github.vorlask.QuenmarIntro";

// Before SDL's video subsystem starts: SDL reads the class when it makes windows.
// A class the user set in SDL's variables stands.
void NameWindowsForTheDesktop();

// The 32x32 icon on the window (the program's icon resource is the SVG drawing).
void SetWindowIcon(SDL_Window* window);
