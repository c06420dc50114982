/*
 * Shows the photo book as a leaf that turns between a left page and a page beneath it, with print,
 * email, delete and magnify for the two open pages. vscrapbook_init loads the scene and the book,
 * vscrapbook_run advances a running turn before the screen framework works and draws, and
 * vscrapbook_exit drops the scene. The handlers share curpage, pagecount and turncounter; while
 * turncounter is not zero, further turns are refused. Photos are found through the current folder,
 * so the page functions push bookfolder first and pop it afterwards.
 */
#include "game/scrapbook.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/identity.h"
#include "engine/input.h"
#include "engine/mathlib.h"
#include "engine/memory.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/window.h"
#include "game/book.h"
#include "game/costume.h"
#include "game/gamemain.h"
#include "game/menus.h"
#include "game/printing.h"
#include "game/screen.h"
#include "platform/confined.h"
#include "platform/paths.h"
#include "scene/imagefile.h"
#include "scene/picture.h"
#include "scene/pixconv.h"
#include "scene/scenedraw.h"
#include "scene/tree.h"

int curpage = 0;
int turncounter = 0, turndirection = turnforward;
const int leafturnframes[4] = {15, 7, 10, 15};

namespace {

constexpr const char* viewerfolder = "vscrapbook";
constexpr const char* backdropfile = "vscrapbook.tga";
constexpr float scenedrop = 14.5f;
constexpr int forwardsound = 44, backsound = 43, magnifysound = 23;
constexpr float leafrest = 3.0f, leafover = 177.0f, leafback = 175.0f;
constexpr int canvaswidth = 640, canvasheight = 480;
// Borrowed from the loaded scene: looked up after screen_load and null again after
// vscrapbook_exit, which is what scrapbook_reload tests.
constexpr int firstdeletable = 2;
constexpr int maxexporttries = 10000;

// Where pages first .. first + 3 of a spread go.
struct pageslot {
    const char* object;
    const char* surface;
};
constexpr pageslot pageslots[4] = {
    {leftobject, "scpbk page4"},
    {leafobject, "scpbk page1"},
    {leafobject, "scpbk page2"},
    {underobject, "scpbk page5"},
};

// A page whose photo is missing shows plain paper.
constexpr uint8_t paper[3] = {250, 252, 255};

uint16_t* backdrop = nullptr;
int backw = 0, backh = 0;
tree *camera = nullptr, *leaf = nullptr, *leftpage = nullptr, *underpage = nullptr;

// Frees the old buffer first, so it can be called again to bring the picture back after
// magnifypage has painted over it.
void loadbackdrop() {
    memfree(backdrop);
    dirstack_push(viewerfolder);
    backdrop = loadscreenimage(backdropfile, &backw, &backh, 1);
    dirstack_pop();
}

// A compspeed outside 0 to 3 falls back to the first length, 15 frames.
int turnlength() { return leafturnframes[compspeed >= 0 && compspeed < 4 ? compspeed : 0]; }

bool fileexists(const char* name) {
    FILE* f = fopendata(name, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Page i's photo from the current folder; null when the page has no file of
// the game's own form.
picture24* pagepicture(int i, int* w, int* h) {
    // The caller must have bookfolder as the current folder, and frees the result with memfree.
    if (i < 0 || i >= pagecount || !ispagename(pagelist[i]) || !fileexists(pagelist[i])) return nullptr;
    return readimage(pagelist[i], w, h);
}

void printpage(int i) {
    int w = 0, h = 0;
    dirstack_push(bookfolder);
    picture24* photo = pagepicture(i, &w, &h);
    if (photo) {
        rgbimage canvas{};
        allocrgb(&canvas, canvaswidth, canvasheight);
        rgb24fill(canvas.pixels, canvas.width, canvas.height, 255, 255, 255);
        // Centred on the white canvas: a 200 x 300 photo lands at (220, 90). A larger photo gets a
        // negative corner and rgb24blit trims it.
        rgb24blit(canvaswidth / 2 - w / 2, canvasheight / 2 - h / 2, w, h, canvas.width, canvas.height, photo,
                  canvas.pixels);
        if (printformat == 0) rotatergb90(&canvas);
        // The crop takes the width by address and returns the pixels, so both are taken back
        // before printing.
        canvas.pixels = croprgbwidth4(canvas.pixels, &canvas.width, canvas.height);
        printpicture(canvas.pixels, canvas.width, canvas.height);
        freergb(&canvas);
        memfree(photo);
    }
    dirstack_pop();
}

void emailpage(int i) {
    dirstack_push(bookfolder);
    // The export builds its source path from the current folder, hence the push around it.
    scrapbook_exportpage(pagelist[i], i);
    dirstack_pop();
}

void deletepage(int i) {
    if (i < firstdeletable) return;
    dirstack_push(bookfolder);
    pagelist = book_deletepage(bookfile, pagelist, pagelist[i], &pagecount);
    dirstack_pop();
    // Deleting the lone page of the last spread leaves curpage past the end: with 5 pages and
    // curpage 4, the count becomes 4 and the view steps back to 2. Pages 0 and 1 are refused
    // above, so this does not go below 0.
    if (curpage >= pagecount) curpage -= 2;
    scrapbook_drawpages(curpage);
    // On a spread without a right page the leaf is hidden, since scrapbook_drawpages leaves the
    // old photo on it.
    leaf->visible = curpage + 1 == pagecount ? 0 : 1;
}

void magnifypage(int i) {
    int w = 0, h = 0;
    dirstack_push(bookfolder);
    picture24* photo = pagepicture(i, &w, &h);
    dirstack_pop();
    if (!photo) return;
    Sound_Play(magnifysound);
    // This heading doubles as the magnified flag: vscrapbook_run compares it exactly to decide
    // whether a click closes the photo.
    camera->spin.y = magnifyheading;
    std::vector<uint16_t> shown(size_t(w) * size_t(h));
    convert24to16(photo, shown.data(), bitmode == 1 ? texfmt565 : texfmt555, w, h);
    memfree(photo);
    if (!backdrop) return;
    // The backdrop's own buffer becomes the canvas, blacked out with the photo centred on it, so
    // closing has to load the backdrop from its file again.
    std::memset(backdrop, 0, size_t(backw) * size_t(backh) * sizeof *backdrop);
    blitkeyclip(shown.data(), backdrop, backw / 2 - w / 2, backh / 2 - h / 2, w, h, backw, backh, backw, 0);
}

// One operation on the spread's left (0) or right (1) page, when it exists.
void onpage(int side, void (*op)(int)) {
    // With an odd page count the last spread has curpage + 1 equal to pagecount, and the
    // right-hand actions do nothing.
    int i = curpage + side;
    if (i >= 0 && i < pagecount) op(i);
}

void turnstep() {
    // Counting down first means a 15-frame turn shows the angles for 14 down to 1 and settles at
    // 0.
    turncounter--;
    float n = float(turnlength());
    if (turndirection == turnforward) {
        if (turncounter == 0) {
            // During the turn the textures still belong to the old spread, with the new left page
            // on the leaf's back. Redrawing and zeroing the angle in the same frame moves those
            // photos to their resting places without a visible jump.
            scrapbook_drawpages(curpage);
            leaf->spin.z = 0;
            underpage->visible = 0;
            if (curpage + 1 == pagecount) leaf->visible = 0;
        } else {
            leaf->spin.z = smoothlerp(leafover, leafrest, float(turncounter) / n);
        }
    } else if (turncounter == 0) {
        // No redraw here: vscrapbook_pageback put the target spread in place when the turn began.
        underpage->visible = 0;
        leaf->spin.z = 0;
    } else {
        leaf->spin.z = smoothlerp(leafback, leafrest, (n - float(turncounter)) / n);
    }
}

bool nameexists(const std::string& path) {
    FILE* f = plat::openfile(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace

void rgb24fill(uint8_t* pixels, int width, int height, uint8_t b0, uint8_t b1, uint8_t b2) {
    if (!pixels || width <= 0 || height <= 0) return;
    // Widened before multiplying, so a large picture does not overflow int.
    size_t n = size_t(width) * size_t(height);
    for (size_t i = 0; i < n; i++) {
        pixels[i * 3] = b0;
        pixels[i * 3 + 1] = b1;
        pixels[i * 3 + 2] = b2;
    }
}

void rgb24blit(int x, int y, int width, int height, int dstwidth, int dstheight, const uint8_t* src, uint8_t* dst) {
    if (!src || !dst) return;
    // The overlap in destination coordinates; the source offset follows from it. With x = -10 and
    // width 100, x0 is 0 and x1 is 90, and copying starts at source column 10. Rows are packed at
    // 3 bytes a pixel with no padding.
    int x0 = std::max(x, 0), x1 = std::min(x + width, dstwidth);
    int y0 = std::max(y, 0), y1 = std::min(y + height, dstheight);
    if (x0 >= x1 || y0 >= y1) return;
    for (int row = y0; row < y1; row++)
        std::memcpy(dst + (size_t(row) * size_t(dstwidth) + size_t(x0)) * 3,
                    src + (size_t(row - y) * size_t(width) + size_t(x0 - x)) * 3, size_t(x1 - x0) * 3);
}

void scrapbook_drawpages(int first) {
    dirstack_push(bookfolder);
    for (int i = 0; i < 4; i++) {
        int page = first + i;
        // A slot without a page keeps its earlier texture, so the callers hide the leaf or the
        // under page where it would show.
        if (page < 0 || page >= pagecount) continue;
        int w = 0, h = 0;
        picture24* photo = pagepicture(page, &w, &h);
        if (!photo) {
            w = h = 4;
            photo = newpicture(w, h);
            rgb24fill(photo, w, h, paper[0], paper[1], paper[2]);
        }
        sizetexmatupdate(photo, w, h, pageslots[i].object, pageslots[i].surface);
        memfree(photo);
    }
    dirstack_pop();
}

void scrapbook_reload() {
    book_load(bookfile);
    scrapbook_drawpages(curpage);
    if (leaf) leaf->visible = 1;
}

void vscrapbook_init() {
    drawcursor = 1;
    Sound_Reap();
    loadbackdrop();
    screen_load(viewerfolder, "vscrapbook.lws", 0);
    // The lookups need the scene just loaded, and it must hold the leaf and the under page, as
    // both are written to at once.
    camera = findtree(viewercamera);
    leaf = findtree(leafobject);
    leftpage = findtree(leftobject);
    underpage = findtree(underobject);
    leaf->visible = 1;
    underpage->visible = 0;
    screenscene->pos.y -= scenedrop;
    book_load(bookfile);
    turncounter = 0;
    curpage = 0;
    scrapbook_drawpages(0);
    leaf->spin.z = 0;
}

void vscrapbook_run() {
    if (turncounter > 0) turnstep();
    // Needs a new press in this frame; a button still held down from opening the photo does not
    // close it.
    if (camera->spin.y == magnifyheading && inputchanged[code_mouse0] && inputheld[code_mouse0]) {
        camera->spin.y = 0;
        loadbackdrop();
    }
    screen_run();
    updatecamera();
    if (backdrop) blitq_add(0, 0, backdrop, backw, backh, 0);
    screen_render();
}

void vscrapbook_exit() {
    screen_exit();
    screen_freescene();
    book_free();
    memfree(backdrop);
    backdrop = nullptr;
    camera = leaf = leftpage = underpage = nullptr;
    turncounter = 0;
}

void vscrapbook_pageforward(int, tree*) {
    // The last spread starts at pagecount - 2 or later: with 5 pages the turns go 0, 2, 4 and
    // stop, with 4 pages 0, 2.
    if (turncounter != 0 || curpage >= pagecount - 2) return;
    Sound_Play(forwardsound);
    turndirection = turnforward;
    turncounter = turnlength();
    // The pages are not redrawn yet: the leaf's back already holds the new left page and the under
    // page the new right one.
    curpage += 2;
    leaf->spin.z = leafrest;
    underpage->visible = curpage + 1 == pagecount ? 0 : 1;
}

void vscrapbook_pageback(int, tree*) {
    if (turncounter != 0 || curpage < 2) return;
    Sound_Play(backsound);
    turncounter = turnlength();
    turndirection = turnback;
    // Tested before curpage drops, because the under page now stands for the right page of the
    // spread being left.
    underpage->visible = curpage + 1 == pagecount ? 0 : 1;
    leaf->visible = 1;
    curpage -= 2;
    // The earlier spread is drawn at once and the leaf thrown over to the left, so its back shows
    // the page being left while its front is uncovered as it turns.
    scrapbook_drawpages(curpage);
    leaf->spin.z = leafback;
}

void scrapbook_printleft(int, tree*) { onpage(0, printpage); }
void scrapbook_printright(int, tree*) { onpage(1, printpage); }
void scrapbook_emailleft(int, tree*) { onpage(0, emailpage); }
void scrapbook_emailright(int, tree*) { onpage(1, emailpage); }
void scrapbook_deleteleft(int, tree*) { onpage(0, deletepage); }
void scrapbook_deleteright(int, tree*) { onpage(1, deletepage); }
void scrapbook_magnifyleft(int, tree*) { onpage(0, magnifypage); }
void scrapbook_magnifyright(int, tree*) { onpage(1, magnifypage); }

void scrapbook_exportpage(const char* page, int index) {
    if (!ispagename(page)) return;
    std::string source = plat::currentdir() + "/" + page;
    std::string installpath = reg_getinstallpath(setupcompany.c_str(), setupproduct.c_str(), setupthird.c_str());
    if (installpath.empty()) return;
    std::string install = plat::mappath(installpath);
    std::string folder = install + "/data/export";
    char name[32] = "";
    bool saved = false;
    plat::confinedfolder root(install);
    if (!install.empty() && root && root.makedir({"data", "export"}) != plat::confinedfolder::made::failed) {
        // Starts at the page's own index and takes the first free number: index 3 with
        // export003.jpg present gives export004.jpg. A negative index skips the loop and ends in
        // the error box.
        for (int n = index, tries = 0; tries < maxexporttries && n >= 0; n++, tries++) {
            std::snprintf(name, sizeof name, "export%03d.jpg", n);
            if (nameexists(folder + "/" + name)) continue;
            // The target is given as path parts below the install folder, the root that
            // confinedfolder was opened on.
            saved = root.copyin(plat::mappath(source), {"data", "export", name});
            break;
        }
    }
    if (saved)
        warnbox("Email Saved", "The portrait %s has been saved to\n %s directory.", name, folder.c_str());
    else
        warnbox("Error", "The portrait %s could not be saved to\n %s directory.", page, folder.c_str());
}
