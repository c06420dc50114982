/*
 * Starts the uninstaller for the game whose config.txt lies in the current folder.
 */
#include "tools/uninstall/starter.h"

#include <string>

#include "platform/spawn.h"
#include "platform/xdg.h"
#include "tools/installer/toolbox.h"
#include "tools/installer/toolconfig.h"

int startuninstaller() {
    std::string company, product, third;
    if (!readconfigtxt(company, product, third)) fatalbox("Error", "Can't Read config.txt");
    std::string uninstaller = plat::windowsfolder() + "/xtvun99.exe";
    // The identity travels as one argument, so blanks in a name do not split it; the uninstaller
    // takes it apart at the commas.
    int pid = plat::spawnprogram({uninstaller, company + "," + product + "," + third});
    if (pid < 0) msgbox("Error", "Couldn't start %s", uninstaller.c_str());
    return pid;
}

int uninstallstartmain() {
    toolscreenboxes();
    startuninstaller();
    return 0;
}
