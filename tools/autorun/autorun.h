// The disc's autorun: a 640x480 window with a painted backdrop and sprite
// buttons from which the game is installed, played, read about, set up and
// uninstalled. One frame loop paced on the microsecond clock; while an
// install runs, the loop copies files between frames.
#pragma once
#include <cstdint>

constexpr const char* autorunclass = "Velmiria Dorn Autorun";
constexpr int autorunwidth = 640, autorunheight = 480;
constexpr int autorunfps = 24, copyingfps = 5;

extern int fps;

int WinMain(void* instance, void* previous, const char* cmdline, int showcmd);
// Start-up, then the frame loop until WM_QUIT.
void autorunmain();
// The start-up of autorunmain.
void autorunstart();
// One pass of the frame loop; 0 when the pump met WM_QUIT.
int autorunframe();
intptr_t autorunwndproc(void* window, unsigned msg, uintptr_t wparam, intptr_t lparam);

// Handles every waiting message; 0 on WM_QUIT.
int autorunpump();
// Draws the buttons into the bitmap and shows it in the window.
void presentdib(void* window);
// Frees the buttons' and fonts' frames, then closes the wave device.
void freeimages();
// The way out of every path that ends the autorun: the tune closed, the
// palette deleted, the images freed, then the end with exit code 0.
[[noreturn]] void closeautorun();
[[noreturn]] void autorunend(int code);

// 1 when InstallPath\dorn.exe opens for reading.
int gamefilepresent();
// 1 when the registry values InstallPath and CDDATADIR are both set.
int installkeyspresent();

// For tests: while set, the autorun's end throws autorun_ended instead of
// ending the process; resetautorun puts every table back as at start.
struct autorun_ended {
    int code;
};
void setautorunendthrows(bool on);
void resetautorun();
