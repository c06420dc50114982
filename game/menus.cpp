/*
 * Drives the home, activities and options screens, and keeps the player's settings in a small text
 * file. The three share one backdrop and one movie clock: setup resets the clock and loads the
 * picture, and each frame runs the scene, steps the movie, queues the backdrop and renders.
 * Options adds a name typed straight into a texture, redrawn from playername whenever it or the
 * caret changes. Its node and texture pointers hold only between its init and exit, and leaving it
 * writes the settings out.
 */
#include "game/menus.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/input.h"
#include "engine/memory.h"
#include "engine/music.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "engine/window.h"
#include "game/buttons.h"
#include "game/configvars.h"
#include "game/costume.h"
#include "game/gamemain.h"
#include "game/screen.h"
#include "game/states.h"
#include "platform/paths.h"
#include "scene/body.h"
#include "scene/imagefile.h"
#include "scene/lod.h"
#include "scene/scenedraw.h"
#include "scene/sequence.h"
#include "scene/texmovie.h"
#include "scene/tree.h"

// Configuration variables (rows of the game's table).
int fpsmovie = 15;
int roundnum;
int compete, rinknum;

// Restarted by each screen's setup; the accumulator carries the part of a movie frame not yet
// shown.
menumovieclock menumovie;
std::string playername;
int printformat = 0;
int nameentry = 0;
int caretblink = 0;
// The x position just after the name, left margin included; the caret is drawn there.
int namewidth = 0;
// The x position from which no further character is typed or drawn, set from the texture's width.
int textlimit = 0;

namespace {

constexpr float scenedrop = 14.5f;
constexpr int roundmovierate = 24;
constexpr int rinkstadium = 0;
constexpr int rinkcompetition = 4;

// Where the name goes on its texture.
constexpr int namex = 28, namey = 25;
// Covers x 28 to 243 and y 24 to 37, so one fill wipes both the old name and the old caret.
constexpr int fillx = 28, filly = 24, fillw = 216, fillh = 14;
constexpr int fillred = 29, fillgreen = 12, fillblue = 77;
constexpr int glyphcut = 4;  // bottom rows of a glyph left undrawn
constexpr int limitmargin = 33;

// The screen's backdrop picture.
struct backdrop {
    uint16_t* pixels = nullptr;
    int w = 0, h = 0;
};
backdrop screenback;

// The folder's name is also the picture's: "home" loads home.tga from the home folder.
void loadbackdrop(const char* folder) {
    std::string name = std::string(folder) + ".tga";
    dirstack_push(folder);
    screenback.pixels = loadscreenimage(name.c_str(), &screenback.w, &screenback.h, 1);
    dirstack_pop();
}

void freebackdrop() {
    memfree(screenback.pixels);
    // Back to a null picture, which queuebackdrop skips.
    screenback = backdrop{};
}

void queuebackdrop() {
    if (screenback.pixels) blitq_add(0, 0, screenback.pixels, screenback.w, screenback.h, 0);
}

// The menu movie starts in the frame in which the intro's playback ends:
// the scene has stopped while the phase is still the intro's.
void startmovieafterintro() {
    if (!menumovie.running && screenphase == phase_intro && screenscene && !seq_isplaying(screenscene))
        menumovie.running = 1;
}

// Home and activities lower their scene; options keeps it where it is.
void menuinit(const char* folder, bool lower) {
    drawcursor = 1;
    std::string scene = std::string(folder) + ".lws";
    screen_load(folder, scene.c_str(), 0);
    // Every visit begins with the movie stopped and no time carried over.
    menumovie = menumovieclock{};
    if (lower) screenscene->pos.y -= scenedrop;
}

void menurun() {
    screen_run();
    startmovieafterintro();
    updatecamera();
    menumovie_step(fpsmovie);
    queuebackdrop();
    screen_render();
}

void menuexit() {
    freebackdrop();
    screen_exit();
    screen_freescene();
    movie_close();
}

void showskater() {
    loadbodies();
    setbodytype();
    applylod(sceneroot);
}

// The target comes from the button's table row; a null node or a row outside the table gives the
// fallback state.
int rowtarget(const tree* t, int fallback) {
    if (t && t->buttonrow >= 0 && t->buttonrow < numbuttons) return buttondefs[t->buttonrow].target;
    return fallback;
}

// ---- the options screen's name texture ----

tspsprite* glyphs = nullptr;
int nglyphs = 0;
// Found by options_init and cleared on exit. The show functions test for null, so they do nothing
// while the screen is closed.
tree *kidmn, *kidmf, *lodl, *lodm, *lodh, *nambr;
mat* nametex = nullptr;
uint16_t* namepixels = nullptr;
int texw = 0, texh = 0;

// Glyph of a character: a blank draws glyph 0; -1 when there is none.
int glyphof(char c) {
    // The unsigned cast matters: a character above 127 could otherwise be negative and index
    // before the glyphs.
    int code = c == ' ' ? 0 : static_cast<unsigned char>(c);
    return code < nglyphs ? code : -1;
}

int glyphwidth(char c) {
    int g = glyphof(c);
    return g < 0 ? 0 : glyphs[g].width;
}

// Skips glyphs no taller than the four rows cut off, which would leave no height to copy.
void drawglyph(int g, int x, int y) {
    if (g < 0 || g >= nglyphs || !namepixels) return;
    const tspsprite& s = glyphs[g];
    if (!s.pixels || s.height <= glyphcut) return;
    blitkeyclip(static_cast<const uint16_t*>(s.pixels), namepixels, x, y, s.width, s.height - glyphcut, texw, texh,
                texw, 0);
}

// The character a key types: capitals, a blank, 8 for Backspace, 0 none.
int namechar(int key) {
    // Relies on the key codes running in order along each keyboard row: key_q + 2 picks E.
    static const char top[] = "QWERTYUIOP", middle[] = "ASDFGHJKL", bottom[] = "ZXCVBNM";
    if (key >= key_q && key <= key_p) return top[key - key_q];
    if (key >= key_a && key <= key_l) return middle[key - key_a];
    if (key >= key_z && key <= key_m) return bottom[key - key_z];
    if (key == key_space) return ' ';
    if (key == key_back) return 8;
    return 0;
}

void uploadname() {
    if (nametex) updatetex(nametex);
}

// One line of options.txt without its line end (LF or CR LF); false at the end.
bool readline(FILE* f, std::string& line) {
    line.clear();
    // An int, so that the end of the file stays distinct from a byte of 255.
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    // A last line without a line end still counts, and a blank line returns true with an empty
    // string.
    if (c == EOF && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

// Turns the rate clock into movie frames on a base of 30 a second. With ratenum and rateden both 1
// and a rate of 15, the sum goes 15, 30, so the movie moves every second call. A rateden of 0 must
// be turned away, as the loop would never end.
void menumovie_step(int rate) {
    if (!menumovie.running || rateden <= 0) return;
    menumovie.accum += ratenum * rate;
    while (menumovie.accum >= 30 * rateden) {
        // Takes off one frame's worth and keeps the rest, so rounding never slows the movie.
        menumovie.accum -= 30 * rateden;
        movie_nextframe();
    }
}

// ---- home, state 0 ----

void home_init() {
    Sound_Reap();
    menuinit("home", true);
    loadbackdrop("home");
    changesound(10);
    movie_open();
    showskater();
}

void home_run() { menurun(); }
void home_exit() { menuexit(); }

void home_letsgoskate(int, tree* t) {
    compete = 0;
    rinknum = rinkstadium;
    // Lets the sounds finish before the state changes.
    Sound_WaitDone();
    setstate(rowtarget(t, 9));
}

// ---- activities, state 1 ----

void main_init() {
    menuinit("main", true);
    findmat(findtree("glamseq.lwo"), "movie");
    loadbackdrop("main");
    movie_open();
    showskater();
}

void main_run() { menurun(); }
void main_exit() { menuexit(); }

// Rewrites the button's own table row, so the following jump leads to the current round: round 0
// goes to state 5, round 2 to state 7.
void but_tourn(int, tree* t) {
    if (t && t->buttonrow >= 0 && t->buttonrow < numbuttons) buttondefs[t->buttonrow].target = roundnum + 5;
}

void round_compete(int, tree* t) {
    compete = 1;
    rinknum = rinkcompetition;
    setstate(rowtarget(t, 9));
}

// ---- options, state 15 ----

void options_init() {
    Sound_Reap();
    menuinit("options", false);
    loadbackdrop("options");
    movie_open();

    dirstack_push("helperobj");
    nglyphs = readtsp(&glyphs, "ten24.tsp");
    dirstack_pop();

    kidmn = findtreebody("butkidmn.lwo");
    kidmf = findtreebody("butkidmf.lwo");
    lodl = findtreebody("but_lodl.lwo");
    lodm = findtreebody("but_lodm.lwo");
    lodh = findtreebody("but_lodh.lwo");
    nambr = findtreebody("butnambr.lwo");
    nametex = findmat(nambr, "surf_entername");
    namepixels = matinfo(nametex, &texw, &texh, nullptr);
    if (!namepixels) errorbox("err", "tree %s has no texture on surf '%s'", nambr->name, "surf_entername");
    textlimit = texw - limitmargin;
    // The glyphs take the name texture's pixel format, so drawing can copy them without
    // converting.
    tsp_to16(glyphs, nglyphs, nametex->mhflags & (texfmt4444 | texfmt1555 | texfmt565));

    if (playername.size() > maxplayername) playername.resize(maxplayername);
    options_showdetail(thelod);
    options_showprintformat();
    options_drawname();
    uploadname();
    // Measured only after the name has been cut to its limit and the glyphs are loaded.
    namewidth = options_namewidth();
}

// The caret flips every frame while typing. The order is fixed: take the key, redraw the name,
// which wipes the old caret, add the caret and upload once.
void options_run() {
    if (nameentry) {
        caretblink = !caretblink;
        options_namekey();
        options_drawname();
        options_drawcaret(caretblink);
        uploadname();
    } else if (caretblink) {
        // Typing ended with the caret lit, so one more redraw removes it.
        caretblink = 0;
        options_drawname();
        uploadname();
    }
    menurun();
}

void options_exit() {
    options_save("options.txt");
    freetsp(glyphs, nglyphs);
    glyphs = nullptr;
    nglyphs = 0;
    screen_exit();
    freebackdrop();
    screen_freescene();
    movie_close();
    // These pointed into the scene just freed.
    kidmn = kidmf = lodl = lodm = lodh = nambr = nullptr;
    nametex = nullptr;
    namepixels = nullptr;
}

// Starts from the left margin, so three glyphs 10 wide give 28 + 30 = 58.
int options_namewidth() {
    int w = namex;
    for (char c : playername) w += glyphwidth(c);
    return w;
}

void options_drawname() {
    if (!namepixels) return;
    // The 24-bit pixel is stored blue first.
    uint8_t bgr[3] = {fillblue, fillgreen, fillred};
    uint16_t colour = 0;
    // Converts a single pixel to get the fill colour in the texture's format.
    convert24to16(bgr, &colour, nametex->mhflags, 1, 1);
    blitfill16(fillx, filly, fillw, fillh, texw, namepixels, colour, texw, texh);
    int x = namex;
    for (char c : playername) {
        // Only the start of a glyph is tested, so one beginning just short of the limit is drawn
        // whole.
        if (x >= textlimit) break;
        int g = glyphof(c);
        if (g < 0) continue;
        drawglyph(g, x, namey);
        x += glyphs[g].width;
    }
}

// Glyph 1 is the caret and glyph 0, the blank, stands in its off phase; namewidth must already
// match the name.
void options_drawcaret(int on) { drawglyph(on ? 1 : 0, namewidth, namey); }

void options_namekey() {
    int key = globalkey;
    int ch = namechar(key);
    if (key == key_return) nameentry = !nameentry;
    // Once the name reaches the limit only Backspace gets through.
    if (namewidth >= textlimit && ch != 8) return;
    if (ch == 8) {
        if (!playername.empty() && namewidth > namex) {
            playername.pop_back();
            // Measured afresh from the shortened name, whereas typing just adds the new glyph's
            // width.
            namewidth = options_namewidth();
        }
    } else if (ch && static_cast<int>(playername.size()) < maxplayername) {
        playername.push_back(static_cast<char>(ch));
        namewidth += glyphwidth(static_cast<char>(ch));
    }
    globalkey = 0;
}

void options_togglenameentry(int, tree*) { nameentry = !nameentry; }

// Exactly one of the two pictures shows; any format but 1 counts as the second.
void options_showprintformat() {
    if (kidmn) kidmn->visible = printformat == 1;
    if (kidmf) kidmf->visible = printformat != 1;
}

void options_toggleprintformat(int, tree*) {
    printformat = !printformat;
    options_showprintformat();
}

// Levels 1 and 2 share the low picture, 3 has its own, and the middle one stays hidden.
void options_showdetail(int level) {
    if (lodl) lodl->visible = level == 1 || level == 2;
    if (lodm) lodm->visible = 0;
    if (lodh) lodh->visible = level == 3;
}

// Level 2 is stepped over, so clicks go 1, 3, 1; a stored 2 moves to 3.
void options_cycledetail(int, tree*) {
    thelod++;
    if (thelod == 2) thelod = 3;
    if (thelod > 3) thelod = 1;
    options_showdetail(thelod);
}

// ---- options.txt ----

void options_load(const char* name) {
    dirstack_push("config");
    // Opened in binary because readline strips the carriage return itself.
    FILE* f = plat::openfile(name, "rb");
    if (!f) {
        dirstack_pop();
        return;
    }
    // A line the file lacks leaves its value as it was.
    std::string line;
    if (readline(f, line)) {
        if (line.size() > maxplayername) line.resize(maxplayername);
        // Capitals, to match what the options screen lets the player type.
        for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        playername = line;
    }
    if (readline(f, line)) thelod = std::atoi(line.c_str());
    if (readline(f, line)) printformat = std::atoi(line.c_str());
    std::fclose(f);
    dirstack_pop();
}

// The order of name, detail and print format must match options_load, which tells the lines apart
// by position alone.
void options_save(const char* name) {
    dirstack_push("config");
    plat::replacefile out(name);
    if (out) {
        std::fprintf(out.get(), "%s\r\n%d\r\n%d\r\n", playername.c_str(), thelod, printformat);
        out.commit();
    }
    dirstack_pop();
}
