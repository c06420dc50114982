// Every scene of the generated sample data loads as a screen loads it, and
// its trees animate to finite world matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dirstack.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "scene/body.h"
#include "scene/lwooverride.h"
#include "scene/lws.h"
#include "scene/scenedraw.h"
#include "scene/sequence.h"
#include "scene/tree.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {

// Directory iteration has no fixed order, so the list is sorted and the scenes load in the same
// order on each run.
std::vector<fs::path> samplescenes() {
    std::vector<fs::path> out;
    for (auto& e : fs::recursive_directory_iterator(testsupport::sampledata()))
        if (e.is_regular_file() && e.path().extension() == ".lws") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Counts the nodes, and those whose body is missing or whose world matrix
// is not finite.
struct walk {
    int nodes = 0, badbody = 0, badmatrix = 0;
    void operator()(const tree* t) {
        nodes++;
        // A negative bodyid means the node has no body and counts as good. The test against
        // nbodies comes first, so the table is indexed only within its range.
        if (t->bodyid >= nbodies || (t->bodyid >= 0 && bodies[t->bodyid].nvert <= 0)) badbody++;
        for (float v : t->worldmat.m)
            if (!std::isfinite(v)) {
                // One bad element is enough: the node counts once, however many of its values are
                // not finite.
                badmatrix++;
                break;
            }
        for (int i = 0; i < t->nchildren; i++) (*this)(t->children[i]);
    }
};

}  // namespace

TEST(sampledata, everysceneloadsandanimatestofinitematrices) {
    // Fatal errors become exceptions, so a scene that fails to load is reported by the loop below
    // and the next ones still run.
    setfatalthrows(true);
    fs::path old = fs::current_path();
    setdataroot(testsupport::sampledata().parent_path().string().c_str());
    ASSERT_TRUE(dirstack_chdir(""));
    readlwooverrides();
    for (const char* f : {"config.txt", "config2.txt", "config3.txt"}) readconfig(f);
    std::vector<fs::path> scenes = samplescenes();
    ASSERT_GE(scenes.size(), 4u);  // the test scene and the three menu screens
    for (const fs::path& p : scenes) {
        SCOPED_TRACE(p.string());
        std::string folder = fs::relative(p.parent_path(), testsupport::sampledata()).string();
        dirstack_push(folder.c_str());
        lwslights = 1;
        tree* root = nullptr;
        try {
            root = loadlws(p.filename().string().c_str());
        } catch (const fatal_error& e) {
            ADD_FAILURE() << e.title << ": " << e.text;
        }
        lwslights = 0;
        dirstack_pop();
        // The failure is already recorded, and the light flag and the directory stack were put
        // back above, so the next scene starts from the same state.
        if (!root) continue;
        sceneroot = root;
        seq_start(root);
        // Each round animates first and then rebuilds the world matrices from the new pose. The
        // walk below looks only at the matrices of the last round.
        for (int f = 0; f < 60; f++) {
            updateanim();
            setworld();
        }
        walk w;
        w(root);
        EXPECT_GT(w.nodes, 1);
        EXPECT_EQ(w.badbody, 0);
        EXPECT_EQ(w.badmatrix, 0);
        freetree(root);
        sceneroot = nullptr;
    }
    freelwooverrides();
    fs::current_path(old);
    setfatalthrows(false);
}
