/*
 * Drives a screen through intro, interactive phase and outro, and turns mouse presses on scene
 * objects into handler calls. screen_load starts the intro; when the sequence stops, screen_run
 * binds the buttons, and from then on but_motion, installed as their motion callback, tracks
 * hover, press and drag. A press runs its handler after a delay and may call screen_leave, whose
 * outro ends in setstate from screen_run. butmode, butpressed and screenphase carry this state
 * between frames, and sceneroot must live from screen_load to screen_freescene.
 */
#include "game/screen.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/drawbody.h"
#include "engine/input.h"
#include "engine/mathlib.h"
#include "engine/sound.h"
#include "engine/window.h"
#include "game/buttons.h"
#include "game/configvars.h"
#include "game/debugvars.h"
#include "game/gamemain.h"
#include "game/states.h"
#include "scene/body.h"
#include "scene/envelope.h"
#include "scene/lights.h"
#include "scene/lws.h"
#include "scene/scenedraw.h"
#include "scene/sequence.h"
#include "scene/tree.h"
#include "scene/texmovie.h"

// Configuration variables (rows of the game's table).
int hoverstart = 15, hoverfinish = 120;
int stframe, endframe, curframe;

tree* screenscene = nullptr;
int screenphase = phase_intro;
int screentarget = -1;
int screenskip = 0;
int scenelastframe = 0;

int butmode = but_inactive;
int butpressed = 0;
int butsticky = -1;
tree* butdragged = nullptr;
int butmouse = 0;
uint32_t butpressend = 0;
int butpopcount = 0;

namespace {

constexpr int rootcapacity = 3000;
constexpr int editorstate = 3;  // the program editor loads its scene without lights
constexpr int popframes = 10;
constexpr float popstep = 0.01f;
constexpr float degrees = 57.29578f;
constexpr int goodbyesounds[5] = {3, 95, 96, 97, 3};
constexpr int activitiessound = 4;

// The scale factor a popping button had when it was pressed.
vec popscalestep{1, 1, 1, 0};

int introend() {
    if (curstate >= 0 && curstate < numintroends) return introendframe[curstate];
    return 0;
}

bool leftpressed() { return inputchanged[code_mouse0] && inputheld[code_mouse0]; }
bool rightpressed() { return inputchanged[code_mouse1] && inputheld[code_mouse1]; }

// The scene file's trees, lights and camera; lights are skipped on the
// program editor's screen.
tree* loadscene(const char* file, int lights) {
    lwslights = lights;
    return loadlws(file);
}

// The free camera starts at the origin on every screen; the scene camera
// registered last, when there is one, is the camera with its zoom.
void attachcamera() {
    camtx = camty = camtz = 0;
    cmangp = cmangy = cmangr = 0;
    if (nlwscams <= 0) {
        camdetached = 1;  // no scene camera: the free camera alone
        return;
    }
    camnode = lwscams[nlwscams - 1];
    camdetached = 0;
    camzoom = camnode->zoom;
}

void lowercase(char* s) {
    for (; *s; s++) *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

bool hit(const tree* t) { return t->visible && treehit(globalmx, globalmy, t) != 0; }

void startpress(tree* t, int row) {
    const buttondef& b = buttondefs[row];
    butpressed = row;
    if (b.sticky) butsticky = row;
    if (b.sound != -1) Sound_Play(b.sound);
    butpressend = gettime() + static_cast<uint32_t>(b.presstime);
    // Saved before pop changes it, so that endpress can put it back.
    popscalestep = t->scalestep;
    butpopcount = 0;
}

// Swells the button for nine frames, holds it one and shrinks it back.
void pop(tree* t) {
    float d = -popstep;
    // From a scalestep of 1.00, counts 1 to 9 raise it to 1.09 and count 10 holds it. After that
    // it falls by 0.01 a frame with no lower stop of its own; endpress ends it.
    if (butpopcount < popframes) {
        butpopcount++;
        d = butpopcount < popframes ? popstep : 0.0f;
    }
    t->scalestep.x += d;
    t->scalestep.y += d;
    t->scalestep.z += d;
}

// The signed difference survives the tick counter wrapping round: with an end time of 5 and a
// clock of 0xFFFFFFF0 it is -21, so the press is still running.
bool pressdone() { return static_cast<int32_t>(gettime() - butpressend) > 0; }

void endpress(tree* t, int row) {
    const buttondef& b = buttondefs[row];
    butpopcount = 0;
    // Back to its own size, however many frames the press lasted.
    if (b.effect == BUT_POP) t->scalestep = popscalestep;
    if (b.handler) b.handler(butmouse, t);
    if (b.flags & BUT_LEAVE) {
        // screen_leave reads butpressed to look up BUT_NOOUTRO, so the row is cleared after the
        // call. The inactive mode then keeps new presses out during the outro.
        screen_leave(b.target);
        butmode = but_inactive;
        butpressed = -1;
    } else {
        butmode = but_active;
    }
}

void freelights() {
    env_freekeys(&ambenv);
    ambtree = nullptr;
    // Goes through the whole table rather than the first ndirlights entries, so no slot keeps an
    // owner from the old scene.
    for (dirlight& l : dirlights) {
        env_freekeys(&l.ienv);
        l.owner = nullptr;
    }
}

}  // namespace

// curstate must already be the new state, since it selects the intro's length and whether lights
// are loaded.
void screen_load(const char* folder, const char* scene, int skipintro) {
    randseed(gettime());
    sceneroot = newtree(rootcapacity, -1);
    dirstack_chdir(folder);
    screenscene = loadscene(scene, curstate != editorstate);
    linkchildtoparent(screenscene, sceneroot);
    seq_setrepeat(screenscene, 1);

    int first = 0, last = 0;
    seq_getstendframes(screenscene, &first, &last);
    // Kept before the range is narrowed to the intro, because screen_leave needs it as the end of
    // the outro.
    scenelastframe = last;
    stframe = first;
    endframe = introend();
    seq_setstendframes(screenscene, stframe, endframe);

    screenphase = phase_intro;
    Sound_Reap();
    // Start and end on the same frame leave nothing to play, so the interactive phase can begin at
    // once.
    if (skipintro) seq_setstendframes(screenscene, endframe, endframe);
    seq_start(sceneroot);
    attachcamera();
}

void screen_run() {
    curframe = seq_getcurframe(screenscene);
    debuganim();
    if (!seq_isplaying(screenscene)) {
        if (screenphase == phase_intro) {
            screenskip = 0;
            // Buttons are bound when the intro has stopped, so objects do not react while it
            // plays.
            but_bindall();
            mouseidle = 0;
            screenphase = phase_interactive;
        }
        if (screenphase == phase_leaving) {
            // Lets the sounds finish before the state changes.
            Sound_WaitDone();
            setstate(screentarget);
        }
        // The hover list and tool-tip are rebuilt on each frame that the timeline stands still,
        // starting from empty.
        resetobjconfigvars();
        hovertext.clear();
        screen_collecthover(sceneroot);
    } else if (leftpressed() || screenskip) {
        seq_setframe(screenscene, endframe);
        // The flag stays set, so the jump is repeated each frame until the sequence reports that
        // it has stopped.
        screenskip = 1;
    }
    updateanim();
}

void screen_leave(int target) {
    screentarget = target;
    screenphase = phase_leaving;
    // With no sequence started, the timeline is still stopped and the next screen_run goes
    // straight to setstate.
    if (butpressed >= 0 && butpressed < numbuttons && (buttondefs[butpressed].flags & BUT_NOOUTRO)) return;
    stframe = introend() + 1;
    endframe = scenelastframe;
    seq_setstendframes(sceneroot, stframe, endframe);
    seq_start(sceneroot);
}

void screen_render() {
    reapkilled();
    if (!camdetached && camnode && camnode->target) {
        float bank = camnode->ang.z;
        // Heading and pitch are zeroed before treeeyepos, so the target's position is not measured
        // through the previous frame's aim; the bank is carried over.
        camnode->ang.x = 0;
        camnode->ang.y = 0;
        vec p{};
        treeeyepos(&p, camnode->target);
        // A target at (1, 0, 1) gives heading 45; one at (0, 10, 10) gives pitch -45, as looking
        // up is negative here.
        camnode->ang.y = std::atan2(p.x, p.z) * degrees;
        camnode->ang.x = -std::atan2(p.y, std::sqrt(p.x * p.x + p.z * p.z)) * degrees;
        camnode->ang.z = bank;
    }
    setworld();
    updatelights();
    prelight();
    beginframe();
    drawscene();
}

void screen_exit() {
    Sound_Reap();
    // The entries point at visible flags inside the trees, so they go before screen_freescene
    // kills those trees.
    resetobjconfigvars();
}

void screen_freescene() {
    drawcursor = 1;
    if (sceneroot) killtree(sceneroot);
    sceneroot = nullptr;
    screenscene = nullptr;
    butdragged = nullptr;
    freebodies();
    curlwscam = 0;
    freelights();
    nlwscams = 0;
    ndirlights = 0;
    camnode = nullptr;
    movie_clearname();
}

void but_bindall() {
    butmode = but_active;
    but_bind(sceneroot);
}

void but_bind(tree* t) {
    if (!t) return;
    for (int row = 0; row < numbuttons; row++) {
        const buttondef& b = buttondefs[row];
        if (b.state != -1 && b.state != curstate) continue;
        if (t->bodyid < 0 || t->bodyid >= nbodies) continue;
        char* name = bodies[t->bodyid].name;
        // Lowers the body's stored name in place, so the table's object names have to be lower
        // case to match.
        lowercase(name);
        if (std::strcmp(name, b.object) != 0) continue;
        // The search goes on after a match: if two rows name the same object, the later row wins.
        t->buttonrow = row;
        t->motion = but_motion;
    }
    for (int i = 0; i < t->nchildren; i++) but_bind(t->children[i]);
    butsticky = -1;
}

void but_motion(tree* t) {
    // Runs first because this callback replaces the tree's own motion, which would otherwise stop.
    tree_evalmotion(t);
    int row = t->buttonrow;
    if (row < 0 || row >= numbuttons) return;
    const buttondef& b = buttondefs[row];

    if (!inputheld[code_mouse0]) {
        butdragged = nullptr;
    } else if (butdragged == t) {
        mouseidle = 1000;
        hovertext.clear();
        // While the button stays down, the dragged tree's handler is called on each frame, even
        // when the mouse has left the object.
        if (b.handler) b.handler(1, t);
        return;
    } else if (butdragged) {
        return;
    }

    if (drawcursor && butmode == but_active && b.hover && hit(t)) b.hover(0, t);

    if (butmode == but_active && b.drag) {
        // Tests held rather than newly pressed, so moving onto the object with the button down
        // also starts a drag. butmode stays active, so endpress plays no part in drags.
        if (inputheld[code_mouse0] && hit(t)) {
            startpress(t, row);
            butdragged = t;
            if (b.handler) b.handler(1, t);
        }
    } else if (butmode == but_active) {
        int mouse = (leftpressed() ? 1 : 0) + (rightpressed() ? 2 : 0);
        // Both buttons pressed in the same frame count as the left one.
        if (mouse == 3) mouse = 1;
        if (mouse && hit(t)) {
            startpress(t, row);
            butmouse = mouse;
            // Far above the default hoverfinish of 120, which keeps the tool-tip away after a
            // click.
            mouseidle = 1000;
            hovertext.clear();
            butmode = but_pressedmode;
        }
    }

    if (butmode == but_pressedmode && row == butpressed) {
        if (b.effect == BUT_POP) pop(t);
        if (pressdone()) endpress(t, row);
    }

    if (row == butsticky) {
        // Applied on each call, so the size holds at one half only if tree_evalmotion has set the
        // scale afresh above.
        t->scale.x *= 0.5f;
        t->scale.y *= 0.5f;
        t->scale.z *= 0.5f;
    }
}

void screen_collecthover(tree* t) {
    if (!t) return;
    // A full variable list also stops the tool-tip for further trees. Parents come before
    // children, so the last button hit in that order supplies the label.
    if (numconfigvars - fixedconfigvars < maxobjconfigvars && treehit(globalmx, globalmy, t)) {
        addobjconfigvar(t->name, &t->visible);
        if (mouseidle > hoverstart && mouseidle <= hoverfinish && t->visible && t->buttonrow >= 0 &&
            t->buttonrow < numbuttons && screenphase != phase_leaving)
            hovertext = buttondefs[t->buttonrow].label;
    }
    for (int i = 0; i < t->nchildren; i++) screen_collecthover(t->children[i]);
}

void but_exitgame(int, tree*) {
    if (curstate == 0) {
        drawcursor = 0;
        // Sound 3 is in the table twice, which gives it two of the five places.
        Sound_Play(goodbyesounds[randint(5)]);
        Sound_WaitDone();
        layer0pending = 0;
        setstate(-1);
    } else {
        Sound_Play(activitiessound);
        // Goes to the activities directly, without screen_leave and so without an outro.
        setstate(1);
    }
}
