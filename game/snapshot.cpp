/*
 * Queues picture requests and writes them out when the main loop hands over the next finished
 * frame. A kind selects a prefix and a rectangle, snapshot_take gets an unused page name from the
 * book, and snapshot_arm merely stores that name with the corners in pendingsnaps.
 * snapshot_capture later empties the queue, fits each rectangle to the real frame size and saves
 * it.
 */
#include "game/snapshot.h"

#include <algorithm>
#include <cstdint>

#include "engine/dirstack.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "game/book.h"
#include "game/scrapbook.h"
#include "game/states.h"
#include "scene/imagefile.h"

// Configuration variables (rows of the game's table).
int snapjsx0 = 148, snapjsy0 = 15, snapjsx1 = 507, snapjsy1 = 319;
int snapcosx0 = 240, snapcosy0 = 140, snapcosx1 = 505, snapcosy1 = 433;

std::vector<pendingsnap> pendingsnaps;

namespace {

constexpr int awardsrect[4] = {140, 48, 555, 453};
constexpr int wholeframe[4] = {0, 0, 639, 479};
constexpr int spacewidth = 640, spaceheight = 480;

// Multiplies in 64 bits and truncates: 148 in a frame 1280 wide becomes 148 * 1280 / 640 = 296.
int scaled(int v, int size, int space) { return int(int64_t(v) * size / space); }

void order(int& a, int& b) {
    if (a > b) std::swap(a, b);
}

}  // namespace

// The rows hold addresses, so a changed configuration variable counts from the next snapshot on.
const snapkind snapkinds[numsnapkinds] = {
    {"ska", &snapjsx0, &snapjsy0, &snapjsx1, &snapjsy1},
    {"cos", &snapcosx0, &snapcosy0, &snapcosx1, &snapcosy1},
    {"awa", &awardsrect[0], &awardsrect[1], &awardsrect[2], &awardsrect[3]},
    {"kis", &wholeframe[0], &wholeframe[1], &wholeframe[2], &wholeframe[3]},
};

void snapshot_skate() { snapshot_take(bookfile, snapskate); }
void snapshot_costume() { snapshot_take(bookfile, snapcostume); }
void snapshot_awards() { snapshot_take(bookfile, snapawards); }
void snapshot_kissncry() { snapshot_take(bookfile, snapkissncry); }

void snapshot_take(const char* book, int kind) {
    if (kind < 0 || kind >= numsnapkinds) return;
    if (!book_folderready()) {
        warnbox("Error", "The scrapbook folder %s%s cannot be made.", getdataroot(), bookfolder);
        return;
    }
    if (curstate == viewerstate) book_free();
    const snapkind& k = snapkinds[kind];
    std::string name = book_newpagename(book, k.prefix);
    snapshot_arm(*k.x0, *k.y0, *k.x1, *k.y1, name.c_str());
}

void snapshot_arm(int x0, int y0, int x1, int y1, const char* name) {
    pendingsnaps.push_back({name, x0, y0, x1, y1});
}

snaprect snapshot_framerect(const pendingsnap& s, int width, int height) {
    int x0 = scaled(s.x0, width, spacewidth), x1 = scaled(s.x1, width, spacewidth);
    int y0 = scaled(s.y0, height, spaceheight), y1 = scaled(s.y1, height, spaceheight);
    order(x0, x1);
    order(y0, y1);
    // Corners are inclusive, so the last legal one is width - 1 and the sizes below add 1.
    x0 = std::clamp(x0, 0, width - 1), x1 = std::clamp(x1, 0, width - 1);
    y0 = std::clamp(y0, 0, height - 1), y1 = std::clamp(y1, 0, height - 1);
    int w = x1 - x0 + 1;
    // At 640 wide the costume corners 240 and 505 give 266, cut to 264; widths 1 to 3 stay as they
    // are.
    if (w >= 4) w &= ~3;
    return {x0, y0, w, y1 - y0 + 1};
}

void snapshot_capture(const uint16_t* pixels, int pitch, int width, int height) {
    if (pendingsnaps.empty() || !pixels || width <= 0 || height <= 0) return;
    std::vector<pendingsnap> snaps;
    // The swap empties the queue before any writing, so each request is tried once, even one
    // skipped for its name.
    snaps.swap(pendingsnaps);
    dirstack_push(bookfolder);
    for (const pendingsnap& s : snaps) {
        if (!ispagename(s.name.c_str())) continue;
        snaprect r = snapshot_framerect(s, width, height);
        writetga16(s.name.c_str(), pixels, pitch, r.x, r.y, r.w, r.h, bitmode);
    }
    dirstack_pop();
    if (curstate == viewerstate) scrapbook_reload();
}
