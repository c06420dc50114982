// config.exe: the display and sound settings, started from the install
// folder (or the disc's Setup button).
#include "tools/config/cfgdialogs.h"

int main() { return cfgtool::WinMain(nullptr, nullptr, "", 1) == 1 ? 0 : 1; }
