/*
 * Keeps the settings, the resolution lists and the identity that the dialogs work on, and carries
 * out the saving and the start of the game. writeconfig2 and rungame both look up the install
 * folder through installpath, so company, product and third have to be filled before either is
 * called.
 */
#include "tools/config/cfgtool.h"

#include <cstdio>

#include "engine/identity.h"
#include "engine/screen.h"
#include "platform/paths.h"
#include "platform/spawn.h"

namespace cfgtool {

namespace {

// The order must follow cfgrow, whose values index this table. The last number is the write flag:
// "extended res" has 0 and so stays out of config2.txt.
constexpr std::array<cfgtoolvar, cfgtoolvarcount> initialvars = {{
    {"usegdi", 0, 1},         {"domusic", 1, 1},   {"extended res", 0, 0}, {"dosound", 1, 1},
    {"enabledebprint", 0, 1}, {"disabletrans", 0, 1}, {"usesysmembuffer", 1, 1}, {"1bitalpha", 1, 1},
    {"doshadows", 1, 1},      {"xres", 640, 1},    {"yres", 480, 1},       {"selected", 0, 1},
}};

std::vector<cfgres> shortlist = {{512, 384, 0}, {640, 480, 0}};
std::vector<cfgres> fulllist = {{320, 200, 0}, {320, 240, 0},  {400, 300, 0},   {512, 384, 0},   {640, 480, 0},
                                {800, 600, 0}, {1024, 768, 0}, {1152, 864, 0}, {1280, 1024, 0}};

}  // namespace

std::array<cfgtoolvar, cfgtoolvarcount> cfgtoolvars = initialvars;
std::string company, product, third;

void resetcfgtoolvars() {
    cfgtoolvars = initialvars;
}

std::vector<cfgres>& resolutions(bool extended) { return extended ? fulllist : shortlist; }

// Indexes of 640x480 in fulllist and shortlist; they must move along when entries are put in
// before it.
int defaultresolution(bool extended) { return extended ? 4 : 1; }

std::string resname(const cfgres& r) { return std::to_string(r.width) + "x" + std::to_string(r.height) + "x16"; }

std::vector<std::string> enumeratedevices() {
    std::vector<std::string> names;
    int n = enumdevices(1);
    for (int i = 0; i < n; i++) names.emplace_back(devices[i].description);
    return names;
}

std::string installpath() { return reg_getinstallpath(company.c_str(), product.c_str(), third.c_str()); }

int writeconfig2() {
    std::string folder = installpath();
    if (folder.empty()) return 0;
    plat::replacefile out((folder + "\\data\\config\\config2.txt").c_str());
    if (!out) return 0;
    for (const auto& row : cfgtoolvars)
        if (row.write) std::fprintf(out.get(), "%s %d\n", row.name, row.value);
    return out.commit() ? 1 : 0;
}

int rungame() {
    std::string folder = installpath();
    if (folder.empty()) return -1;
    plat::changedir(folder.c_str());
    std::string game = plat::mappath(folder + "\\dorn.exe");
    // An install folder on a drive that is not mapped has no host path, so there is nothing to
    // start.
    if (game.empty()) return -1;
    return plat::spawnprogram({game}, plat::mappath(folder));
}

}  // namespace cfgtool
