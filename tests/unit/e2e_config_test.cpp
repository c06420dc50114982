// The configuration program in an installed game's folder: a player's
// choices saved with Save And Play start the built game from there, and the
// game started afterwards runs with them, as its own table reads them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/configvar.h"
#include "engine/window.h"
#include "platform/dialogbox.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/e2e/runner.h"
#include "tools/config/cfgdialogs.h"
#include "tools/installer/toolconfig.h"

namespace {

namespace fs = std::filesystem;
using step = plat::scripted_dialogbox::step;

// A row's value as the game's table holds it.
int tablevalue(const char* name) {
    configvar* row = findconfigvar(name);
    if (!row || !row->var) {
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
    int v = row->type == cv_byte ? *static_cast<uint8_t*>(row->var) : *static_cast<int32_t*>(row->var);
    return row->inverted ? 1 - v : v;
}

TEST(e2econfig, thegamestartedbysaveandplayrunswiththechoices) {
    e2e::game g;
    testsupport::tempdir user;
    setenv("DORN_REGISTRY", (user.str() + "/registry").c_str(), 1);
    setenv("DORN_LOCKDIR", user.str().c_str(), 1);
    g.copyalldata();
    const fs::path folder = g.dir.path;
    fs::copy_file(fs::path(DORN_BUILD_DIR) / "dorn.exe", folder / "dorn.exe");
    g.write("config.txt", testsupport::readfile(testsupport::sampledisc() / "config.txt"));
    // The game started by the program ends after its first frame.
    std::ofstream(folder / "data/config/config3.txt", std::ios::app) << "\nstate 18\n";
    const std::string key = installkey("Zeb Games", "Dorn Skating", "Version1");
    ASSERT_TRUE(plat::registry::createkey(key));
    ASSERT_TRUE(plat::registry::setstring(key, "InstallPath", folder.string()));

    const std::string start = plat::currentdir();
    ASSERT_TRUE(plat::changedir(folder.c_str()));
    plat::scripted_dialogbox dialogs;
    using namespace cfgtool;
    dialogs.script = {
        {step::click, 101, id_advanced},   {step::click, 111, id_extendedres}, {step::click, 111, id_sound},
        {step::click, 111, id_music},      {step::click, 111, id_shadows},     {step::click, 111, id_onebitalpha},
        {step::click, 111, id_notrans},    {step::click, 111, id_back},        {step::choose, 101, id_resolutions, 5},
        {step::click, 101, id_saveandplay},
    };
    plat::set_dialogbox(&dialogs);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
    plat::set_dialogbox(nullptr);
    EXPECT_EQ(dialogs.mismatch, "");
    EXPECT_EQ(g.file("data/config/config2.txt"),
              "usegdi 0\ndomusic 0\ndosound 0\nenabledebprint 0\ndisabletrans 1\nusesysmembuffer 1\n"
              "1bitalpha 0\ndoshadows 0\nxres 800\nyres 600\nselected 0\n");
    int status = -1;
    ASSERT_GT(wait(&status), 0) << "no game was started";
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The same game's start-up, here, reads them into its table and sets the mode.
    g.start();
    EXPECT_TRUE(g.boxes.shown.empty()) << g.boxes.shown[0].text;
    const std::pair<const char*, int> want[] = {
        {"usegdi", 0},       {"domusic", 0},   {"dosound", 0}, {"enabledebprint", 0}, {"disabletrans", 1},
        {"usesysmembuffer", 1}, {"1bitalpha", 0}, {"colorkey", 1}, {"doshadows", 0},     {"xres", 800},
        {"yres", 600},       {"selected", 0},
    };
    for (auto [name, value] : want) EXPECT_EQ(tablevalue(name), value) << name;
    EXPECT_EQ(screenw, 800);
    EXPECT_EQ(screenh, 600);
    g.stop();
    releasedisplay();  // as the program does at its end: the full-screen surfaces go
    plat::changedir(start.c_str());
}

}  // namespace
