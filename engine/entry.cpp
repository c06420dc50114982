/*
 * Joins the arguments after the program name with spaces for WinMain, whose result is ignored.
 */
#include "engine/entry.h"

#include <string>

#include "engine/winmain.h"

int dorn_main(int argc, char** argv) {
    std::string cmdline;
    for (int i = 1; i < argc; i++) {
        if (i > 1) cmdline += ' ';
        cmdline += argv[i];
    }
    WinMain(nullptr, nullptr, cmdline.c_str(), 1);
    return 0;
}
