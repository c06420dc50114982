/*
 * Hides parts of a tree according to the detail setting thelod. readlod loads name and level pairs
 * from the config folder and keeps them until freelod or the next readlod; applylod walks a tree
 * and clears visible on the nodes concerned. Nothing here sets visible back.
 */
#include "scene/lod.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>

#include "engine/dirstack.h"
#include "engine/listfile.h"
#include "engine/window.h"
#include "scene/tree.h"

// Configuration variables (rows of the game's table).
int thelod = 3;

namespace {

// Pair i has its name at token 2i and its level text at 2i + 1, parsed into lodlevels[i].
char** lodlist = nullptr;
int nlodtokens = 0;
int nlods = 0;
int8_t lodlevels[maxlods];

// A name listed with level 2 is hidden at setting 1 but stays at setting 2. Case is ignored.
bool hiddenat(const char* name, int lod) {
    for (int i = 0; i < nlods; i++)
        if (lodlevels[i] > lod && strncasecmp(lodlist[2 * i], name, 64) == 0) return true;
    return false;
}

void hideall_r(tree* t) {
    if (!t) return;
    t->visible = 0;
    for (int i = 0; i < t->nchildren; i++) hideall_r(t->children[i]);
}

void hidelisted_r(tree* t, int lod) {
    if (!t) return;
    if (hiddenat(t->name, lod)) t->visible = 0;
    for (int i = 0; i < t->nchildren; i++) hidelisted_r(t->children[i], lod);
}

}  // namespace

void readlod() {
    freelod();
    int count = 0;
    dirstack_push("config");
    char** list = readlistfile("lod.txt", &count);
    dirstack_pop();
    if (count % 2 != 0) {
        freelist(list, count);
        errorbox("err", "lod script not right");
    }
    if (count / 2 > maxlods) {
        freelist(list, count);
        errorbox("err", "too many lods in lod.txt");
    }
    lodlist = list;
    nlodtokens = count;
    nlods = count / 2;
    for (int i = 0; i < nlods; i++) lodlevels[i] = static_cast<int8_t>(std::atoi(lodlist[2 * i + 1]));
}

void applylod(tree* t) {
    if (thelod == 3) return;
    if (thelod == 0)
        hideall_r(t);
    else
        hidelisted_r(t, thelod);
}

void freelod() {
    freelist(lodlist, nlodtokens);
    lodlist = nullptr;
    nlodtokens = 0;
    nlods = 0;
}
