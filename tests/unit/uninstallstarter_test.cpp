// The uninstall starter: the identity of config.txt in the current folder
// handed to the uninstaller of the Windows folder as one argument.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/spawn.h"
#include "platform/xdg.h"
#include "tests/support/testsupport.h"
#include "tools/installer/toolbox.h"
#include "tools/uninstall/starter.h"

namespace {

namespace fs = std::filesystem;

// Runs each test inside a temporary game folder with a Windows folder of its own, because the
// starter reads config.txt from the current folder.
struct starter : testing::Test {
    testsupport::tempdir dir;
    plat::transcript_msgbox boxes;
    std::string start;
    fs::path folder() const { return dir.path / "game"; }
    fs::path windows() const { return plat::windowsfolder(); }

    void SetUp() override {
        // Has to come before the first windows() call: it moves the Windows folder to
        // share/dorn/windows below the temporary folder.
        setenv("XDG_DATA_HOME", (dir.path / "share").c_str(), 1);
        fs::create_directories(folder());
        fs::create_directories(windows());
        start = plat::currentdir();
        ASSERT_TRUE(plat::changedir(folder().c_str()));
        plat::set_msgbox(&boxes);
        settoolfatalthrows(true);
    }
    void TearDown() override {
        settoolfatalthrows(false);
        plat::set_msgbox(nullptr);
        // Goes back before the fixture's members are destroyed, so the process is not left
        // standing in a folder that tempdir removes.
        plat::changedir(start.c_str());
    }
    // An uninstaller that writes its argument count and arguments beside itself.
    void standinuninstaller() const {
        dir.write("share/dorn/windows/xtvun99.exe",
                  "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args\"\n");
        // The script can only be started as a program once it has execute permission.
        fs::permissions(windows() / "xtvun99.exe", fs::perms(0755));
    }
};

// Three lines become one argument joined by commas, spaces included, which the leading count of 1
// proves. The second text has CRLF ends and no final newline, yet must give the same result.
TEST_F(starter, theidentitygoestotheuninstaller) {
    standinuninstaller();
    for (const char* config : {"Zeb Games\nDorn Skating\nVersion1\n", "Zeb Games\r\nDorn Skating\r\nVersion1"}) {
        dir.write("game/config.txt", config);
        // Removes the previous round's output, which could otherwise pass for this round's.
        fs::remove(windows() / "args");
        int pid = startuninstaller();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(plat::waitprogram(pid), 0);
        EXPECT_EQ(testsupport::readfile(windows() / "args"), "1\nZeb Games,Dorn Skating,Version1\n");
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(starter, failuresareshown) {
    EXPECT_EQ(testsupport::fataltext([] { startuninstaller(); }), "Error|Can't Read config.txt");
    dir.write("game/config.txt", "Zeb Games\nDorn Skating\nVersion1\n");
    boxes.shown.clear();
    // The config is readable now but no uninstaller exists: this failure shows a box and returns
    // -1 where the missing config was fatal.
    EXPECT_EQ(startuninstaller(), -1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title + "|" + boxes.shown[0].text, "Error|Couldn't start " + (windows() / "xtvun99.exe").string());
}

}  // namespace
