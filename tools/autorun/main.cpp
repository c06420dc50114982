// autorun.exe: the disc's front window.
#include "tools/autorun/autorun.h"

int main() { return WinMain(nullptr, nullptr, "", 1); }
