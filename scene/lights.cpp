#include "scene/lights.h"

#include <algorithm>

#include "engine/window.h"
#include "scene/scenedraw.h"
#include "scene/tree.h"

// Configuration variables (rows of the game's table).
int curlwscam;
int ndirlights;
float ambr, ambg, ambb, ambi;

dirlight dirlights[maxdirlights];
envelope ambenv;
tree* ambtree = nullptr;
tree* lwscams[maxlwscams];
int nlwscams = 0;

int addlwscam(tree* t) {
    nlwscams = std::clamp(nlwscams, 0, maxlwscams);
    if (nlwscams >= maxlwscams) errorbox("err", "too many scene cameras");
    lwscams[nlwscams] = t;
    return nlwscams++;
}

int newdirlight() {
    // ndirlights is also edited in the debug overlay.
    ndirlights = std::clamp(ndirlights, 0, maxdirlights);
    if (ndirlights >= maxdirlights) errorbox("err", "too many dirlights");
    return ndirlights++;
}

namespace {

void releaselight(const tree* t) {
    int n = std::clamp(ndirlights, 0, maxdirlights);
    for (int k = 0; k < n;) {
        if (dirlights[k].owner != t) {
            k++;
            continue;
        }
        env_freekeys(&dirlights[k].ienv);
        for (int j = k; j + 1 < n; j++) {
            dirlights[j] = dirlights[j + 1];
            if (dirlights[j].owner) dirlights[j].owner->litidx = j;
        }
        dirlights[n - 1] = dirlight{};
        n--;
    }
    if (n != std::clamp(ndirlights, 0, maxdirlights)) ndirlights = n;
    // Records past the count may still name the node.
    for (int k = n; k < maxdirlights; k++)
        if (dirlights[k].owner == t) dirlights[k].owner = nullptr;
}

// The camera in use goes with its node, as a target does.
void releasecamera(const tree* t) {
    if (camnode == t) camnode = nullptr;
    int n = std::clamp(nlwscams, 0, maxlwscams);
    int kept = 0;
    for (int k = 0; k < n; k++)
        if (lwscams[k] != t) lwscams[kept++] = lwscams[k];
    for (int k = kept; k < n; k++) lwscams[k] = nullptr;
    if (kept != n) nlwscams = kept;
}

}  // namespace

void releasetreerecords(tree* t) {
    if (!t) return;
    releaselight(t);
    releasecamera(t);
    if (ambtree == t) ambtree = nullptr;
}
