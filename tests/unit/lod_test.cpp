// lod.txt and its application, and the object-folder overrides of
// lwo_overrides.txt.
#include "scene/lod.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/dirstack.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "scene/lwooverride.h"
#include "scene/tree.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::fataltext;

tree* named(int capacity, const char* name, tree* parent) {
    tree* t = newtree(capacity, -1);
    std::snprintf(t->name, sizeof t->name, "%s", name);
    if (parent) linkchildtoparent(t, parent);
    return t;
}

struct LodTest : testing::Test {
    testsupport::tempdir dir;
    int savelod = thelod;
    void SetUp() override {
        setfatalthrows(true);
        dir.write("data/routine/x", "");
        setdataroot(dir.str().c_str());
        ASSERT_TRUE(dirstack_chdir(""));
    }
    void TearDown() override {
        freelod();
        freelwooverrides();
        lwooverride_pop();
        while (dirstack_depth() > 0) dirstack_pop();
        thelod = savelod;
    }
    void config(const char* name, const std::string& text) { dir.write(std::string("data/config/") + name, text); }
    static std::string pairs(int n) {
        std::string s;
        for (int i = 0; i < n; i++) s += "tree" + std::to_string(i) + " 2\n";
        return s;
    }
};

TEST_F(LodTest, DetailLevels) {
    config("lod.txt", "# name, level\nCrowd.lwo 2\nspray 1\n");
    readlod();
    struct lodcase {
        int lod;
        int crowd, spray, other;  // visible afterwards
    };
    for (lodcase c : {lodcase{3, 1, 1, 1}, {2, 1, 1, 1}, {1, 0, 1, 1}, {0, 0, 0, 0}}) {
        tree* root = named(3, "root", nullptr);
        tree* crowd = named(1, "crowd.lwo", root);
        tree* spray = named(0, "SPRAY", crowd);  // below a hidden node: judged on its own
        tree* other = named(0, "ice.lwo", root);
        thelod = c.lod;
        applylod(root);
        EXPECT_EQ(crowd->visible, c.crowd) << c.lod;
        EXPECT_EQ(spray->visible, c.spray) << c.lod;
        EXPECT_EQ(other->visible, c.other) << c.lod;
        // Nothing is shown again by a higher level.
        thelod = 3;
        applylod(root);
        thelod = 2;
        applylod(root);
        EXPECT_EQ(crowd->visible, c.crowd) << c.lod;
        freetree(root);
    }
}

TEST_F(LodTest, LodFileLimits) {
    config("lod.txt", pairs(maxlods));
    readlod();  // 999 pairs are read, the last one too
    tree* root = named(1, "tree998", nullptr);
    tree* other = named(0, "tree999", root);
    thelod = 1;
    applylod(root);
    EXPECT_EQ(root->visible, 0);
    EXPECT_EQ(other->visible, 1);
    freetree(root);

    config("lod.txt", pairs(maxlods + 1));
    EXPECT_EQ(fataltext([] { readlod(); }), "err|too many lods in lod.txt");
    config("lod.txt", "crowd.lwo 2 spray\n");
    EXPECT_EQ(fataltext([] { readlod(); }), "err|lod script not right");
}

TEST_F(LodTest, ObjectFolderOverrides) {
    config("lwo_overrides.txt", "# object, folder\nSkater2.lwo routine\nskirt.lwo routine\n");
    readlwooverrides();
    EXPECT_EQ(dirstack_depth(), 0);
    lwooverride_push("skater2.LWO");
    EXPECT_EQ(dirstack_depth(), 1);
    EXPECT_STREQ(dirstack_current(), "routine");
    lwooverride_pop();
    EXPECT_EQ(dirstack_depth(), 0);
    lwooverride_pop();  // nothing pushed: nothing popped
    EXPECT_EQ(dirstack_depth(), 0);
    lwooverride_push("routine");  // folder names are not object names
    EXPECT_EQ(dirstack_depth(), 0);
    lwooverride_pop();
    EXPECT_EQ(dirstack_depth(), 0);

}

// An object name without its folder at the end of the file is left out with
// a line in log.txt; the pairs before it still apply.
TEST_F(LodTest, AnUnpairedObjectNameIsIgnored) {
    screenreset();  // log.txt anew in the data folder
    config("lwo_overrides.txt", "skater2.lwo routine\nskirt.lwo\n");
    readlwooverrides();
    lwooverride_push("skater2.lwo");
    EXPECT_STREQ(dirstack_current(), "routine");
    lwooverride_pop();
    lwooverride_push("skirt.lwo");
    EXPECT_EQ(dirstack_depth(), 0);
    lwooverride_pop();
    screenreset();
    EXPECT_EQ(testsupport::readfile(dir.path / "data/log.txt"), "lwo_overrides.txt: 'skirt.lwo' has no folder and is ignored\n");
}

}  // namespace
