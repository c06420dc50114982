// The configuration program driven through its dialogs by a script: what
// Save And Play writes to the install folder's config2.txt and which program
// it starts from where, the paths that write nothing, and the device list.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/screen.h"
#include "platform/ddraw.h"
#include "platform/dialogbox.h"
#include "platform/gldevice.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/support/testsupport.h"
#include "tests/unit/ddcards.h"
#include "tools/config/cfgdialogs.h"
#include "tools/config/cfgtool.h"
#include "tools/installer/toolconfig.h"

namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;
using step = plat::scripted_dialogbox::step;
using namespace cfgtool;

// Each scripted step names the dialog it is meant for. 101 is the main dialog, and 111 is the one
// its id_advanced button opens.
constexpr int mainid = 101, advid = 111;

step click(int dialog, int id) { return {step::click, dialog, id}; }
step choose(int dialog, int id, int item) { return {step::choose, dialog, id, item}; }
// A look presses nothing. It records the dialog's controls at that moment, and the tests read the
// records from dialogs.looks in script order.
step look(int dialog) { return {step::look, dialog}; }
step closedialog(int dialog) { return {step::close, dialog}; }

// config2.txt with the defaults, some lines changed.
std::string config2(const std::map<std::string, int>& changed = {}) {
    // The order of the rows matters as well as their values, because the tests compare the whole
    // text of the file.
    const std::pair<const char*, int> rows[] = {
        {"usegdi", 0},          {"domusic", 1},   {"dosound", 1},   {"enabledebprint", 0},
        {"disabletrans", 0},    {"usesysmembuffer", 1}, {"1bitalpha", 1}, {"doshadows", 1},
        {"xres", 640},          {"yres", 480},    {"selected", 0},
    };
    std::string out;
    for (auto [name, value] : rows) {
        // Only names found among the rows are looked up, so a misspelled name in the map is passed
        // over silently and the default is expected instead.
        auto c = changed.find(name);
        out += std::string(name) + " " + std::to_string(c == changed.end() ? value : c->second) + "\n";
    }
    return out;
}

// An install folder whose name has a blank, registered as the installer
// registers it, with a stand-in game that writes down where it started and
// with which arguments. The program runs from the install folder.
struct configtool : ::testing::Test {
    testsupport::tempdir home;
    // Built from home, which therefore has to be declared before it.
    fs::path install = home.path / "Dorn Skating";
    plat::scripted_dialogbox dialogs;
    plat::transcript_msgbox boxes;
    // Read while the fixture is constructed, before SetUp() moves into the install folder, so that
    // TearDown() can go back.
    std::string startdir = plat::currentdir();

    void SetUp() override {
        setenv("DORN_REGISTRY", (home.str() + "/registry").c_str(), 1);
        // The same three names stand in config.txt below. The program builds the key from that
        // file, so the two must agree or InstallPath is not found.
        const std::string key = installkey("Zeb Games", "Dorn Skating", "Version1");
        ASSERT_TRUE(plat::registry::createkey(key));
        ASSERT_TRUE(plat::registry::setstring(key, "InstallPath", install.string()));
        home.write("Dorn Skating/config.txt", "Zeb Games\nDorn Skating\nVersion1\n");
        fs::create_directories(install / "data" / "config");
        // The script leaves three lines: its working directory, the path it was called by and the
        // number of its arguments, which is 0 when only the program's own path was passed.
        fs::path game = home.write("Dorn Skating/dorn.exe", "#!/bin/sh\npwd > started.txt\nprintf '%s\\n' \"$0\" \"$#\" >> started.txt\n");
        // Without the right to execute, the script could not be started.
        fs::permissions(game, fs::perms::owner_all);
        ASSERT_TRUE(plat::changedir(install.c_str()));
        plat::ddreset();
        // Leaves the OpenGL device out, so the device list does not depend on the machine running
        // the test. The device test turns it on for one of its cases.
        plat::ddconfig().drivers.front().gl = false;
        plat::set_dialogbox(&dialogs);
        plat::set_msgbox(&boxes);
    }
    // The dialogs and boxes are members, so they are unhooked before the fixture dies, and the
    // working directory is moved out of the temporary folder before that is removed.
    void TearDown() override {
        plat::set_msgbox(nullptr);
        plat::set_dialogbox(nullptr);
        plat::ddreset();
        screenreset();
        plat::changedir(startdir.c_str());
        unsetenv("DORN_REGISTRY");
    }

    // Runs the program with the script; its result.
    int runwith(std::vector<step> script) {
        // The steps are used up as they are played. A mismatch means that a step did not fit the
        // dialog that was open, and steps left over mean that the program ended sooner than the
        // script expected.
        dialogs.script.assign(script.begin(), script.end());
        int r = WinMain(nullptr, nullptr, "", 1);
        EXPECT_EQ(dialogs.mismatch, "");
        EXPECT_TRUE(dialogs.script.empty()) << dialogs.script.size() << " steps left";
        return r;
    }
    // What the stand-in game wrote once it has ended; "" when none was started.
    std::string started() {
        int status = 0;
        // Waits for any child of this process, so a test that starts the game several times must
        // call started() after each run, or a later call could pick up an earlier game. With no
        // child wait() fails, and "" is returned without reading started.txt, which may remain
        // from an earlier start.
        pid_t pid = wait(&status);
        if (pid < 0) return "";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return testsupport::readfile(install / "started.txt");
    }
    fs::path config2file() const { return install / "data" / "config" / "config2.txt"; }
    strings configfolder() const {
        strings names;
        for (const auto& e : fs::directory_iterator(install / "data" / "config")) names.push_back(e.path().filename());
        return names;
    }
};

TEST_F(configtool, saveandplaywritesthedefaultsandstartsthegamefromtheinstallfolder) {
    EXPECT_EQ(runwith({click(mainid, id_saveandplay)}), 1);
    EXPECT_EQ(testsupport::readfile(config2file()), config2());
    EXPECT_EQ(configfolder(), strings{"config2.txt"});  // no temporary file left
    // One argument, the whole path, though the folder's name has a blank.
    EXPECT_EQ(started(), install.string() + "\n" + (install / "dorn.exe").string() + "\n0\n");
    // The program starts the game without leaving its own working directory changed.
    EXPECT_EQ(plat::currentdir(), install.string());
    EXPECT_TRUE(dialogs.quitasked);
    EXPECT_EQ(dialogs.opened, std::vector<int>{mainid});
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(configtool, choicesarewrittenasthegamesvariables) {
    struct choicecase {
        const char* what;
        std::vector<step> script;
        std::map<std::string, int> changed;
    };
    // Item numbers count from 0 within the list shown at that moment. Item 0 of the short list is
    // 512x384; item 7 is 1152x864 and exists only once the extended list is switched on, so that
    // script visits the advanced dialog first.
    const choicecase cases[] = {
        {"the first of the short list", {choose(mainid, id_resolutions, 0), click(mainid, id_saveandplay)},
         {{"xres", 512}, {"yres", 384}}},
        {"the eighth extended resolution",
         {click(mainid, id_advanced), click(advid, id_extendedres), click(advid, id_back),
          choose(mainid, id_resolutions, 7), click(mainid, id_saveandplay)},
         {{"xres", 1152}, {"yres", 864}}},
        {"every switch turned over",
         {click(mainid, id_advanced), click(advid, id_gdi), click(advid, id_music), click(advid, id_sound),
          click(advid, id_notrans), click(advid, id_virtscreen), click(advid, id_onebitalpha), click(advid, id_shadows),
          click(advid, id_back), click(mainid, id_saveandplay)},
         {{"usegdi", 1}, {"domusic", 0}, {"dosound", 0}, {"disabletrans", 1}, {"usesysmembuffer", 0},
          {"1bitalpha", 0}, {"doshadows", 0}}},
        {"a switch clicked twice", {click(mainid, id_advanced), click(advid, id_sound), click(advid, id_sound),
                                    click(advid, id_back), click(mainid, id_saveandplay)},
         {}},
    };
    for (const choicecase& c : cases) {
        // Removed so that each case has to write the file itself; otherwise the last case's text
        // could pass for this one's.
        fs::remove(config2file());
        EXPECT_EQ(runwith(c.script), 1) << c.what;
        EXPECT_EQ(testsupport::readfile(config2file()), config2(c.changed)) << c.what;
        EXPECT_NE(started(), "") << c.what;
        dialogs.quitasked = false;
    }
}

TEST_F(configtool, theextendedlistcomesandgoeswithitsswitch) {
    // The four looks come in this order: the main dialog at the start, the advanced one with the
    // switch just turned on, the main one after it was turned off again, and the main one after it
    // was turned on once more.
    runwith({look(mainid), click(mainid, id_advanced), click(advid, id_extendedres), look(advid),
             click(advid, id_extendedres), click(advid, id_back), look(mainid), click(mainid, id_advanced),
             click(advid, id_extendedres), click(advid, id_back), look(mainid), click(mainid, id_quit)});
    ASSERT_EQ(dialogs.looks.size(), 4u);
    const strings shortlist = {"512x384x16", "640x480x16"};
    const strings fulllist = {"320x200x16", "320x240x16", "400x300x16",  "512x384x16",  "640x480x16",
                              "800x600x16", "1024x768x16", "1152x864x16", "1280x1024x16"};
    auto& first = dialogs.looks[0].controls;
    EXPECT_EQ(first[id_resolutions].items, shortlist);
    EXPECT_EQ(first[id_resolutions].cursel, 1);
    EXPECT_EQ(first[id_devices].cursel, 0);
    // Dialog 111 shows the rows' values.
    auto& adv = dialogs.looks[1].controls;
    // These are the defaults of config2() that are 1, and the extended switch, which the script
    // has clicked just before the look.
    for (int id : {id_music, id_sound, id_virtscreen, id_onebitalpha, id_shadows, id_extendedres})
        EXPECT_TRUE(adv[id].checked) << id;
    for (int id : {id_gdi, id_notrans}) EXPECT_FALSE(adv[id].checked) << id;
    // Unchecked again: the short list with 640x480; checked: the full one with 640x480.
    EXPECT_EQ(dialogs.looks[2].controls[id_resolutions].items, shortlist);
    // The selection follows the resolution and not its position: 640x480 is item 1 of the short
    // list and item 4 of the full one.
    EXPECT_EQ(dialogs.looks[2].controls[id_resolutions].cursel, 1);
    EXPECT_EQ(dialogs.looks[3].controls[id_resolutions].items, fulllist);
    EXPECT_EQ(dialogs.looks[3].controls[id_resolutions].cursel, 4);
    // The main dialog is opened once only; coming back from the advanced one does not open it
    // anew.
    EXPECT_EQ(dialogs.opened, (std::vector<int>{mainid, advid, advid}));
}

TEST_F(configtool, leavingwithoutsavingwritesandstartsnothing) {
    // The third script closes the advanced dialog itself, and that ends the program too: no step
    // for the main dialog follows. The fourth drops a resolution already chosen.
    const std::vector<std::vector<step>> scripts = {
        {click(mainid, id_quit)},
        {closedialog(mainid)},
        {click(mainid, id_advanced), click(advid, id_shadows), closedialog(advid)},
        {choose(mainid, id_resolutions, 0), click(mainid, id_advanced), click(advid, id_back), click(mainid, id_quit)},
    };
    // This text differs from anything the program would write, so even a file rewritten with the
    // defaults would be noticed.
    const std::string before = "xres 800\nyres 600\n";
    home.write("Dorn Skating/data/config/config2.txt", before);
    for (const auto& script : scripts) {
        dialogs.quitasked = false;
        EXPECT_EQ(runwith(script), 1);
        EXPECT_TRUE(dialogs.quitasked);
        EXPECT_EQ(testsupport::readfile(config2file()), before);
        EXPECT_EQ(started(), "");
    }
}

TEST_F(configtool, withoutaninstallfoldernothingiswrittenorstarted) {
    struct missingcase {
        const char* what;
        bool configtxt, installpath, configfolder;
        bool writes, starts;
    };
    // The last two columns tell whether config2.txt is written and whether the game starts. A
    // missing config folder prevents only the writing, while a missing config.txt or InstallPath
    // prevents both. Only the missing config.txt brings up a message.
    const missingcase cases[] = {
        {"no config.txt", false, true, true, false, false},
        {"no InstallPath", true, false, true, false, false},
        {"no config folder", true, true, false, false, true},
    };
    const std::string key = installkey("Zeb Games", "Dorn Skating", "Version1");
    for (const missingcase& c : cases) {
        if (!c.configtxt) fs::remove(install / "config.txt");
        if (!c.installpath) plat::registry::deletevalue(key, "InstallPath");
        if (!c.configfolder) fs::remove_all(install / "data");
        boxes.shown.clear();
        dialogs.quitasked = false;
        EXPECT_EQ(runwith({click(mainid, id_saveandplay)}), 1) << c.what;
        EXPECT_EQ(fs::exists(config2file()), c.writes) << c.what;
        // Also collects the ended child, so the next case cannot mistake it for its own.
        EXPECT_EQ(started() != "", c.starts) << c.what;
        if (!c.configtxt) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].title, "Error");
            EXPECT_EQ(boxes.shown[0].text, "Can't Read config.txt");
        } else {
            EXPECT_TRUE(boxes.shown.empty()) << c.what;
        }
        // Put back what the case took away.
        home.write("Dorn Skating/config.txt", "Zeb Games\nDorn Skating\nVersion1\n");
        ASSERT_TRUE(plat::registry::setstring(key, "InstallPath", install.string()));
        fs::create_directories(install / "data" / "config");
    }
}

TEST_F(configtool, thedevicelististhegames) {
    struct devicecase {
        const char* what;
        std::vector<plat::dddriver> extra;
        bool gl;
    };
    const devicecase cases[] = {
        {"the stand-in alone", {}, false},
        {"with the OpenGL device", {}, true},
        {"two cards, one with a hardware device", {card(0, false), card(1, true)}, false},
    };
    for (const devicecase& c : cases) {
        plat::ddreset();
        plat::ddconfig().drivers.front().gl = c.gl;
        for (const auto& d : c.extra) plat::ddconfig().drivers.push_back(d);
        // The game's enumeration, as the game runs it.
        screenreset();
        const int count = enumdevices(1);
        strings game;
        for (int i = 0; i < count; i++) game.emplace_back(devices[i].description);
        if (c.gl && count == 1) {
            EXPECT_FALSE(plat::glavailable());
            continue;  // no OpenGL context here: the device is not offered, as in the game
        }
        EXPECT_EQ(count, c.gl || !c.extra.empty() ? 2 : 1) << c.what;

        // The enumeration above filled the device table in this same process; clearing it makes
        // the program build its own list.
        screenreset();
        dialogs.looks.clear();
        dialogs.quitasked = false;
        fs::remove(config2file());
        runwith({look(mainid), choose(mainid, id_devices, count - 1), click(mainid, id_saveandplay)});
        ASSERT_EQ(dialogs.looks.size(), 1u);
        EXPECT_EQ(dialogs.looks[0].controls[id_devices].items, game) << c.what;
        EXPECT_EQ(testsupport::readfile(config2file()), config2({{"selected", count - 1}})) << c.what;
        EXPECT_NE(started(), "");
    }
}

}  // namespace
