/*
 * Builds the awards ceremony from the podium scene, the player's skater and two rival scenes,
 * draws it over a backdrop picture, and moves the tournament on when the screen closes.
 * awards_init hangs the three figures under the podium nulls and starts the animation, awards_run
 * draws a frame, and awards_exit frees what was loaded and sets the round and the next state. They
 * share the backdrop pointer, so init comes first and exit last.
 */
#include "game/awards.h"

#include <cstdio>

#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/mathlib.h"
#include "engine/memory.h"
#include "game/costume.h"
#include "game/gamemain.h"
#include "game/snapshot.h"
#include "game/kissncry.h"
#include "game/menus.h"
#include "game/screen.h"
#include "game/screenstates.h"
#include "game/states.h"
#include "scene/imagefile.h"
#include "scene/lod.h"
#include "scene/lws.h"
#include "scene/scenedraw.h"
#include "scene/sequence.h"
#include "scene/tree.h"

const char* const podiumnulls[numpodiums] = {"skaternull", "skater2null", "skater3null"};

namespace {

constexpr float scenedrop = 14.5f;
constexpr int victorystate = 17;
constexpr int firstroundstate = 5;

uint16_t* backdrop = nullptr;
int backw = 0, backh = 0;

// The podium of the player's place; a place outside 1..3 stands on the first.
int playerpodium() { return youplaced >= 1 && youplaced <= numpodiums ? youplaced - 1 : 0; }

// Scenes count from 0 but their files from 1: scene 0 loads awalts1.lws. The awards folder is
// current only during the load.
tree* loadrival(int scene) {
    char name[32];
    std::snprintf(name, sizeof name, "awalts%d.lws", scene + 1);
    dirstack_push("awards");
    tree* t = loadlws(name);
    dirstack_pop();
    return t;
}

}  // namespace

void awards_pickscenes(int* a, int* b) {
    *a = randint(numawardscenes);
    *b = randint(numawardscenes - 1);
    // b is drawn from one value fewer, leaving out the last scene, and takes that scene when it
    // meets a. With a = 2 and b = 2, b becomes 5; a = 5 can never collide.
    if (*b == *a) *b = numawardscenes - 1;
}

void awards_init() {
    int a = 0, b = 0;
    awards_pickscenes(&a, &b);

    dirstack_push("awards");
    backdrop = loadscreenimage("awards.tga", &backw, &backh, 1);
    dirstack_pop();
    screen_load("awards", "awards.lws", 0);
    screenscene->pos.y -= scenedrop;
    loadbodies();
    setbodytype();
    applylod(sceneroot);

    tree* podium[numpodiums];
    for (int i = 0; i < numpodiums; i++) podium[i] = findtreebody(podiumnulls[i]);
    tree* you = findtree("bodheadingnull");

    int p = playerpodium();
    // The skater must leave her old parent before she is linked under a podium, or she would hang
    // in two places.
    unlinkchild(you);
    linkchildtoparent(you, podium[p]);
    // The rivals take the two podiums after the player's, wrapping round: a player in second place
    // has p = 1, so they stand on 2 and 0.
    linkchildtoparent(loadrival(a), podium[(p + 1) % numpodiums]);
    linkchildtoparent(loadrival(b), podium[(p + 2) % numpodiums]);

    // Set and started last, when all three figures already hang from their podiums.
    seq_setstendframes(sceneroot, stframe, endframe);
    seq_setrepeat(sceneroot, 1);
    seq_start(sceneroot);
}

void awards_run() {
    screen_run();
    updatecamera();
    if (backdrop) blitq_add(0, 0, backdrop, backw, backh, 0);
    screen_render();
}

void awards_exit() {
    memfree(backdrop);
    // Cleared so that awards_run's test doesn't pass on a freed picture.
    backdrop = nullptr;
    screen_exit();
    // No placing means no tournament result to carry on, so the rounds start again from 0.
    if (youplaced == 0) {
        roundnum = 0;
        compete = 0;
    } else {
        roundnum++;
        if (roundnum >= tourneyrounds) {
            roundnum = 0;
            // Tested before youplaced is cleared below; after the last round only first place goes
            // on to the victory state.
            if (youplaced == 1) {
                compete = 0;
                setstate(victorystate);
            }
        }
        compete = 0;
        youplaced = 0;
        // After the first round roundnum goes from 0 to 1 and state 6 opens. After the last it is
        // 0 again, so a victory state set above is not overwritten.
        if (roundnum != 0) setstate(firstroundstate + roundnum);
    }
    screen_freescene();
}

void awards_snapshot(int, tree*) { snapshot_awards(); }
