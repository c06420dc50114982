// autorun.exe: the disc's front window. Without DORN_DRIVES, drive C: is
// the user's home folder, so that C:\GAMES\DORN lands in ~/GAMES/DORN.
#include <cstdlib>

#include "platform/paths.h"
#include "tools/autorun/autorun.h"

int main() {
    const char* home = std::getenv("HOME");
    if (home && *home && plat::mappath("C:\\").empty()) plat::setdrive('C', home);
    return WinMain(nullptr, nullptr, "", 1);
}
