/*
 * Tests the folder stack, whose levels each name a folder directly under the data root instead of
 * one inside the level below, and the form of the data root string. The fixture makes the folders
 * a to h in a temporary data root and turns fatal errors into exceptions, so that overflow and
 * underflow can be checked by their text. The stack, the root and the message box are shared by
 * the whole program, so TearDown empties the stack and puts the error handling back.
 */
#include "engine/dirstack.h"

#include <gtest/gtest.h>

#include "engine/window.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/support/testsupport.h"

namespace {

struct dirstack : testing::Test {
    plat::transcript_msgbox boxes;
    testsupport::tempdir dir;
    std::string root;
    void SetUp() override {
        plat::set_msgbox(&boxes);
        // Without this a fatal error would not come back to fataltext as something it can catch.
        setfatalthrows(true);
        for (const char* f : {"a", "b", "c", "d", "e", "f", "g", "h"}) dir.write(std::string("data/") + f + "/x", "");
        setdataroot(dir.str().c_str());
        // Resolved because currentdir is compared as text, and a temporary folder may be reached
        // through a link.
        root = std::filesystem::canonical(dir.path / "data").string();
        ASSERT_TRUE(dirstack_chdir(""));
    }
    void TearDown() override {
        while (dirstack_depth() > 0) dirstack_pop();
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
    }
};

using testsupport::fataltext;

}  // namespace

// A start folder that already ends in a separator gets only data/ appended, so the root / gives
// /data/ and not //data/.
TEST(dataroot, endsinoneseparator) {
    struct {
        const char* start;
        const char* root;
    } cases[] = {
        {"D:\\G", "D:\\G/data/"},
        {"D:\\", "D:\\data/"},
        {"/home/me/dorn", "/home/me/dorn/data/"},
        {"/", "/data/"},
    };
    for (auto& c : cases) {
        setdataroot(c.start);
        EXPECT_STREQ(getdataroot(), c.root) << c.start;
    }
}

TEST_F(dirstack, levelsdonotnest) {
    EXPECT_EQ(plat::currentdir(), root);
    dirstack_push("a");
    dirstack_push("b");
    EXPECT_EQ(plat::currentdir(), root + "/b");
    EXPECT_STREQ(dirstack_current(), "b");
    dirstack_pop();
    EXPECT_EQ(plat::currentdir(), root + "/a");
    dirstack_pop();
    EXPECT_EQ(plat::currentdir(), root);
    EXPECT_EQ(dirstack_depth(), 0);
}

TEST_F(dirstack, sevenpushesfittheeighthisfatal) {
    const char* folders[] = {"a", "b", "c", "d", "e", "f", "g"};
    for (const char* f : folders) dirstack_push(f);
    EXPECT_EQ(dirstack_depth(), 7);
    EXPECT_EQ(plat::currentdir(), root + "/g");
    // The refused push must leave the depth at seven, or the pops below would be out of step.
    EXPECT_EQ(fataltext([] { dirstack_push("h"); }), "err|dirstack overflow");
    EXPECT_EQ(dirstack_depth(), 7);
    // Each pop goes back to the folder pushed before: at i = 6 that is folders[5], or f, and at i
    // = 0 it is the root.
    for (int i = 6; i >= 0; i--) {
        dirstack_pop();
        EXPECT_EQ(plat::currentdir(), i ? root + "/" + folders[i - 1] : root);
    }
    EXPECT_EQ(fataltext([] { dirstack_pop(); }), "err|dirstack underflow");
    EXPECT_EQ(dirstack_depth(), 0);
}

TEST_F(dirstack, amissingfolderisnotreported) {
    EXPECT_EQ(dirstack_chdir("nothere"), 0);
    // The name is recorded even though the change of folder failed, so only the return value tells
    // the caller.
    EXPECT_STREQ(dirstack_current(), "nothere");
    EXPECT_EQ(dirstack_chdir("A"), 1);  // matched without case
    EXPECT_EQ(plat::currentdir(), root + "/a");
}
