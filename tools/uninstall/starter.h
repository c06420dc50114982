// The uninstall starter (uninstall.exe in the install folder, started from
// the game's menu): reads the game's identity from config.txt of the current
// folder and starts the uninstaller of the Windows folder with it.
#pragma once

// Starts the uninstaller with "company,product,third": its process id, or -1
// after a box when it could not start. Without config.txt the program ends
// after the box "Can't Read config.txt".
int startuninstaller();
// The program: on-screen boxes where there is a display, then the start.
// Returns 0.
int uninstallstartmain();
