/*
 * Loads the move list into movetable and merges the moves' scenes into movebasescene in table
 * order, so that one number is both a table row and a sequence. loadmovetable reads the rows, then
 * the scenes, then turns follow-up names into move numbers, which needs the full table. The skate
 * screen borrows the base scene through attachmovescene and detachmovescene, and gets its needle
 * cues by matching the skater's frame and sequence against the table.
 */
#include "game/moves.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/listfile.h"
#include "engine/tokens.h"
#include "engine/window.h"
#include "scene/body.h"
#include "scene/lws.h"
#include "scene/sequence.h"
#include "scene/tree.h"

moverec movetable[maxmoves];
int nummoves = 0;
tree* movebasescene = nullptr;
catrec categories[maxcategories];
int numcategories = 0;

namespace {

constexpr const char* skatername = "skaterroo.lwo";

// Puts the rows back to moverec's defaults, so a move listed without clauses is part 1 of 1 with
// difficulty 50 and variety 1.
void clearmoves() {
    for (auto& m : movetable) m = moverec{};
    nummoves = 0;
}

bool is(const char* token, const char* word) { return token && std::strcmp(token, word) == 0; }

// The clauses after a move's four tokens, each at most once and in this
// order; i is moved past what they use.
void readclauses(moverec& m, char* const* items, int count, int& i) {
    // A clause out of order is not recognised: after diff, the word alt ends this move and is
    // taken as the next one's scene name. "part 1 of 2" is stored as index 0, count 2.
    if (i < count && is(items[i], "part")) {
        if (count - i < 4) errorbox("err", "make it look like: part 1 of 2");
        m.partindex = std::atoi(items[i + 1]) - 1;
        m.partcount = std::atoi(items[i + 3]);
        i += 4;
    }
    if (i < count && is(items[i], "alt")) {
        if (count - i < 2) errorbox("err", "number required for alt");
        int k = std::atoi(items[i + 1]);
        if (k < 1 || k > maxfollowups) errorbox("err", "bad altnum %d", k);
        // Two tokens go to alt and its number, so k names must fit in what is left; "alt 2
        // land.lws fall.lws" moves i on by 4.
        if (count - i - 2 < k) errorbox("err", "make it like: alt 2 land.lws fall.lws");
        m.followupnames.assign(items + i + 2, items + i + 2 + k);
        i += k + 2;
    }
    if (i < count && is(items[i], "diff")) {
        if (count - i < 2) errorbox("err", "make it look like: diff 50");
        m.difficulty = std::atoi(items[i + 1]);
        i += 2;
    }
    if (i < count && is(items[i], "variety")) {
        if (count - i < 2) errorbox("err", "make it look like: variety 1");
        m.variety = std::atoi(items[i + 1]);
        if (m.variety < 1 || m.variety > maxvarieties)
            errorbox("err", "bad variety %d in '%s', make it 1 to %d", m.variety, m.scenename.c_str(), maxvarieties);
        i += 2;
    }
}

void loadscenes() {
    int lights = lwslights;
    lwslights = 0;  // the moves bring no lights into the current scene
    for (int i = 0; i < nummoves; i++) {
        tree* scene = loadlws(movetable[i].scenename.c_str());
        if (i == 0) {
            movebasescene = scene;
            continue;
        }
        // Scenes are merged in table order without skipping a row, since the sequence number has
        // to equal i; the loaded scene is freed once merged.
        mergekeys_start(scene, movebasescene);
        freetree(scene);
    }
    lwslights = lights;
}

// The skater of the base scene gets a name of her own (a scene without one
// keeps its names; the screens' lookups report it); the pitch null's height
// blends between moves.
void nametheskater() {
    if (tree* skater = findtree_r(movebasescene, "skater2.lwo")) {
        strncpyz(skater->name, skatername, sizeof skater->name);
        if (skater->bodyid >= 0 && skater->bodyid < nbodies)
            strncpyz(bodies[skater->bodyid].name, skatername, sizeof bodies[skater->bodyid].name);
    }
    if (tree* pitch = findtree_r(movebasescene, "pitch null")) pitch->treeflags |= TF_MORPHY;
}

int cuediff(const tree* skater, int frame) {
    // Clearing the lowest bit lets frames 14 and 15 both match 14, so frame must be even. 0 means
    // no cue, so a move of difficulty 0 cannot give one.
    if (!skater || (skater->seq.curframe & ~1) != frame) return 0;
    int move = skater->seq.curseq;
    return ismultipartstart(move) ? movetable[move].difficulty : 0;
}

}  // namespace

void readmovelist(char* const* items, int count) {
    clearmoves();
    int i = 0;
    while (i < count) {
        if (count - i < 4) errorbox("err", "make it look like: lwsfile.lws slotnum soundnum");
        if (nummoves >= maxmoves) errorbox("err", "too many moves in lwsfiles.txt, room for %d", maxmoves);
        moverec& m = movetable[nummoves];
        m.scenename = items[i];
        m.wheelslot = std::atoi(items[i + 1]);
        m.editorsound = std::atoi(items[i + 2]);
        m.skatesound = std::atoi(items[i + 3]);
        i += 4;
        readclauses(m, items, count, i);
        nummoves++;
    }
}

void resolvefollowups() {
    for (int i = 0; i < nummoves; i++) {
        moverec& m = movetable[i];
        m.followups.clear();
        // A name can refer to a row further down the list, hence a pass of its own after reading;
        // where two rows share a scene name, the first is taken.
        for (const std::string& name : m.followupnames) {
            int found = -1;
            for (int j = 0; j < nummoves && found < 0; j++)
                if (movetable[j].scenename == name) found = j;
            if (found < 0) errorbox("err", "alt '%s' not found", name.c_str());
            m.followups.push_back(found);
        }
        m.followupnames.clear();
    }
}

void loadmovetable() {
    freemovetable();
    // The folder stays on the stack until loadscenes is done, as the scene files lie there too.
    dirstack_push("routine");
    int count = 0;
    char** items = readlistfile("lwsfiles.txt", &count);
    readmovelist(items, count);
    freelist(items, count);
    if (nummoves > 0) loadscenes();
    dirstack_pop();
    resolvefollowups();
    if (movebasescene) nametheskater();
}

void freemovetable() {
    // Unlinked before it is freed, so the scene root is not left holding a freed child.
    if (movebasescene && movebasescene->parent) detachmovescene();
    freetree(movebasescene);
    movebasescene = nullptr;
    movesceneattached = 0;
    clearmoves();
}

void attachmovescene() {
    // A scene that already has a parent is left where it is, so a second call changes nothing.
    if (!movebasescene || !sceneroot || movebasescene->parent) return;
    linkchildtoparent(movebasescene, sceneroot);
    movesceneattached = 1;
}

void detachmovescene() {
    if (movebasescene && movebasescene->parent) unlinkchild(movebasescene);
    movesceneattached = 0;
}

void loadcategories() {
    numcategories = 0;
    dirstack_push("routine");
    tok_open("catagories.txt");
    while (char* name = tok_next()) {
        if (numcategories >= maxcategories)
            errorbox("err", "too many catagories in catagories.txt, room for %d", maxcategories);
        catrec& c = categories[numcategories];
        strncpyz(c.name, name, sizeof c.name);
        char* slot = tok_next();
        if (!slot) errorbox("err", "catagory '%s' needs a slot number", c.name);
        c.wheelslot = std::atoi(slot);
        numcategories++;
    }
    tok_close();
    dirstack_pop();
}

int slottomove(int wheelslot) {
    for (int i = 0; i < nummoves; i++)
        if (movetable[i].wheelslot == wheelslot) return i;
    return -1;
}

int ismultipartstart(int move) {
    // A move in one part has partcount 1 and gives 0, so it does not set off the needle.
    return validmove(move) && movetable[move].partcount > 1 && movetable[move].partindex == 0 ? 1 : 0;
}

int movestartdiff(const tree* skater) { return cuediff(skater, 14); }

int movecuediff(const tree* skater) { return cuediff(skater, 6); }
