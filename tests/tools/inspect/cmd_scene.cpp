// inspect scene [--nolights] FILE.lws: loads a scene as the game loads a
// screen (its folder current, the data tree around it, scene lights on
// unless told otherwise) and prints its trees, one line a node: name, flags,
// parent, body and sequence count, with a camera's zoom and a light's
// record. The scene must lie in a folder of a data tree
// (.../data/FOLDER/FILE.lws), where the marker bodies find their picture.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dirstack.h"
#include "game/configvars.h"
#include "scene/body.h"
#include "scene/lights.h"
#include "scene/lwooverride.h"
#include "scene/lws.h"
#include "scene/tree.h"
#include "tests/tools/inspect/inspect.h"

namespace fs = std::filesystem;

namespace {

std::string flagnames(uint32_t flags) {
    std::string s;
    for (int b = 0; b < 10; b++)
        if (flags & (1u << b)) s += treeflagnames[b];
    if (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void printnode(const tree* t, int depth) {
    std::printf("%*s%s  flags 0x%03x (%s)  parent %s  body %d %s  nseq %d", 2 * depth, "", t->name, t->treeflags,
                flagnames(t->treeflags).c_str(), t->parent ? t->parent->name : "-", t->bodyid,
                t->bodyid >= 0 && t->bodyid < nbodies ? bodies[t->bodyid].name : "-", t->seq.nseq);
    if (t->treeflags & TF_CAMERA) std::printf("  zoom %g", double(t->zoom));
    if (t->treeflags & TF_LIGHT) std::printf("  light %d", t->litidx);
    if (t->hasbones) std::printf("  bones %d", t->hasbones);
    if (t->target) std::printf("  target %s", t->target->name);
    std::printf("\n");
    for (int i = 0; i < t->nchildren; i++) printnode(t->children[i], depth + 1);
}

int run(const std::vector<std::string>& args) {
    std::vector<std::string> a = args;
    bool lights = true;
    if (!a.empty() && a[0] == "--nolights") {
        lights = false;
        a.erase(a.begin());
    }
    if (a.size() != 1) return inspectfail("usage: inspect scene [--nolights] FILE.lws");
    std::error_code ec;
    fs::path file = fs::absolute(a[0], ec);
    if (ec || !fs::is_regular_file(file)) return inspectfail("can't open " + a[0]);
    fs::path folder = file.parent_path(), data = folder.parent_path();
    if (data.filename() != "data")
        return inspectfail(a[0] + " must lie in a folder of a data tree (.../data/FOLDER/FILE.lws)");

    setdataroot(data.parent_path().string().c_str());
    if (!dirstack_chdir("")) return inspectfail("can't enter " + data.string());
    if (fs::exists(data / "config" / "lwo_overrides.txt")) readlwooverrides();
    dirstack_push(folder.filename().string().c_str());
    lwslights = lights ? 1 : 0;
    tree* root = loadlws(file.filename().string().c_str());
    dirstack_pop();
    printnode(root, 0);
    std::printf("%d light records, %d scene cameras\n", ndirlights, nlwscams);
    freetree(root);
    freelwooverrides();
    clearbodymark();
    freebodies();
    return 0;
}

const bool registered = registercommand(
    {"scene", "[--nolights] FILE.lws", "loads a scene as the game does and prints its trees, one line a node", run});

}  // namespace
