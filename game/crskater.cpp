/*
 * Runs the screen where the skater's costume, skin, hair and face picture are edited.
 * crskater_init loads the scene, finds the nodes of the movebuts table and builds the face
 * texture; crskater_run then works off two countdowns, one for rebuilding that texture and one for
 * bringing back the snapshot arrows, and turns the skater. Button handlers leave their choice in
 * globals such as picktarget, eyedropcursor and skaterspin, which the frame code and eyedropper
 * use afterwards. crskater_exit saves the costume before it frees the pictures and clears the node
 * pointers.
 */
#include "game/crskater.h"

#include <cmath>
#include <cstring>

#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/input.h"
#include "engine/mathlib.h"
#include "engine/memory.h"
#include "engine/sound.h"
#include "game/configvars.h"
#include "game/costume.h"
#include "game/costumefile.h"
#include "game/face.h"
#include "game/gamemain.h"
#include "game/screen.h"
#include "game/screenstates.h"
#include "scene/imagefile.h"
#include "scene/lod.h"
#include "scene/scenedraw.h"
#include "scene/sequence.h"
#include "scene/tree.h"

// Rows are reached through the movebut_ constants, so their order must match those. The rotate
// arrows appear twice because the snapshot arrows have rows of their own.
movebut movebuts[nummovebuts] = {
    {"movelefttop.lwo", -1, -1},  {"movetop.lwo", 0, -1},      {"moverighttop.lwo", 1, -1},
    {"moveleft.lwo", -1, 0},      {"movecenter.lwo", 0, 0},    {"moveright.lwo", 1, 0},
    {"moveleftbottom.lwo", -1, 1}, {"movebottom.lwo", 0, 1},   {"moverightbottom.lwo", 1, 1},
    {"moverotleft.lwo"},          {"moverotright.lwo"},        {"movemain.lwo"},
    {"movecrop.lwo"},             {"facebrdr.lwo"},            {"mvcrpbrdr.lwo"},
    {"butbody.lwo"},              {"butskin.lwo"},             {"buthair.lwo"},
    {"butvelm.lwo"},              {"eyedrop.lwo"},             {"eyedrop2.lwo"},
    {"moverotleft.lwo"},          {"moverotright.lwo"},
};

int picktarget = pickskin;
int eyedropcursor = eyedropskin;
float skaterspin = 0;
int lastmousex = 0;
int snapcountdown = 0;

namespace {

constexpr float scenedrop = 14.5f;
constexpr float startspin = 2.0f;
constexpr int leotardkey = 38;  // the key queue's code that shows the previous leotard
constexpr int defaultcursor = 9;
constexpr int finecountdown = 25;
constexpr float spindecay = 60.0f;
constexpr int texmax = facetexsize - 1;

uint16_t* backdrop = nullptr;
int backw = 0, backh = 0;
tree* headingnull = nullptr;

// Turns a direction into a starting coordinate: -1 gives 0, 0 gives the middle at 64, and 1 gives
// 127.
int startedge(int dir) { return dir < 0 ? 0 : dir > 0 ? 127 : 64; }

void findeditorobjects() {
    for (int row = 0; row < numeditorobjects; row++) {
        movebut& m = movebuts[row];
        m.node = findtreebody(m.object);
        m.node->visible = 0;
        m.x = startedge(m.xdir);
        m.y = startedge(m.ydir);
    }
}

void showsnaparrows(int visible) {
    for (int row : {movebut_snaprotleft, movebut_snaprotright}) {
        movebuts[row].node = findtreebody(movebuts[row].object);
        movebuts[row].node->visible = visible;
    }
}

void spin() {
    if (headingnull) headingnull->spin.y -= timescale * skaterspin;
    // The cast drops the fraction, so the spin slows until it is below 3 and then stays constant.
    // At a timescale of 1, a spin of 60 loses 1 in a frame, while the starting spin of 2 never
    // slows.
    if (static_cast<int>(std::fabs(skaterspin)) > 2) skaterspin -= timescale * skaterspin / spindecay;
}

}  // namespace

void showeditorobjects(int visible) {
    for (int row = 0; row < numeditorobjects; row++)
        if (movebuts[row].node) movebuts[row].node->visible = visible;
}

void stopskaterspin() {
    skaterspin = 0;
    if (headingnull) headingnull->spin.y = 0;
}

void eyedropper(int mx, int my) {
    tree* crop = movebuts[movebut_movecrop].node;
    if (!crop || !crop->visible || !facetexpicture.pixels) return;
    // An empty crop area would leave lerprange no width to map from.
    if (cropdx1 <= cropdx0 || cropdy1 <= cropdy0) return;
    if (mx < cropdx0 || mx > cropdx1 || my < cropdy0 || my > cropdy1) return;
    cursorsprite = eyedropcursor;
    // Maps the mouse's place in the crop area on screen to a texel of the face texture, so both
    // edges of the area land on the first and last texel.
    int x = static_cast<int>(lerprange(float(cropdx0), float(cropdx1), float(mx), 0, float(texmax)));
    int y = static_cast<int>(lerprange(float(cropdy0), float(cropdy1), float(my), 0, float(texmax)));
    cropx = x;
    cropy = y;
    x = x < 0 ? 0 : x > texmax ? texmax : x;
    y = y < 0 ? 0 : y > texmax ? texmax : y;
    // Rows are facetexsize texels of three bytes, stored blue, green, red.
    const uint8_t* p = facetexpicture.pixels + (size_t(y) * facetexsize + size_t(x)) * 3;
    if (picktarget == pickskin) {
        skinblue = p[0], skingreen = p[1], skinred = p[2];
    } else {
        hairblue = p[0], hairgreen = p[1], hairred = p[2];
    }
    // The picked colour has to be applied to the costume before the textures are pushed, or the
    // old colour would go out.
    applycostume();
    pushglobaltextures();
}

void crskater_init() {
    Sound_Reap();
    drawcursor = 1;
    costumepartsel = -1;
    facetexcountdown = 0;
    eyedropcursor = eyedropskin;
    picktarget = pickskin;
    dirstack_push("crskater");
    backdrop = loadscreenimage("crskater.tga", &backw, &backh, 1);
    screen_load("crskater", "crskater.lws", 0);
    findeditorobjects();
    allocrgb(&facetexpicture, facetexsize, facetexsize);
    // Gives the picture defined contents until makefacetexture fills it.
    std::memset(facetexpicture.pixels, 0, size_t(facetexsize) * facetexsize * 3);
    placemovebuts();
    screenscene->pos.y -= scenedrop;
    loadcostumescripts();
    applycostume();
    showfacepicture();
    makefacetexture(1);
    // The texture has just been built, so no rebuild is left waiting for crskater_run.
    facetexcountdown = 0;
    pushglobaltextures();
    headingnull = findtree("bodheadingNull");
    dirstack_pop();
    loadbodies();
    setbodytype();
    applylod(sceneroot);
    loadcostume(3, nullptr);
    snapcountdown = 0;
    skaterspin = startspin;
    lastmousex = globalmx640;
}

void crskater_run() {
    // Counts down from the 3 that crskater_snapshot sets: one frame makes it 2, the next makes it
    // 1 and shows the arrows again. Values of 5 and up are left as they are.
    if (snapcountdown > 0 && snapcountdown < 5) snapcountdown--;
    if (snapcountdown == 1 && facepicture.pixels) {
        snapcountdown = 0;
        showsnaparrows(1);
    }
    if (globalkey == leotardkey) {
        // Clears the key so that one press changes the leotard once.
        globalkey = 0;
        but_leot(0, nullptr);
    }
    // Reset before screen_run and eyedropper, which may then set another cursor for this frame.
    cursorsprite = defaultcursor;
    // A drag of the skater starts from where the mouse is when it is pressed.
    if (!inputheld[code_mouse0]) lastmousex = globalmx640;
    screen_run();
    updatecamera();
    // The rebuild happens as the countdown passes 25, not at its end; the decrement below keeps it
    // from repeating on the next frame.
    if (facetexcountdown == finecountdown) {
        makefacetexture(1);
        pushglobaltextures();
    }
    if (facetexcountdown) facetexcountdown--;
    spin();
    bool playing = seq_isplaying(screenscene) != 0;
    // restbones takes effect once the intro has finished playing and is cleared when the leaving
    // animation starts, so neither animation is overridden by it.
    if (!playing && screenphase == phase_intro) restbones = restpage2;
    if (playing && screenphase == phase_leaving) {
        restbones = 0;
        stopskaterspin();
    }
    // Changed and held together mean the frame of the press, so holding the button does not pick
    // again.
    if (inputchanged[code_mouse0] && inputheld[code_mouse0]) eyedropper(globalmx640, globalmy480);
    if (backdrop) blitq_add(0, 0, backdrop, backw, backh, 0);
    screen_render();
}

void crskater_exit() {
    savecostume(3, nullptr);
    memfree(backdrop);
    backdrop = nullptr;
    freergb(&facetexpicture);
    facetexpicture = rgbimage{};
    freecostumescripts();
    screen_exit();
    screen_freescene();
    // The scene is gone by now; with null nodes, showeditorobjects and eyedropper skip their work
    // instead of using freed ones.
    for (movebut& m : movebuts) m.node = nullptr;
    headingnull = nullptr;
    restbones = 0;
}

void but_skaterspin(int, tree*) {
    if (screenphase == phase_intro) return;
    // The spin is the mouse travel since the last call: moving from 300 to 312 gives 12, and
    // holding still gives 0.
    skaterspin = float(globalmx640 - lastmousex);
    lastmousex = globalmx640;
}

void but_skin(int, tree*) {
    eyedropcursor = eyedropskin;
    picktarget = pickskin;
}

void but_hair(int, tree*) {
    eyedropcursor = eyedrophair;
    picktarget = pickhair;
}

void but_cropborder(int, tree*) { cursorsprite = eyedropcursor; }

void crskater_snapshot(int, tree*) {
    if (facepicture.pixels) {
        // The arrows are hidden before the snapshot is taken, and crskater_run shows them again
        // shortly after.
        showsnaparrows(0);
        snapcountdown = 3;
    }
    snapshot_costume();
}
