// The button table and the binding of its rows to a screen's trees.
#include "game/buttons.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "game/screen.h"
#include "game/states.h"
#include "scene/body.h"
#include "scene/tree.h"

namespace {

// A single vertex and no faces make the smallest body that will do, since binding looks only at
// the name. Asking for a name again gives the body already in the table.
int namedbody(const char* name) {
    beginbody(1, 0, 3, 2, nullptr, name, 0);
    addbodyvertex(0, 0, 0, 0, 0);
    return endbody();
}

// The root has no body of its own, so it cannot bind. TearDown() leaves curstate at a number far
// below the states in the table, so no screen counts as current for a later test.
struct binding : testing::Test {
    tree* root = nullptr;
    void SetUp() override { root = newtree(10, -1); }
    void TearDown() override {
        freetree(root);
        freebodies();
        curstate = -1000000;
    }
    tree* add(tree* parent, const char* bodyname) {
        tree* t = newtree(4, bodyname ? namedbody(bodyname) : -1);
        linkchildtoparent(t, parent);
        return t;
    }
};

TEST_F(binding, rowsbindbyobjectnameforthescreensstate) {
    struct {
        int state;
        const char* object;
        int row;  // -1: stays unbound
    } rows[] = {
        {0, "butactvy.lwo", 2},
        {0, "BUTEXIT.LWO", 0},     // capitals in the scene still bind
        {15, "butexit.lwo", 0},    // Exit Game is on every screen
        {0, "butbka.lwo", 4},
        {1, "butbka.lwo", 10},
        {9, "butbka.lwo", 110},    // two rows for one object: the later wins
        {5, "butcsktr.lwo", -1},   // a row of another screen
        {0, "Create Skater Button", -1},  // names no object file: never binds
        {0, "Tourny Button", -1},
        {0, "butactvy", -1},       // the comparison is exact
    };
    for (auto& r : rows) {
        curstate = r.state;
        tree* t = add(root, r.object);
        but_bind(root);
        EXPECT_EQ(t->buttonrow, r.row) << r.state << " " << r.object;
        if (r.row >= 0) {
            EXPECT_EQ(t->motion, but_motion) << r.object;
        } else {
            EXPECT_EQ(t->motion, nullptr) << r.object;
        }
        // Each tree is taken out again so that the next but_bind() meets only its own. The bodies
        // stay in the table until TearDown().
        unlinkchild(t);
        freetree(t);
    }
    // The body's name is lower-cased in place.
    tree* t = add(root, "ButOptns.LWO");
    curstate = 0;
    but_bind(root);
    EXPECT_STREQ(bodies[t->bodyid].name, "butoptns.lwo");
    EXPECT_EQ(t->buttonrow, 1);
}

TEST_F(binding, bindingreachesnestedtreesandclearsthestickyrow) {
    curstate = 15;
    tree* group = add(root, nullptr);
    tree* inner = add(group, nullptr);
    tree* name = add(inner, "butnambr.lwo");
    // Any row other than -1 would do; it lets the check below see that but_bind() resets it.
    butsticky = 7;
    but_bind(root);
    // The named tree hangs two levels below the root, under groups without a body, which stay
    // unbound themselves.
    EXPECT_EQ(name->buttonrow, 124);
    EXPECT_EQ(group->buttonrow, -1);
    EXPECT_EQ(butsticky, -1);
}

TEST(buttontable, onlythelastfiverowsnamenoobjectfile) {
    for (int i = 0; i < numbuttons; i++) {
        std::string o = buttondefs[i].object;
        bool objectfile = o.size() > 4 && o.compare(o.size() - 4, 4, ".lwo") == 0;
        // Binding lower-cases the body's name and then compares exactly, so a table name with a
        // capital could never match.
        for (char c : o) objectfile = objectfile && !std::isupper(static_cast<unsigned char>(c)) && c != ' ';
        EXPECT_EQ(objectfile, i < 125) << i << " " << o;
    }
}

TEST(buttontable, everyleavingrownamesastate) {
    for (int i = 0; i < numbuttons; i++) {
        const buttondef& b = buttondefs[i];
        // -1 is allowed beside the real states. A target, in contrast, must be a real state, but
        // only in rows flagged BUT_LEAVE.
        EXPECT_GE(b.state, -1) << i;
        EXPECT_LT(b.state, numstates) << i;
        if (b.flags & BUT_LEAVE) {
            EXPECT_GE(b.target, 0) << i;
            EXPECT_LT(b.target, numstates) << i;
        }
        // A row that can be dragged needs a handler; rows without drag may have none.
        if (b.drag) {
            EXPECT_NE(b.handler, nullptr) << i;
        }
        EXPECT_EQ(b.sticky, 0) << i;
    }
}

}  // namespace
