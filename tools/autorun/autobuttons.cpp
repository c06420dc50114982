/*
 * Draws the autorun's buttons and pictures from one table, reacts to the mouse over them, and
 * handles the page where the install path is typed. resetbuttons fills the table, loadbuttons then
 * reads the images it names, and updatebuttons draws and updates every row on each pass. Mouse and
 * key input comes in through autoin and is cleared once used. The path and the copying progress
 * are read from ins, which is shared with the installer.
 */
#include "tools/autorun/autobuttons.h"

#include <cstdio>

#include "tools/autorun/autoclick.h"
#include "tools/autorun/autopath.h"
#include "tools/autorun/autoscreen.h"
#include "tools/installer/script.h"
#include "tools/installer/toolbox.h"

autobutton autobuttons[autobuttoncount];
spriteset font, font2, line, num;
autoinput autoin;
int pathpage = 0;
int cursorblink = 0;
int pathendx = 0;

namespace {

// Initial values of the table.
const autobutton initial[autobuttoncount] = {
    {"autodata\\install.tsp", nullptr, 288, 224, 0, 0, 0, 0, but_hover, 1, but_install},
    {"autodata\\play.tsp", nullptr, 320, 224, 0, 0, 0, 0, but_hover, 0, but_play},
    {"autodata\\readme.tsp", nullptr, 288, 320, 0, 0, 0, 0, but_hover, 1, but_readme},
    {"autodata\\movie.tsp", nullptr, 59, 137, 0, 0, 0, 0, but_animation, 1, nullptr},
    {"autodata\\exit.tsp", nullptr, 512, 416, 0, 0, 0, 0, but_hover, 1, but_exit},
    {"autodata\\path.tsp", nullptr, 154, 301, 0, 0, 0, 0, but_picture, 0, nullptr},
    {"autodata\\next.tsp", nullptr, 469, 375, 0, 0, 0, 0, but_hover, 0, but_next},
    {"autodata\\back.tsp", nullptr, 154, 379, 0, 0, 0, 0, but_hover, 0, but_back},
    {"autodata\\register.tsp", nullptr, 320, 368, 0, 0, 0, 0, but_hover, 1, but_register},
    {"autodata\\qzhot.tsp", nullptr, 288, 416, 0, 0, 0, 0, but_hover, 1, but_hot},
    {"autodata\\support.tsp", nullptr, 320, 272, 0, 0, 0, 0, but_hover, 1, but_support},
    {"autodata\\setup.tsp", nullptr, 352, 175, 0, 0, 0, 0, but_hover, 1, but_setup},
    {"autodata\\unin.tsp", nullptr, 0, 401, 0, 0, 0, 0, but_hover, 0, but_unin},
    {"autodata\\warn.tsp", nullptr, 302, 199, 0, 0, 0, 0, but_picture, 0, nullptr},
};

// pathlimitx is compared with where the text ends before a character is added, so the last one may
// reach past it.
constexpr int pathx = 188, pathy = 338, pathlimitx = 520;
constexpr int barx = 336, bary = 337, numbery = 338;
// The cursor is drawn from frames 28 and 29 in turn. The font is indexed by character code, and
// typepath accepts no code that low, so no typed character shows as a cursor.
constexpr int cursorglyph = 28;

// Draws a frame of a sprite set at (x, y), rows cut to h when h >= 0.
void drawframe(const spriteset& s, int frame, int x, int y, bool keyed, int h = -1) {
    // An image that failed to load has no frames and is passed over here, so callers need not
    // check.
    if (!s.frames || frame < 0 || frame >= s.count) return;
    const tspsprite& f = s.frames[frame];
    int rows = h >= 0 && h < f.height ? h : f.height;
    const auto* px = static_cast<const uint8_t*>(f.pixels);
    if (keyed)
        blitkeyed(x, y, f.width, rows, dib.width, dib.height, px, dib.bits.data());
    else
        blitrows(x, y, f.width, rows, dib.width, dib.height, px, dib.bits.data());
}

void loadfont(spriteset& s, const char* file, const char* name) {
    s.count = readtsp(&s.frames, file);
    if (!s.count) fatalbox("hey", "Error Reading %s", name);
}

// Clears the pointer and the count as well, so drawframe draws nothing from a freed set.
void freeset(tspsprite*& frames, int& count) {
    freetsp(frames, count);
    frames = nullptr;
    count = 0;
}

void hover(int row) {
    autobutton& b = autobuttons[row];
    int mx = autoin.mousex, my = autoin.mousey;
    // The edges are left out: a button at x 288 and 64 wide reacts from 289 to 351. A button whose
    // image is missing has width 0 and can never be hit.
    if (b.visible && b.x < mx && mx < b.x + b.width && b.y < my && my < b.y + b.height) {
        b.frame = b.framecount > 1 ? 1 : 0;
        if (autoin.click && b.click) {
            // Cleared before the handler runs, so one click reaches one button even if the handler
            // shows another under the mouse.
            autoin.click = 0;
            b.click(row);
        }
    } else {
        b.frame = 0;
    }
}

void drawprogress() {
    // The bar grows by one segment per percent, and the number moves one pixel to the right with
    // it. At 57 the 5 is drawn at 371, the 7 at 383 and frame 10 at 395; the hundreds digit is
    // left out. Up to 24 there is only the bar.
    int p = ins.percent;
    int segment = line.count ? line.frames[0].width : 0;
    for (int i = 0; i < p && segment > 0; i++) drawframe(line, 0, barx + i * segment, bary, false);
    if (p <= 24) return;
    if (p / 100 > 0) drawframe(num, p / 100 % 10, p + 302, numbery, true);
    if (p / 10 > 0 || p > 99) drawframe(num, p / 10 % 10, p + 314, numbery, true);
    drawframe(num, p % 10, p + 326, numbery, true);
    drawframe(num, 10, p + 338, numbery, true);
}

// Where the path's text ends (and the cursor stands).
int pathend() {
    // Must add up widths just as drawpath does, skipping characters the font lacks, or the typing
    // limit would not match the text on the screen.
    int x = pathx;
    for (unsigned char c : ins.installpath)
        if (c < font.count) x += font.frames[c].width;
    return x;
}

}  // namespace

// Overwrites the image pointers with null, so images already loaded have to be freed with
// freebuttonimages first.
void resetbuttons() {
    for (int i = 0; i < autobuttoncount; i++) autobuttons[i] = initial[i];
    autoin = {};
    pathpage = 0;
    cursorblink = 0;
    pathendx = 0;
}

void loadbuttons() {
    for (autobutton& b : autobuttons) {
        b.framecount = readtsp(&b.frames, b.image);
        if (!b.framecount) {
            // A missing button image is reported and the row stays empty, while a missing font
            // goes to fatalbox.
            msgbox("hey", "can't open %s", b.image);
            continue;
        }
        b.width = b.frames[0].width;
        b.height = b.frames[0].height;
    }
    loadfont(font, "autodata\\font.tsp", "font.tsp");
    loadfont(font2, "autodata\\font2.tsp", "font2.tsp");
    loadfont(line, "autodata\\line.tsp", "line.tsp");
    loadfont(num, "autodata\\num.tsp", "num.tsp");
}

void freebuttonimages() {
    for (autobutton& b : autobuttons) freeset(b.frames, b.framecount);
    for (spriteset* s : {&font, &font2, &line, &num}) freeset(s->frames, s->count);
}

void updatebuttons() {
    for (int row = 0; row < autobuttoncount; row++) {
        autobutton& b = autobuttons[row];
        // Drawn before hover changes the frame, so a highlight shows on the next pass. Later rows
        // cover earlier ones, and the progress and the path come on top of all.
        if (b.visible) drawframe({b.frames, b.framecount}, b.frame, b.x, b.y, false);
        if (b.mode == but_hover)
            hover(row);
        else if (b.mode == but_animation && b.framecount > 0)
            b.frame = (b.frame + 1) % b.framecount;
    }
    if (ins.copying && !ins.done) drawprogress();
    if (pathpage) drawpath();
}

void drawpath() {
    int x = pathx;
    for (unsigned char c : ins.installpath) {
        if (c >= font.count) continue;
        const tspsprite& g = font.frames[c];
        // The last row of each glyph is left out; the cursor is drawn in full, one pixel higher.
        drawframe(font, c, x, pathy, true, g.height - 1);
        x += g.width;
    }
    drawframe(font, cursorglyph + cursorblink, x, pathy - 1, true);
    // Switches on every call, so the blinking follows the rate at which the page is drawn.
    cursorblink ^= 1;
    pathendx = x;
}

void typepath() {
    int k = autoin.key;
    std::string& path = ins.installpath;
    // Only capitals, digits, backslash and space are taken, and a colon only as the second
    // character, as in "C:".
    bool accepted = (k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9') || k == '\\' || k == ' ' ||
                    (k == ':' && path.size() == 1);
    if (k == 8) {
        if (!path.empty()) path.pop_back();
        updatewarning();
    } else if (accepted && pathend() <= pathlimitx) {
        path += static_cast<char>(k);
        updatewarning();
    }
    // Stored after the edit, and also when the key was refused, so it agrees with the path.
    ins.typedlength = static_cast<int>(path.size());
    autoin.key = 0;
}

// Frame 1 is shown below 100 MB free, frame 0 from 100 up. The row is a plain picture, so
// updatebuttons leaves the frame alone.
void updatewarning() { autobuttons[row_warning].frame = freediskmb() < 100 ? 1 : 0; }

void showrows(std::initializer_list<int> rows, int visible) {
    for (int r : rows) autobuttons[r].visible = visible;
}
