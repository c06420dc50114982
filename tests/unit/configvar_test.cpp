// The configuration machinery on a table of its own, linked with the engine
// alone: the game's table is not in this program.
#include "engine/configvar.h"

#include <gtest/gtest.h>

#include "engine/dirstack.h"
#include "engine/window.h"
#include "platform/msgbox.h"
#include "tests/support/testsupport.h"

namespace {

int width = 1, mode = 0;
float scale = 1.0f;
const char* const offon[] = {"off", "on", nullptr};

constexpr int nfixed = 4;
// The rows left empty behind the fixed ones are the room addobjconfigvar() fills, so a table needs
// maxobjconfigvars spare rows at its end.
configvar rows[nfixed + maxobjconfigvars] = {
    {"---- SIZES ----", nullptr, cv_label, 0, nullptr, 0},
    {"width", &width, cv_int, 1, nullptr, 0},
    {"mode", &mode, cv_enum, 1, offon, 1},
    {"the scale", &scale, cv_float, 1024, nullptr, 0},
};

// Each test installs its table itself, and TearDown() takes it out again. The data root is a
// temporary folder, where the .keep file brings data/config into being.
struct configvartest : testing::Test {
    plat::transcript_msgbox boxes;
    testsupport::tempdir dir;
    void SetUp() override {
        plat::set_msgbox(&boxes);
        setfatalthrows(true);
        dir.write("data/config/.keep", "");
        setdataroot(dir.str().c_str());
        ASSERT_TRUE(dirstack_chdir(""));
    }
    void TearDown() override {
        setconfigtable(nullptr, 0);
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
    }
    void file(const char* name, const std::string& text) { dir.write(std::string("data/config/") + name, text); }
};

}  // namespace

TEST_F(configvartest, readsintotheinstalledtable) {
    setconfigtable(rows, nfixed);
    EXPECT_EQ(configvars, rows);
    EXPECT_EQ(numconfigvars, nfixed);
    // The quotes hold together a name that contains a blank.
    file("sizes.txt", "width 320\nmode 0\n'the scale' 2.5\n");
    readconfig("sizes.txt");
    EXPECT_EQ(width, 320);
    EXPECT_EQ(mode, 1);  // inverted: 0 in the file is "on"
    EXPECT_FLOAT_EQ(scale, 2.5f);
    EXPECT_EQ(dirstack_depth(), 0);
}

TEST_F(configvartest, objectrowsfollowthefixedrowsandarenotfoundbyname) {
    setconfigtable(rows, nfixed);
    // One flag more than there is room for: the last addobjconfigvar() must return 0, which leaves
    // the sum at maxobjconfigvars.
    static int flags[maxobjconfigvars + 1];
    int added = 0;
    for (int& f : flags) added += addobjconfigvar("width", &f);
    EXPECT_EQ(added, maxobjconfigvars);
    EXPECT_EQ(numconfigvars, nfixed + maxobjconfigvars);
    EXPECT_EQ(rows[nfixed].var, &flags[0]);
    // The object rows bear the same name, yet the fixed row is the one found.
    EXPECT_EQ(findconfigvar("width"), &rows[1]);
    resetobjconfigvars();
    EXPECT_EQ(numconfigvars, nfixed);
}

TEST_F(configvartest, withouttableeverynameisunknown) {
    setconfigtable(nullptr, 0);
    int flag = 0;
    EXPECT_EQ(findconfigvar("width"), nullptr);
    EXPECT_EQ(addobjconfigvar("obj", &flag), 0);
    EXPECT_EQ(numconfigvars, 0);
    // Set again because another test may have left 320 in it, and then the check below would prove
    // nothing.
    width = 1;
    file("sizes.txt", "width 320\n");
    EXPECT_EQ(testsupport::fataltext([] { readconfig("sizes.txt"); }), "err|entry 'width' not in the list");
    EXPECT_EQ(width, 1);
    // The directory stack is back at its start even though readconfig() was left by an exception.
    EXPECT_EQ(dirstack_depth(), 0);
}
