/*
 * Runs the marks screen, from loading its scene to fading the crowd and letting everything go.
 * Setup raises low marks to a floor, sums them and schedules the first reveal. The frame step
 * watches the clock, draws each due card before rendering and then speaks it. Drawing and speech
 * are joined by the score text in kisscry, which holds the last number drawn, so the two must stay
 * in that order. Teardown relies on what setup loaded and may also end the competition.
 */
#include "game/kissncry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/bodyrec.h"
#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/memory.h"
#include "engine/music.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "engine/window.h"
#include "game/costume.h"
#include "game/face.h"
#include "game/gamemain.h"
#include "game/meter.h"
#include "game/menus.h"
#include "game/screen.h"
#include "game/screenstates.h"
#include "game/snapshot.h"
#include "game/standings.h"
#include "game/states.h"
#include "platform/clock.h"
#include "scene/imagefile.h"
#include "scene/lod.h"
#include "scene/lws.h"
#include "scene/pixconv.h"
#include "scene/scenedraw.h"
#include "scene/sequence.h"
#include "scene/tree.h"

// Configuration variables (rows of the game's table).
int youplaced;
float scoreavg;

kissncrystate kisscry;

// Indexed by the mark in tenths less 40, so 5.6 is index 16, sound 62. The last entry, 6.0, also
// triggers the extra cheer.
const int scoresounds[numscoresounds] = {46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56,
                                         57, 58, 59, 60, 61, 62, 63, 64, 65, 66};

// Setup copies judges[i] into card i, so a difference in count would read past one of the arrays
// or drop a mark.
static_assert(numjudgecards == numjudges, "one card for each judge");

namespace {

constexpr float scenedrop = 14.5f;
constexpr float lowestmark = 4.0f;
constexpr int menutune = 10;
constexpr int activitiesstate = 1;

// The digits' glyphs: digit value 0..9, then the point.
constexpr int pointglyph = 10;
constexpr int digity = 2, judgex = 1, totalx = 10;
constexpr int judgechars = 3, totalchars = 4;
constexpr int namey = 10;

// Loaded on entry and freed on exit; the frame step queues it only while it is not null.
uint16_t* backdrop = nullptr;
int backw = 0, backh = 0;
tspsprite* digits = nullptr;
int numdigits = 0;
tspsprite* digitalpha = nullptr;
int numdigitalpha = 0;

int readglyphs(tspsprite** set, const char* file) {
    dirstack_push("helperobj");
    int n = readtsp(set, file);
    dirstack_pop();
    return n;
}

// The pointer and count are reset together, so a later draw finds no glyphs instead of freed ones.
void freeglyphs(tspsprite** set, int* count) {
    if (*set) freetsp(*set, *count);
    *set = nullptr;
    *count = 0;
}

// Strips the material's other flags, leaving just the pixel format for the 16-bit conversion.
uint32_t formatbits(const mat* m) { return m->mhflags & (texfmt4444 | texfmt1555 | texfmt565); }

// Anything but a digit or the point gives -1, which the drawing loop skips.
int digitglyph(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return c == '.' ? pointglyph : -1;
}

// A number in violet digits on a white card: the first chars characters of
// its "%1.5f" text from x, the text kept as the last one drawn.
void drawnumber(const char* object, const char* surface, float value, int chars, int x) {
    // The card is composed in 24 bits so that the glyphs blend smoothly, then converted once to
    // the texture's own format.
    texture16 t = surfacetexture(object, surface);
    if (!t.pixels) return;
    std::memset(t.pixels, 0, size_t(t.w) * size_t(t.h) * sizeof(uint16_t));
    picture24* card = newpicture(t.w, t.h);
    std::memset(card, 0xFF, size_t(t.w) * size_t(t.h) * 3);

    std::snprintf(kisscry.scoretext, sizeof kisscry.scoretext, "%1.5f", static_cast<double>(value));
    // Cuts the text and does not round it to the shown length: 5.68 prints as "5.68000" and three
    // characters leave "5.6".
    kisscry.scoretext[std::min<size_t>(size_t(chars), std::strlen(kisscry.scoretext))] = '\0';
    for (const char* c = kisscry.scoretext; *c; c++) {
        int g = digitglyph(*c);
        // A character without a glyph takes no room, since x moves on only below.
        if (g < 0 || g >= numdigits) continue;
        const tspsprite& colour = digits[g];
        // A glyph whose alpha does not match it in size is left out.
        if (g < numdigitalpha && digitalpha[g].width == colour.width && digitalpha[g].height == colour.height)
            blend24(static_cast<const uint8_t*>(digitalpha[g].pixels), static_cast<const uint8_t*>(colour.pixels),
                    card, x, digity, colour.width, colour.height, t.w, t.h);
        // The pen moves on even when the glyph was left out for its alpha, so the later digits
        // keep their places.
        x += colour.width;
    }
    convert24to16(card, t.pixels, formatbits(t.m), t.w, t.h);
    memfree(card);
    updatetex(t.m);
}

// The player's name on her name plate, in capitals.
void drawname() {
    glyphs_load("twelve24.tsp");
    texture16 t = surfacetexture("kncname.lwo", "kncname");
    if (!t.pixels) return;
    tsp_to16(glyphset, numglyphset, formatbits(t.m));
    std::string name = playername;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    glyphs_drawtext(t, name.c_str(), 0, namey, 0);
    updatetex(t.m);
}

void show(const char* object, bool on) { findtreebody(object)->visible = on ? 1 : 0; }

// With her own face the player sits beside the star: the scene's skater
// gives way to the two scenes of the pair.
void seatwiththestar() {
    // Gone at once, so that the body type finds the skater of the pair.
    killtree(findtree("bodheadingnull"));
    reapkilled();
    dirstack_push("kissncry");
    tree* you = loadlws("altskatr.lws");
    tree* star = loadlws("altvelm.lws");
    dirstack_pop();
    linkchildtoparent(you, findtree("withvelmnull"));
    linkchildtoparent(star, findtree("velmwithyounull"));
    // Only the star's scene gets a frame range, repeats and is started here; the player's is just
    // linked in.
    seq_setstendframes(star, stframe, endframe);
    seq_setrepeat(star, 1);
    seq_start(star);
}

// The signed difference keeps working when the tick count wraps: a reveal set for 0xFFFFFFF0 and a
// clock at 0x10 give 32, which is due.
bool revealdue() { return !kisscry.done && static_cast<int32_t>(gettime() - kisscry.nextreveal) > 0; }

}  // namespace

// Works on the first three characters: "5.6" gives 56 - 40 = 16, while "3.9" gives -1 and "6.1"
// gives 21, both outside the table. The tests run left to right, so a shorter string fails before
// anything past its end is read.
int kissncry_scoresound(const char* text) {
    if (!text || !std::isdigit(static_cast<unsigned char>(text[0])) || text[1] != '.' ||
        !std::isdigit(static_cast<unsigned char>(text[2])))
        return -1;
    int k = 10 * (text[0] - '0') + (text[2] - '0') - 40;
    return k >= 0 && k < numscoresounds ? scoresounds[k] : -1;
}

// Judges count from 1 but the marks are stored from 0; a number outside 1..8 draws nothing.
void kissncry_drawjudge(int n) {
    if (n < 1 || n > numjudgecards) return;
    char object[32], surface[32];
    std::snprintf(surface, sizeof surface, "judge%1d", n);
    std::snprintf(object, sizeof object, "judge%1d.lwo", n);
    drawnumber(object, surface, kisscry.shown[n - 1], judgechars, judgex);
}

// Four characters fit a total such as "45.6"; with eight marks of at least 4.0 it starts at 32.0.
void kissncry_drawoverall() { drawnumber("ovrallscr.lwo", "ovrallscr", kisscry.total, totalchars, totalx); }

void kissncry_init() {
    Sound_Reap();
    if (domusic) Music_Stop();

    dirstack_push("kissncry");
    backdrop = loadscreenimage("kissncry.tga", &backw, &backh, 1);
    dirstack_pop();
    numdigits = readglyphs(&digits, "num24.tsp");
    numdigitalpha = readglyphs(&digitalpha, "num24a.tsp");

    screen_load("kissncry", "kissncry.lws", 0);
    screenscene->pos.y -= scenedrop;
    drawname();

    // Clears the previous visit's total and done flag before the marks are added up.
    kisscry = kissncrystate{};
    for (int i = 0; i < numjudgecards; i++) {
        // The total adds the raised marks, so a 3.2 counts as 4.0 and the board agrees with the
        // cards.
        kisscry.shown[i] = judges[i] <= lowestmark ? lowestmark : judges[i];
        kisscry.total += kisscry.shown[i];
    }
    // An eighth of the total, the mean of the eight shown marks.
    scoreavg = kisscry.total * 0.125f;
    kisscry.nextreveal = gettime() + firstreveal;
    kisscry.nextjudge = 1;

    kisscry.crowdchannel = Sound_GetChannel(crowdloopsound);
    if (kisscry.crowdchannel >= 0) Sound_PlayChannel(kisscry.crowdchannel, 0, 0, 0, 1);
    Sound_Play(crowdcheersound);

    applylod(sceneroot);
    // Needs the finished total, so it comes after the loop over the marks.
    youplaced = standings_place(roundnum, kisscry.total);

    // Exactly one of the three buttons shows: awards for a placed competitor, otherwise the
    // editor's when page3 is 1, otherwise the plain one.
    bool awards = youplaced != 0 && compete == 1, editor = !awards && page3 == 1;
    show("butbka2.lwo", awards);
    show("butbka3.lwo", editor);
    show("butbka.lwo", !awards && !editor);

    if (facepicture.pixels) seatwiththestar();
    loadbodies();
    setbodytype();
}

// The card is drawn before the render and spoken after it, so picture and voice fall in the same
// frame.
void kissncry_run() {
    screen_run();
    updatecamera();
    if (backdrop) blitq_add(0, 0, backdrop, backw, backh, 0);
    // One look at the clock a frame, so that a reveal drawn is the one spoken.
    bool due = revealdue();
    if (due) kissncry_drawjudge(kisscry.nextjudge);
    screen_render();
    if (due) {
        // Counted from now and not from the missed time, so a slow frame cannot make the next
        // reveals bunch up.
        kisscry.nextreveal = gettime() + revealgap;
        // The text is still the judge's mark here; drawing the total further down replaces it.
        int said = kissncry_scoresound(kisscry.scoretext);
        if (said >= 0) Sound_Play(said);
        if (said == scoresounds[numscoresounds - 1]) Sound_Play(sixpointoh);
        // After the eighth mark nextjudge becomes 9, the total is drawn and done stops further
        // reveals.
        if (++kisscry.nextjudge > numjudgecards) {
            kissncry_drawoverall();
            kisscry.done = 1;
        }
    }
}

// Lowers the volume from 0 to -3750, about 1.5 seconds in all. The wait is the same when there is
// no channel or sound is off.
void kissncry_fadecrowd() {
    int volume = 0;
    uint32_t next = gettime() + crowdfadeinterval;
    while (volume > crowdfadeend) {
        if (!pumpmessages()) break;
        uint32_t now = gettime();
        if (static_cast<int32_t>(now - next) < 0) {
            // Sleeps at most 10 ms at a time so that messages are still handled promptly between
            // steps.
            plat::sleep_micros(uint64_t(std::min<uint32_t>(next - now, 10)) * 1000);
            continue;
        }
        // Steps from the schedule, not from the clock, so late steps catch up and the fade keeps
        // its length.
        next += crowdfadeinterval;
        volume -= crowdfadestep;
        if (dosound && kisscry.crowdchannel >= 0) Sound_SetVolume(kisscry.crowdchannel, volume);
    }
    if (dosound && kisscry.crowdchannel >= 0) Sound_StopChannel(kisscry.crowdchannel);
    kisscry.crowdchannel = -1;
}

void kissncry_exit() {
    kissncry_fadecrowd();
    screen_exit();
    memfree(backdrop);
    backdrop = nullptr;
    freeglyphs(&digits, &numdigits);
    freeglyphs(&digitalpha, &numdigitalpha);
    glyphs_free();
    // page3 must be tested before it is cleared on the next line.
    if (page3 == 0) changesound(menutune);
    page3 = 0;
    screen_freescene();
    // Leaving a competition unplaced ends it: the round goes back to 0 and the activities screen
    // follows.
    if (youplaced == 0 && compete == 1) {
        roundnum = 0;
        compete = 0;
        setstate(activitiesstate);
    }
}

void kissncry_snapshot(int, tree*) { snapshot_kissncry(); }
