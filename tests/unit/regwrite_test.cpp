// The disc tools' identity and the installer's registry writers, read back
// by the game's own readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/identity.h"
#include "platform/registry.h"
#include "tests/unit/installfolders.h"
#include "tools/installer/regwrite.h"
#include "tools/installer/toolconfig.h"

namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

// Adds nothing to installfolders but the suite's name.
struct registry : installfolders {};

TEST_F(registry, configtxtgivesthethreekeyparts) {
    struct configcase {
        const char* text;
        strings parts;
    };
    // Line feeds alone, carriage returns with them, a missing third line and an empty file.
    const configcase cases[] = {
        {"Zeb Games\nDorn Skating\nVersion1\n", {"Zeb Games", "Dorn Skating", "Version1"}},
        {"Zeb Games\r\nDorn Skating\r\nVersion1\r\n", {"Zeb Games", "Dorn Skating", "Version1"}},
        {"Zeb Games\nDorn Skating", {"Zeb Games", "Dorn Skating", ""}},
        {"", {"", "", ""}},
    };
    for (const configcase& c : cases) {
        ondisc("config.txt", c.text);
        // Filled beforehand so that a part absent from the file must be cleared, not left at its
        // old value.
        strings got(3, "old");
        ASSERT_TRUE(readconfigtxt(got[0], got[1], got[2]));
        EXPECT_EQ(got, c.parts) << c.text;
    }
    fs::remove(disc() / "config.txt");
    std::string a, b, c;
    // A missing file is a failure, unlike the empty one above, which reads as three empty parts.
    EXPECT_FALSE(readconfigtxt(a, b, c));
}

TEST_F(registry, thevaluesarewhatthegamereads) {
    // The company set by a script loses its line feed, so the key is the one
    // the game's setup.txt names.
    run("!global->company Zeb Games\n");
    // Written with the script's company but read back below with a plain "Zeb Games", so a line
    // feed left in the name would make the lookups miss.
    reg_makekey(ins.company, "Dorn Skating", "Version1");
    EXPECT_EQ(reg_setstring(ins.company, "Dorn Skating", "Version1", "InstallPath", "/games/dorn"), 1);
    EXPECT_EQ(reg_setstring(ins.company, "Dorn Skating", "Version1", "CDDATADIR", "/media/disc/"), 1);
    EXPECT_EQ(std::string(reg_getinstallpath("Zeb Games", "Dorn Skating", "Version1")), "/games/dorn");
    EXPECT_EQ(std::string(reg_getcddatadir("ZEB GAMES", "dorn skating", "version1")), "/media/disc/");
    // Successful writes show no message box.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(deleteinstallkey("Zeb Games", "Dorn Skating", "Version1"), 1);
    // With the key gone the reader returns an empty string.
    EXPECT_EQ(std::string(reg_getinstallpath("Zeb Games", "Dorn Skating", "Version1")), "");
    // Only the last part is deleted; the product's key above it stays.
    EXPECT_TRUE(plat::registry::openkey("HKEY_LOCAL_MACHINE\\Software\\Zeb Games\\Dorn Skating"));
    EXPECT_EQ(deleteinstallkey("Zeb Games", "Dorn Skating", "Version1"), 0);
}

TEST_F(registry, failuresareshownandtheinstallgoeson) {
    // No key was made first, so the write returns 0 and the box names the full path under
    // Software.
    EXPECT_EQ(reg_setstring("Zeb", "Dorn", "V1", "InstallPath", "x"), 0);
    EXPECT_EQ(shown(), (strings{"Error|Couldn't Open Key:Software\\Zeb\\Dorn\\V1"}));
    EXPECT_EQ(deleteinstallkey("Zeb", "Dorn", "V1"), 0);
    // A store that cannot be written.
    fs::create_directories(dir.path / "store");
    // The store's path now names a folder, which cannot be opened as a file for writing.
    setenv("DORN_REGISTRY", (dir.path / "store").c_str(), 1);
    // Drops the earlier box so that the next comparison sees only what reg_makekey shows.
    boxes.shown.clear();
    reg_makekey("Zeb Games", "Dorn", "V1");
    // One box for the failed open, then one for each part with its name's length, 9 for "Zeb
    // Games": a failure does not stop the remaining parts.
    EXPECT_EQ(shown(), (strings{"Error|Open Key Fail", "Error|Key Fail:Zeb Games 9", "Error|Key Fail:Dorn 4",
                                "Error|Key Fail:V1 2"}));
    // The completion goes on past the registry: the desktop link is made.
    ondisc("files.scr", "\n");
    ondisc("setup.scr", "\n");
    ondisc("finish.scr", "\n");
    startinstall();
    copystep();
    EXPECT_EQ(ins.done, 1);
    EXPECT_TRUE(fs::exists(home() / "Desktop/Velmiria Dorn Figure Skating.desktop"));
}

}  // namespace
