// The autorun's install path: the keys typepath takes, the normal form of a
// path, the folder checks of "next" and the free space of the drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/support/testsupport.h"
#include "tools/autorun/autobuttons.h"
#include "tools/autorun/autopath.h"
#include "tools/installer/installcopy.h"
#include "tools/installer/script.h"

namespace {

// Gives each test a drive C that is really a folder in a temporary directory, and sets the globals
// that typepath and the path checks work on. No other drive letter is mapped, so D and Q stand for
// drives that are not there.
struct autorunpath : testing::Test {
    testsupport::tempdir dir;
    std::vector<tspsprite> glyphs;

    std::string drive() const { return dir.str() + "/c"; }

    void SetUp() override {
        std::filesystem::create_directories(drive());
        plat::cleardrives();
        plat::setdrive('C', drive());
        ins = installstate{};
        // This is a path of the host, not one on drive C. The path checks have to see that
        // C:\HOSTWIN leads to the same place.
        ins.windowsfolder = drive() + "/HOSTWIN";
        resetbuttons();
        // A font of 128 glyphs 10 pixels wide (only their widths are read).
        glyphs.assign(128, tspsprite{10, 19, nullptr});
        // The font borrows the vector's storage, so glyphs must not be resized during a test, and
        // TearDown clears the font before the vector goes.
        font.frames = glyphs.data();
        font.count = 128;
    }
    void TearDown() override {
        font = {};
        plat::cleardrives();
    }
    // Types one key as the frame loop hands it over.
    void type(int key) {
        // The key is handed over in autoin and typepath sets it back to 0, for refused keys as
        // well.
        autoin.key = key;
        typepath();
    }
};

}  // namespace

TEST_F(autorunpath, typepathtakesthekeysofapath) {
    struct {
        const char* before;
        int key;
        const char* after;
    } cases[] = {
        {"", 'C', "C"},          {"C", ':', "C:"},         {"C:", ':', "C:"},  // a colon only second
        {"", ':', ""},           {"C:", '\\', "C:\\"},     {"C:\\", ' ', "C:\\ "},
        {"C:\\", '7', "C:\\7"},  {"C:\\", '/', "C:\\"},    {"C:\\", 'a', "C:\\"},  // upper case arrives
        {"C:\\", '.', "C:\\"},   {"C:\\AB", 8, "C:\\A"},   {"", 8, ""},
    };
    for (const auto& c : cases) {
        ins.installpath = c.before;
        type(c.key);
        EXPECT_EQ(ins.installpath, c.after) << c.before << " + " << c.key;
        // The test sets only installpath, so typepath must bring the length up to date even when
        // it refuses the key.
        EXPECT_EQ(ins.typedlength, static_cast<int>(ins.installpath.size()));
        EXPECT_EQ(autoin.key, 0);
    }
}

TEST_F(autorunpath, thefieldendsat520butbackspacestillworks) {
    // From x 188, 10 pixels a glyph: the 34th character ends at 528.
    ins.installpath = "C:\\" + std::string(30, 'A');  // ends at 518
    // What counts is where the text ends before the key: 518 is still short of 520, so B goes in
    // and the text ends at 528. The C after it is refused.
    type('B');
    EXPECT_EQ(ins.installpath.size(), 34u);
    type('C');
    EXPECT_EQ(ins.installpath.size(), 34u);
    type(8);
    type(8);
    EXPECT_EQ(ins.installpath, "C:\\" + std::string(29, 'A'));
}

TEST_F(autorunpath, typingfollowsthefreespacewithitswarning) {
    ins.installpath = "C:\\GAME";
    type('S');
    EXPECT_GT(freediskmb(), 0);
    // The space depends on the machine that runs the test, so the expected frame is worked out
    // from it: 1 below 100 MB, otherwise 0.
    EXPECT_EQ(autobuttons[row_warning].frame, freediskmb() < 100 ? 1 : 0);
    ins.installpath = "Q:\\GAME";  // a drive that is not there
    // Changing the path alone does not show the warning's new state; a typed key makes typepath
    // work it out again, here from 0 MB.
    type('S');
    EXPECT_EQ(autobuttons[row_warning].frame, 1);
}

TEST_F(autorunpath, freespaceneedsamappeddriveandafolder) {
    // C:\GAMES is never created, so a folder has to be named but need not exist. The bare root
    // counts as no folder.
    struct {
        const char* path;
        bool some;
    } cases[] = {{"C:\\", false}, {"C:", false}, {"", false}, {"C:\\GAMES", true}, {"Q:\\GAMES", false}};
    for (const auto& c : cases) {
        ins.installpath = c.path;
        EXPECT_EQ(freediskmb() > 0, c.some) << c.path;
    }
}

TEST_F(autorunpath, pathsarenormalised) {
    // In C:/a/./b/../c the slashes turn round, the single dot drops out and the double dot takes b
    // away, leaving C:\A\C. A double dot at the root stays there, and a path without a drive,
    // colon and separator gives an empty string.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"c:\\games\\dorn", "C:\\GAMES\\DORN"}, {"C:\\A\\\\B\\", "C:\\A\\B"}, {"C:/a/./b/../c", "C:\\A\\C"},
        {"C:\\..\\..", "C:\\"},                 {"C:\\WINDOWS\\.", "C:\\WINDOWS"}, {"C:\\", "C:\\"},
        {"CX\\GAMES", ""},                      {"C:GAMES", ""},                   {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normalpath(c.in), c.out) << c.in;
}

TEST_F(autorunpath, nextchecksthefolder) {
    dir.write("c/FULL/saved.txt", "x");
    // Files in the folder normally make it notempty; the manifest is what lets OURS through.
    dir.write("c/OURS/manifest.txt", "folder data\n");
    dir.write("c/AFILE", "x");
    std::filesystem::create_directories(drive() + "/EMPTY");
    using v = pathverdict;
    // The shape is judged on the text as typed and the forbidden folders on its normal form. So
    // C:/GAMES is malformed although normalpath would accept it, and C:\GAMES\.. is forbidden
    // because it comes out as the root. Folder names are compared whole, which lets WINDOWSGAMES
    // pass, and the Windows names are refused on drive D too.
    struct {
        const char* path;
        pathverdict verdict;
    } cases[] = {
        {"C:\\GAMES\\DORN", v::ok},         {"C:\\EMPTY", v::ok},
        {"C:\\OURS", v::ok},                 // an earlier install of the game
        {"C:\\WINDOWSGAMES", v::ok},         {"Q:\\GAMES", v::ok},  // no drive: the free space refuses it
        {"C:\\", v::malformed},              {"C:", v::malformed},  {"C:GAMES\\X", v::malformed},
        {"CX\\GAMES", v::malformed},         {"C:/GAMES", v::malformed},
        {"c:\\windows", v::forbidden},       {"C:\\WINDOWS\\.", v::forbidden},
        {"C:\\WINDOWS\\SYSTEM", v::forbidden}, {"C:\\WINDOWS\\FONTS\\X", v::forbidden},
        {"C:\\\\WINDOWS", v::forbidden},     {"C:\\\\", v::forbidden},  {"C:\\GAMES\\..", v::forbidden},
        {"D:\\WINDOWS\\COMMAND", v::forbidden}, {"D:\\.", v::forbidden},
        {"C:\\HOSTWIN", v::forbidden},       {"C:\\hostwin\\SUB", v::forbidden},  // the Windows folder here
        {"C:\\FULL", v::notempty},           {"C:\\FULL\\.", v::notempty}, {"C:\\AFILE", v::notempty},
    };
    for (const auto& c : cases) EXPECT_EQ(checkinstallpath(c.path), c.verdict) << c.path;
}
