// The uninstaller (xtvun99.exe in the Windows folder). Started with
// "company,product,third" as its command line, it closes the autorun, asks,
// and removes what the install made: the files and folders of the install's
// manifest (the folders of setup.scr from the last to the first, then the
// fixed list of files), the menu group and items of finish.scr, the desktop
// link and the install key; then the install folder when it is empty.
#pragma once
#include <cstdint>
#include <string>

#include "tools/xtvun99/installed.h"

constexpr const char* uninstallclass = "Xtv Uninstall";  // class and title
constexpr const char* autorunclass = "Velmiria Dorn Autorun";
constexpr uint64_t uninstallwait = 3500000;  // microseconds before the install folder goes

struct uninstallstate {
    std::string company, product, third;
    std::string installpath;  // InstallPath as the registry holds it
    installedgame game;
    bool removing = false;  // the question was answered Yes and the folder accepted
};
extern uninstallstate un;

// The fixed list of files in the install folder (each removed only when the
// manifest lists it).
extern const char* const deletelist[];
extern const int ndeletelist;

// Splits the command line at "," into the three key parts; false (after a
// box) when one is missing or empty.
bool parseargs(const std::string& cmdline);
// Asks, then removes; see above.
void rununinstall();
// The menu items and group named by finish.scr.
void removepmitems();
// Closes the autorun, then the whole uninstall.
void uninstallmain(const std::string& cmdline);

intptr_t uninstwndproc(void* window, unsigned msg, uintptr_t wparam, intptr_t lparam);
// The program: the window (hidden, as its callers start it), then
// uninstallmain. Returns 1.
int xtvun99main(int argc, char** argv);
