// The skater's body type on a small scene of the test's own.
#include "game/costume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/screen.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "game/states.h"
#include "scene/body.h"
#include "scene/scenedraw.h"
#include "scene/tree.h"
#include "tests/support/testsupport.h"
#include "tests/unit/lwotestfile.h"

namespace {

// A skater: a triangle of head and a grid of n x n points of body.
std::string skater(int n) {
    lwotest::object o;
    int head = o.surface("head"), rest = o.surface("body");
    o.tri(o.point(0, -1, 0), o.point(0, -2, 0), o.point(1, -1, 0), head);
    int first = 3;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) o.point(float(x), float(y), 0);
    for (int y = 0; y + 1 < n; y++)
        for (int x = 0; x + 1 < n; x++) {
            int a = first + y * n + x;
            o.tri(a, a + n, a + 1, rest);
            o.tri(a + 1, a + n, a + n + 1, rest);
        }
    return o.bytes();
}

tree* named(const char* name, int bodyid, tree* parent) {
    tree* t = newtree(0, bodyid);
    std::snprintf(t->name, sizeof t->name, "%s", name);
    linkchildtoparent(t, parent);
    return t;
}

struct bodytypes : testing::Test {
    testsupport::tempdir dir;
    std::filesystem::path old = std::filesystem::current_path();
    void SetUp() override {
        setfatalthrows(true);
        std::filesystem::current_path(dir.path);
    }
    void TearDown() override {
        freetree(sceneroot);
        sceneroot = nullptr;
        clearbodymark();
        freebodies();
        bodytype = 0;
        use3d = 0;
        curstate = -1000000;
        std::filesystem::current_path(old);
    }
};

// Body types whose skaters differ in size: the skater's colour and work
// buffers follow the body it shows, so prelighting writes inside them.
TEST_F(bodytypes, theskaterbuffersfollowitsbody) {
    const int sizes[numbodytypes] = {2, 9, 3, 12};
    for (int i = 0; i < numbodytypes; i++) {
        std::string name = "skater" + std::to_string(i + 2) + ".lwo";
        dir.write(name, skater(sizes[i]));
        bodyids[i] = loadbody(name.c_str());
    }
    sceneroot = newtree(4, -1);
    tree* t = named("skater2.lwo", bodyids[0], sceneroot);
    named("skirt.lwo", -1, sceneroot);
    named("loconull", -1, sceneroot);
    curstate = 1;
    use3d = 1;
    uselighting = 1;
    ambr = ambg = ambb = 100;
    ambi = 1;
    for (int type : {1, 2, 3, 0, 3}) {
        bodytype = type;
        setbodytype();
        ASSERT_EQ(t->bodyid, bodyids[type]);
        prelight();
        const body& b = bodies[t->bodyid];
        ASSERT_GE(b.nvert, sizes[type] * sizes[type]);
        EXPECT_EQ(t->colours[b.nvert - 1], 0x646464u) << "type " << type;
    }
}

}  // namespace
