// The configuration program's two dialogs: 101, the device and the
// resolution with Advanced Settings, Save And Play and Quit Without Saving;
// 111, the eight switches with the extended resolutions. Their procedures
// work the settings of cfgtool.h.
#pragma once
#include "platform/dialogbox.h"

namespace cfgtool {

// Control ids.
enum : int {
    id_advanced = 1030,
    id_devices = 1033,
    id_resolutions = 1034,
    id_saveandplay = 1035,
    id_quit = 1036,
    id_back = 1040,
    id_extendedres = 1041,
    id_sound = 1042,
    id_music = 1043,
    id_gdi = 1044,
    id_notrans = 1046,
    id_virtscreen = 1048,
    id_shadows = 1051,
    id_onebitalpha = 1052,
};

extern const plat::dialoglayout maindialog, advdialog;

// The program: the rows from their initial values, then runmaindialog. 1,
// or 0 when the dialog could not be shown.
int WinMain(void* instance, void* previous, const char* cmdline, int showcmd);
// The identity of config.txt (a box "Can't Read config.txt" and an empty
// one when it is missing), the devices, then dialog 101 modally: its result.
int runmaindialog();

int maindlgproc(plat::dialogwindow& dialog, plat::dialogmsg msg, int id);
int advdlgproc(plat::dialogwindow& dialog, plat::dialogmsg msg, int id);

// Fill the resolution list of dialog 101 (keeping each entry's item), and
// its device list (keeping each device's item in the engine's table).
void fullmodes(plat::dialogwindow& dialog);
void shortmodes(plat::dialogwindow& dialog);
void filldevicecombo(plat::dialogwindow& dialog);

}  // namespace cfgtool
