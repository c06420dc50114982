// The configuration program's settings, apart from its dialogs: twelve rows
// that start from fixed values in every run, the resolution lists, the
// display devices (the game's own enumeration), and what Save And Play does
// with them: the game's config2.txt in the install folder, and the game
// started from there.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace cfgtool {

struct cfgtoolvar {
    const char* name;  // the game's variable, except "extended res"
    int value;
    int write;  // written to config2.txt
};
enum cfgrow {
    row_usegdi,
    row_domusic,
    row_extendedres,
    row_dosound,
    row_enabledebprint,
    row_disabletrans,
    row_usesysmembuffer,
    row_onebitalpha,
    row_doshadows,
    row_xres,
    row_yres,
    row_selected,
    cfgtoolvarcount
};
extern std::array<cfgtoolvar, cfgtoolvarcount> cfgtoolvars;
// Every row back to its initial value.
void resetcfgtoolvars();

// A resolution of a list, with its item in the list box.
struct cfgres {
    int width, height, item;
};
// The short list, or with extended resolutions the full one.
std::vector<cfgres>& resolutions(bool extended);
// The list's entry for 640x480, selected when a list is filled.
int defaultresolution(bool extended);
// "640x480x16".
std::string resname(const cfgres& r);

// The identity lines of config.txt (empty when it could not be read).
extern std::string company, product, third;

// The devices in the game's order: slot 0 "Software Only", then each driver
// with a hardware 3D device. Fills the engine's device table.
std::vector<std::string> enumeratedevices();

// The install folder from the registry, "" when there is none.
std::string installpath();
// Writes every row with its write flag, in table order, as "name value"
// lines, to <install folder>\data\config\config2.txt through a temporary
// file. 0 (nothing written) without an install folder or when the file
// cannot be written.
int writeconfig2();
// Starts <install folder>\dorn.exe in the install folder, by its path alone:
// the process id, or -1 when there is no install folder or it cannot start.
int rungame();

}  // namespace cfgtool
