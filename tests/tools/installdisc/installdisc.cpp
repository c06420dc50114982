// installdisc DISC [INSTALLPATH]: installs from the disc folder as the
// autorun does after "next": config.txt and config.scr, then the install
// into INSTALLPATH (a Windows path such as C:\GAMES\DORN, its drive mapped
// by DORN_DRIVES; default the one config.scr sets), copying until done.
// Prints the Program Manager commands sent; exit status 0 when the install
// completed, 1 when it stopped or could not start.
#include <cctype>
#include <cstdio>
#include <string>

#include "platform/paths.h"
#include "tools/installer/installcopy.h"
#include "tools/installer/progman.h"
#include "tools/installer/script.h"
#include "tools/installer/toolbox.h"
#include "tools/installer/toolconfig.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: installdisc DISC [INSTALLPATH]\n");
        return 2;
    }
    if (!plat::changedir(argv[1])) {
        std::fprintf(stderr, "installdisc: no disc folder %s\n", argv[1]);
        return 1;
    }
    if (!readconfigtxt(ins.company, ins.product, ins.third)) fatalbox("Error", "Can't Read config.txt");
    if (!InitProgMan()) msgbox("Error", "fail on InitProgMan()");
    runconfigscr();
    if (argc == 3) {
        ins.installpath = argv[2];
        for (char& c : ins.installpath) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    startinstall();
    while (ins.copying && !ins.done) copystep();
    for (const std::string& command : pm_log()) std::printf("%s\n", command.c_str());
    return ins.done ? 0 : 1;
}
