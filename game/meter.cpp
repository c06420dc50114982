/*
 * Runs a competition skate: plays the program's entries as the skater's sequence, sets a needle
 * against each jump's difficulty and marks the result. meter_init builds the scene and finds the
 * nodes that meter_run needs. Each frame, the skater's cue and start difficulties and a click
 * drive the needle's states, and the needle then moves by the velocity those states set. A stop
 * hands its margin to choosealtmove and feeds the tallies and the move log, from which meter_exit
 * judges before it drops the nodes. Fatigue ties the moves together: each start changes it, and it
 * sets the needle's speed.
 */
#include "game/meter.h"

#include <algorithm>
#include <cmath>

#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/input.h"
#include "engine/mathlib.h"
#include "engine/music.h"
#include "engine/sound.h"
#include "game/costume.h"
#include "game/debugvars.h"
#include "game/face.h"
#include "game/gamemain.h"
#include "game/moves.h"
#include "game/particle.h"
#include "game/program.h"
#include "game/rink.h"
#include "game/screen.h"
#include "game/skatecam.h"
#include "game/snapshot.h"
#include "game/states.h"
#include "game/testnull.h"
#include "scene/lod.h"
#include "scene/lws.h"
#include "scene/scenedraw.h"
#include "scene/sequence.h"
#include "scene/tree.h"

// Configuration variables (rows of the game's table).
float skaterscale = 1.3f;
float finish;
int meterscore, crowddiff = 80, fatigue;
float lowscore = 4.0f;
int currentanim;
int page3;
float pitchheight;
float meterpos = needlerest;
int numvarieties, performanceend = 1;

int needlestate = needle_idle;
float needlevel = 0.0f;
int currentdiff = 0;
seqentry* currententry = nullptr;
int laststop = 0;
int hits, nearmisses, falls;
movelogrow movelog[maxmovelog];
int nummovelog = 0;
float judges[numjudges];
meternodes meter;

namespace {

// The needle: speed in units a frame per point of (fatigue + 100).
constexpr float fallspeed = -0.0035f, risespeed = 0.0045f;
constexpr double restoffset = 2.6;          // -needlerest, in double
constexpr double stepsperunit = 13.888889;  // one percent every 0.072
// Stops this close to a whole step (in steps) count as on it.
constexpr double boundaryslack = 1e-3;
constexpr int startfatigue = 65;  // a move this hard leaves fatigue as it is
constexpr int fallscore = -30;    // the ending until a stop chooses another
// A stop this far short of the difficulty is still a near miss: at difficulty 50, 50 and up is a
// hit, 35 to 49 a near miss and 34 or less a fall.
constexpr int nearmissband = 15;

// The sweet spot at difficulty 0 covers the scale; it moves and narrows.
constexpr float sweetoffset = 0.25f, sweetoffsetstep = 0.465f;
constexpr float sweetscale = 2.5f, sweetscalestep = 0.025f;

// Sounds.
constexpr int cheers[7] = {15, 37, 38, 39, 40, 41, 42};
constexpr int crowdwow = 45;
constexpr int applause = 98, applause2 = 99, missed = 148, nearlymissed = 149;
constexpr int missbelow = 20, nearlybelow = 50;
constexpr int wowfatigue = 10, soundfatigue = 3, applausefatigue = 3, facefatigue = 10;

// The judges.
constexpr double startmark = 5.6, topmark = 6.0, bottommark = 4.0;
constexpr double markslack = 1e-9;
constexpr float framespersecond = 30.0f;
constexpr int maxscored = 4;

// The screen.
constexpr int blendframes = 9;
constexpr float camerazoom = 5.0f;
constexpr float meterscale = 0.64f;
constexpr float particlescale = 0.2f;

seqentry* lastseen = nullptr;    // the skater's entry last frame
vec locoscalestep{1, 1, 1, 0};   // the loconull's own, given back at exit

int entryindex(const seqentry* e) {
    if (!e || e < program.entries || e >= program.entries + std::clamp(program.count, 0, maxprogram)) return -1;
    return static_cast<int>(e - program.entries);
}

int entrymove(const seqentry* e) { return e && validmove(e->sequence) ? e->sequence : -1; }

void tirebelowfloor(int less) { fatigue = std::max(fatigue - less, fatiguefloor); }

// Every entry plays once; the last one ends the list.
void markprogramends() {
    int n = std::clamp(program.count, 0, maxprogram);
    for (int i = 0; i < n; i++) program.entries[i].repeat = 1;
    if (n > 0) program.entries[n - 1].repeat = -1;
}

void startprogram() {
    markprogramends();
    seq_setlist(movebasescene, program.entries, program.count);
}

void rinkexit() { setstate(currentrink().nextstate); }

// Acts once the skater's sequence has stopped playing. For a replay the base scene and its first
// child go back to the origin unturned, or the next round would begin where the last one ended;
// only x, y and z are reset, w is carried over.
void programend() {
    if (!meter.skater || meter.skater->seq.playing) return;
    if (performanceend) {
        rinkexit();
        return;
    }
    movebasescene->pos = vec{0, 0, 0, movebasescene->pos.w};
    movebasescene->ang = vec{0, 0, 0, movebasescene->ang.w};
    if (movebasescene->nchildren > 0) {
        tree* c = movebasescene->children[0];
        c->pos = vec{0, 0, 0, c->pos.w};
        c->ang = vec{0, 0, 0, c->ang.w};
    }
    startprogram();
    seq_start(sceneroot);
}

bool pressed(int code) { return inputheld[code] && inputchanged[code]; }

void makeparticles() {
    if (currentrink().fountains) particle_fountains();
    particle_sprayleft();
    particle_sprayright();
}

// The camera node that carries the meter, and the meter under it.
tree* makemetercamera() {
    tree* cam = newtree(1, -1);
    cam->treeflags |= TF_CAMERA;
    cam->zoom = camerazoom;
    curlwscam = addlwscam(cam);
    dirstack_push("powerbar");
    tree* m = loadlws("meter.lws");
    dirstack_pop();
    m->scale.x *= meterscale;
    m->scale.y *= meterscale;
    linkchildtoparent(m, cam);
    linkchildtoparent(cam, sceneroot);
    return cam;
}

void loadparticletemplate() {
    dirstack_push("helperobj");
    tree* t = newtreeobj(0, "particle.lwo");
    dirstack_pop();
    t->visible = 0;
    setscale(t, vec{particlescale, particlescale, particlescale, 0});
    linkchildtoparent(t, sceneroot);
    particles.templ = t;
}

void findnodes() {
    if (currentrink().fountains) {
        particles.fountain[0] = findtree("Fountain Null 1");
        particles.fountain[1] = findtree("Fountain Null 2");
    }
    particles.leftblade = findtree("Left Blade");
    particles.rightblade = findtree("Right Blade");
    meter.pitch = findtree("pitch Null");
    meter.loconull = findtree("loconull");
    meter.needle = findtreebody("needle.lwo");
    meter.sweetspot = findtreebody("sweetspt.lwo");
    placesweetspot(0);
}

}  // namespace

// ---- the needle

int needlepercent(double pos) {
    // Counts the distance from rest in whole steps: -2.24 is 0.36 away, 5 steps, so 95 percent; at
    // 4.6 the 100 steps leave 0. The slack keeps a float that works out at 4.9999999 steps from
    // counting as 4. Clamping first keeps the cast to int in range for a far-off position.
    double steps = std::clamp((pos + restoffset) * stepsperunit, -1000.0, 1000.0);
    double whole = std::trunc(steps + (steps >= 0 ? boundaryslack : -boundaryslack));
    return std::max(100 - static_cast<int>(std::fabs(whole)), 0);
}

// The spot shifts and narrows linearly: difficulty 0 gives offset 0.25 and scale 2.5, 50 gives -23
// and 1.25, and 100 brings the scale down to 0.
void placesweetspot(int difficulty) {
    if (!meter.sweetspot) return;
    meter.sweetspot->vel.x = sweetoffset - static_cast<float>(difficulty) * sweetoffsetstep;
    meter.sweetspot->scalestep.x = sweetscale - static_cast<float>(difficulty) * sweetscalestep;
}

void needle_frame(int cuediff, int startdiff, int click) {
    switch (needlestate) {
        // While idle, currentdiff is rewritten each frame from the cue or the start. Once the
        // needle starts, the moving states leave it alone, so needle_stop compares against the
        // difficulty that started the run.
        case needle_idle:
            currentdiff = cuediff;
            if (cuediff != 0) {
                placesweetspot(cuediff);
                break;
            }
            currentdiff = startdiff;
            if (startdiff != 0) needle_start(startdiff);
            break;
        case needle_falling:
            // The first click, or passing -10, only turns the needle; stopping it takes another.
            // The speed is worked out afresh, so fatigue changed during the fall counts on the way
            // up: at fatigue 0 it falls 0.35 and rises 0.45 a frame.
            if (click || meterpos < needlelow) {
                needlevel = static_cast<float>(fatigue + 100) * risespeed;
                needlestate = needle_rising;
            }
            break;
        case needle_rising:
            // Past 4.6 the needle stops without a click, at 0 percent. The lowest stop by click,
            // just above -6, gives 53 percent.
            if (meterpos > needlehigh || (meterpos > needlefloor && click)) needle_stop();
            break;
        default:
            needlestate = needle_idle;
            break;
    }
}

// Hard moves raise fatigue and easy ones lower it: from 0, difficulty 80 gives 15 and a fall of
// 0.4025 a frame, 50 gives -15 and 0.2975. The fall ending is chosen at once, so it stands if the
// needle is not stopped in time; needle_stop chooses again.
void needle_start(int difficulty) {
    fatigue = std::clamp(fatigue + difficulty - startfatigue, fatiguefloor, fatiguemax);
    currententry = meter.skater ? meter.skater->seq.seqlist : nullptr;
    choosealtmove(entryindex(currententry), fallscore);
    finish = 0.0f;
    meterscore = 0;
    meterpos = needlerest;
    needlevel = static_cast<float>(fatigue + 100) * fallspeed;
    needlestate = needle_falling;
    // A stop of 20 to 49 percent gets its sound only here, as the next needle starts; one below 20
    // had its own in needle_stop.
    if (laststop >= missbelow && laststop < nearlybelow) Sound_Play(nearlymissed);
    laststop = 0;
}

void needle_stop() {
    finish = meterpos;
    int p = needlepercent(meterpos);
    meterscore = p;
    int move = entrymove(currententry);
    if (nummovelog < maxmovelog) {
        movelogrow& row = movelog[nummovelog++];
        row.percent = p;
        row.move = move;
        row.x = movebasescene ? movebasescene->pos.x : 0.0f;
        row.z = movebasescene ? movebasescene->pos.z : 0.0f;
        row.difficulty = currentdiff;
        row.variety = move >= 0 ? movetable[move].variety : 0;
    }
    if (p >= currentdiff && currentdiff >= crowddiff) {
        Sound_Play(randint(2) == 0 ? applause : applause2);
        tirebelowfloor(applausefatigue);
    }
    laststop = p;
    int margin = p - currentdiff;
    choosealtmove(entryindex(currententry), margin);
    if (margin >= 0)
        hits++;
    else if (margin >= -nearmissband)
        nearmisses++;
    else
        falls++;
    // A needle that ran out goes back to rest; after a click it stays where it stopped until the
    // next start.
    if (meterpos > needlehigh) meterpos = needlerest;
    needlestate = needle_idle;
    needlevel = 0.0f;
    if (p < missbelow) Sound_Play(missed);
}

void needle_move() {
    meterpos += needlevel * timescale;
    if (meter.needle) meter.needle->pos.x = meterpos;
}

int meter_click() { return pressed(code_mouse0) || pressed(key_space) ? 1 : 0; }

// ---- the judges

int idlevarieties() {
    // A variety counts once however many moves share it: with numvarieties 5 and moves of
    // varieties 1, 1 and 3, two are used and 3 are idle.
    int n = std::clamp(numvarieties, 0, maxvarieties);
    bool used[maxvarieties + 1] = {};
    int count = 0;
    for (int i = 0; i < std::clamp(program.count, 0, maxprogram); i++) {
        int move = program.entries[i].sequence;
        if (!validmove(move)) continue;
        int v = movetable[move].variety;
        if (v < 1 || v > n || used[v]) continue;
        used[v] = true;
        count++;
    }
    return n - count;
}

float skatedseconds() {
    if (!meter.skater || !meter.skater->seq.seqlist) return 0.0f;
    const treeseq& s = meter.skater->seq;
    return static_cast<float>(s.seqlist->startframe + s.curframe) * (1.0f / framespersecond);
}

void scorejudges(float seconds, int nearmissed, int fell, int idle, int scored, float out[numjudges]) {
    const double l = seconds;
    for (int i = 0; i < numjudges; i++) {
        // Short skates lose marks in steps and by the second: 20 seconds costs 0.5 and then 0.7,
        // which leaves 4.4 before the counts.
        double j = startmark;
        if (l < 30) j -= 0.5;
        if (l < 15) j -= 0.5;
        if (l < 90) j -= (90 - l) * 0.01;
        // One draw per judge sets the cost of both mistakes: a randfloat of 0.5 makes a near miss
        // 0.12 and a fall 0.25.
        double r = randfloat() * 0.1;
        j = j - (r + 0.07) * nearmissed - (r + 0.2) * fell - 0.15 * idle + 0.1 * scored;
        if (j < topmark - markslack) j += randfloat() * 0.1 - 0.05;
        j = std::clamp(j, bottommark, topmark);
        // Marks are cut, not rounded, to tenths: 5.27 becomes 5.2. The slack keeps a 5.3 held as
        // 5.2999999999 from dropping to 5.2.
        out[i] = static_cast<float>(std::trunc(j * 10 + markslack * 10) / 10);
    }
}

// Falls count towards the bonus too, which is capped at four stops, or 0.4. The tallies are
// cleared here and not in meter_init, so this has to run at the end of a skate or the next one
// inherits them.
void meter_judge() {
    if (nummovelog == 0) {
        for (float& j : judges) j = lowscore;
    } else {
        int scored = std::min(hits + nearmisses + falls, maxscored);
        scorejudges(skatedseconds(), nearmisses, falls, idlevarieties(), scored, judges);
    }
    hits = nearmisses = falls = 0;
}

// ---- the screen

void meter_entrychange() {
    if (!meter.skater) return;
    seqentry* head = meter.skater->seq.seqlist;
    currentanim = head && meter.first ? static_cast<int>(head - meter.first) : 0;
    if (head == lastseen) return;
    lastseen = head;
    int move = entrymove(head);
    if (move < 0) return;
    int sound = movetable[move].skatesound;
    if (sound == -1) return;
    Sound_Play(sound);
    // The floor here is 0, not fatiguefloor: a fatigue of -15 comes up to 0, and a wow then makes
    // it 10.
    fatigue = std::max(fatigue - soundfatigue, 0);
    if (sound == crowdwow) {
        Sound_Play(cheers[randint(7)]);
        fatigue += wowfatigue;
    }
}

void meter_init() {
    drawcursor = 1;
    skatecam_reset(1);
    nummovelog = 0;
    needlestate = needle_idle;
    needlevel = 0.0f;
    meterpos = needlerest;
    currententry = nullptr;
    laststop = 0;
    lastseen = nullptr;

    Sound_Reap();
    rink_loadscene();
    loadparticletemplate();
    attachmovescene();
    meter.camera = makemetercamera();
    findnodes();

    startprogram();
    seq_setblend(sceneroot, blendframes);
    seq_layoutlist(movebasescene);
    // The skater belongs to the move base scene, so she is sought after attachmovescene; her first
    // entry is read after startprogram has set the list, and meter_entrychange counts from it.
    meter.skater = findtreebody("skaterroo.lwo");
    meter.first = meter.skater->seq.seqlist;
    seq_start(sceneroot);
    if (program.count <= 0) seq_stop(movebasescene);  // nothing to skate: the skate is over

    camdetached = 0;
    camnode = meter.camera;
    camzoom = camerazoom;
    skatecam_setnodes(meter.camera, meter.loconull);

    testnull_create();
    loadbodies();
    setbodytype();
    // Saved before scaling, for meter_exit: a node kept between skates would otherwise grow each
    // time, to 1.3 and then 1.69.
    locoscalestep = meter.loconull->scalestep;
    meter.loconull->scalestep.x *= skaterscale;
    meter.loconull->scalestep.y *= skaterscale;
    meter.loconull->scalestep.z *= skaterscale;
    applylod(sceneroot);

    changesound(tune);
    fatigue = facepicture.pixels ? facefatigue : 0;
}

void meter_run() {
    screen_run();
    if (globalkey == key_c) snapshot_skate();
    programend();
    debuganim();
    meter_entrychange();
    if (pressed(key_escape)) {
        inputheld[key_escape] = 0;
        rinkexit();
    }
    // The state is settled before the needle moves, so a start or turn takes effect in the same
    // frame and a clicked stop holds the position just scored.
    needle_frame(movecuediff(meter.skater), movestartdiff(meter.skater), meter_click());
    needle_move();
    updateskatecam();
    updatecamera();
    pitchheight = meter.pitch ? meter.pitch->pos.y : 0.0f;
    makeparticles();
    screen_render();
    inputheld[code_mouse0] = 0;
    inputheld[key_space] = 0;
    testnull_update();
}

void meter_exit() {
    // Judging comes first because the length of the skate is read through meter.skater, which is
    // dropped below.
    meter_judge();
    paused = 0;
    freedimcopy();
    if (meter.loconull) meter.loconull->scalestep = locoscalestep;
    // Unlinked before screen_freescene, so that the move base scene, which the next skate attaches
    // again, is no longer under the root when the scene is freed.
    detachmovescene();
    skatecam_setnodes(nullptr, nullptr);
    particles = particlenodes{};
    meter = meternodes{};
    currententry = nullptr;
    lastseen = nullptr;
    testnull = nullptr;
    screen_exit();
    screen_freescene();
}

void meter_pause(int, tree*) {
    paused = !paused;
    if (!paused) freedimcopy();
}

void meter_return(int, tree*) { rinkexit(); }
