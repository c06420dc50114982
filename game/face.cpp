/*
 * Turns a scanned or loaded picture into the skater's head texture. Both button handlers replace
 * facepicture, reset the rotation, show the picture on the board and build the fine texture.
 * Dragging a handle runs from dragmovebut through movecrop, which changes the shared crop edges,
 * to placemovebuts, which sets the handles from those edges and builds a quick texture. Rotation
 * leaves the pixels alone: rotatefaceuvs rewrites the head's texture coordinates from a copy saved
 * per body type.
 */
#include "game/face.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/input.h"
#include "engine/music.h"
#include "engine/screen.h"
#include "engine/trace.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "game/costume.h"
#include "game/crskater.h"
#include "game/filedialogs.h"
#include "platform/scanner.h"
#include "scene/body.h"
#include "scene/imagefile.h"
#include "scene/jpeg.h"
#include "scene/tree.h"

rgbimage facepicture{};
rgbimage facetexpicture{};
uint32_t faceversion = 0;

// Configuration variables (rows of the game's table).
int curfacerot;
float offu = 0.5f, offv = 0.5f;
float cropratx = 1.0f, cropraty = -1.0f;
float movebutcentx, movebutcenty, movebutratx, movebutraty;

namespace {

constexpr int maxheaduvs = 100;
constexpr float degtorad = 0.017453292f;
constexpr int cropmax = 127, cropmid = 64, mincrop = 16;
constexpr int whitewidth = 320, whiteheight = 200;
constexpr int turn = 360;
constexpr const char* facefilter = "face texture (jpg)\0*.jpg\0face texture (tga)\0*.tga\0";

// saved is set once the coordinates have been copied from the body. Later turns start from this
// copy, so rounding errors do not add up.
struct headuvs {
    int saved = 0;
    int n = 0;
    texel uv[maxheaduvs];
};
headuvs saveduvs[numbodytypes];

uint32_t getu32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// The scanner's bitmap as the face picture: only uncompressed 24-bit
// pictures are taken.
void takedib(const std::vector<uint8_t>& dib) {
    // The fields below are read at fixed offsets, so a block shorter than the header is dropped
    // first.
    if (dib.size() < size_t(plat::dibheadersize)) return;
    int32_t w = int32_t(getu32(&dib[4])), h = int32_t(getu32(&dib[8]));
    int bits = dib[14] | dib[15] << 8;
    uint32_t compression = getu32(&dib[16]);
    if (compression != 0 || bits != 24 || w <= 0 || h <= 0) {
        debugtrace("scan: a %d-bit picture, compression %u", bits, compression);
        return;
    }
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
    // 16. The 64-bit arithmetic keeps large sizes from wrapping before the length check.
    uint64_t stride = (uint64_t(w) * 3 + 3) & ~uint64_t(3);
    if (plat::dibheadersize + stride * uint64_t(h) > dib.size()) return;
    allocrgb(&facepicture, w, h);
    dibtorgb(dib.data() + plat::dibheadersize, facepicture.pixels, w, h, int(stride));
}

void whiteface() {
    freefacepicture();
    allocrgb(&facepicture, whitewidth, whiteheight);
    std::memset(facepicture.pixels, 255, size_t(whitewidth) * whiteheight * 3);
}

// Halves a picture, each pixel the mean of four.
void halve(rgbimage& p) {
    int w = std::max(1, p.width / 2), h = std::max(1, p.height / 2);
    rgbimage out{};
    allocrgb(&out, w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 3; c++) {
                int sum = 0;
                for (int k = 0; k < 4; k++) {
                    // The low bit of k picks the column and the high bit the row of a 2 x 2 block.
                    // The limits matter for a side of one pixel, where both samples read the same
                    // one. An odd last column or row of a longer side is left out.
                    int sx = std::min(2 * x + (k & 1), p.width - 1), sy = std::min(2 * y + (k >> 1), p.height - 1);
                    sum += p.pixels[(size_t(sy) * size_t(p.width) + size_t(sx)) * 3 + size_t(c)];
                }
                out.pixels[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = uint8_t(sum / 4);
            }
    // The old pixels are released before p takes over the new buffer, so the caller's picture is
    // the sole owner of it.
    freergb(&p);
    p = out;
}

bool hasext(const std::string& name, const char* ext) {
    std::string e;
    extname(e, name.c_str());
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e == ext;
}

// A face file chosen in the dialog (a whole path); the old face stays when
// it cannot be read.
void readfacefile(const std::string& name) {
    int w = 0, h = 0;
    picture24* pixels = nullptr;
    if (hasext(name, ".jpg")) {
        // The reader says what went wrong.
        pixels = readjpeg(name.c_str(), &w, &h, 0);
        if (pixels) swaprb(pixels, w, h);
    } else {
        pixels = readtgafile(name.c_str(), &w, &h);
        if (!pixels) warnbox("Error", "can't read the face picture %s", name.c_str());
    }
    if (!pixels) return;
    // The old picture is freed only now, after the new one has been read, and before the
    // assignment overwrites its pointer.
    freefacepicture();
    facepicture = rgbimage{w, h, pixels};
    fitfacepicture();
}

// The middle handle gets the rounded-down mean: edges 0 and 127 give 63.
int cropedge(int dir, int low, int high) { return dir < 0 ? low : dir > 0 ? high : (low + high) / 2; }

}  // namespace

void freefacepicture() {
    // The counter rises even when no picture was held, so it can change without a visible change
    // of face.
    faceversion++;
    freergb(&facepicture);
    facepicture = rgbimage{};
}

// ---- scanning and loading

void dibtorgb(const uint8_t* dib, uint8_t* dst, int width, int height, int stride) {
    // The source's last row becomes the first one. The copy takes width * 3 bytes per row, which
    // leaves the padding behind.
    for (int y = 0; y < height; y++)
        std::memcpy(dst + size_t(y) * size_t(width) * 3, dib + size_t(height - 1 - y) * size_t(stride),
                    size_t(width) * 3);
}

void scanface() {
    plat::scanner_backend& scanner = plat::scanner();
    std::vector<uint8_t> dib;
    std::string error;
    bool got = scanner.available() && scanner.acquire(dib, error, xres, yres);
    if (!got) debugtrace("scan: %s", error.c_str());
    // The old picture goes first because takedib allocates straight into facepicture. takedib may
    // also return without a picture, and the null pixels then lead to the white one below.
    freefacepicture();
    if (got) takedib(dib);
    if (!facepicture.pixels || facepicture.width > xres || facepicture.height > yres) whiteface();
    hidecursor();
}

void fitfacepicture() {
    while (facepicture.pixels && (facepicture.width > maxscalesize || facepicture.height > maxscalesize))
        halve(facepicture);
}

void but_scan(int, tree*) {
    showcursor();
    if (domusic) Music_Pause();
    freefacepicture();
    scanface();
    findmat(findtreebody("skater2.lwo"), "head");
    // A new face starts upright: with an angle of 0, rotatefaceuvs puts the saved coordinates
    // back.
    curfacerot = 0;
    rotatefaceuvs();
    showfacepicture();
    makefacetexture(1);
    pushglobaltextures();
    if (domusic) Music_Resume();
    showfacepicture();
}

void but_loadfce(int, tree*) {
    fliptogdi();
    showcursor();
    // The open dialog starts in the current folder, so faces is pushed around it and popped again
    // on both outcomes.
    dirstack_push("faces");
    std::string name = openfiledlg(facefilter);
    // A cancelled dialog leaves the face and its rotation as they were, but the steps after it
    // still run.
    if (!name.empty()) {
        readfacefile(name);
        curfacerot = 0;
        rotatefaceuvs();
    }
    // Clears the key taken for this frame, so code that reads globalkey later does not act on it.
    globalkey = 0;
    dirstack_pop();
    showfacepicture();
    makefacetexture(1);
    pushglobaltextures();
}

// ---- the board, the crop and the head texture

void showfacepicture() {
    if (facepicture.pixels)
        sizetexmatupdate(facepicture.pixels, facepicture.width, facepicture.height, "movemain.lwo", "movemain");
}

void makefacetexture(int mode) {
    if (!facepicture.pixels || !facetexpicture.pixels) return;
    int w = facepicture.width, h = facepicture.height;
    // Crop units are 128ths of the picture. With a width of 320, edge 127 maps to 317; since edges
    // stop at 127, the result stays below the width.
    int sx0 = cropsx0 * w / 128, sy0 = cropsy0 * h / 128, sx1 = cropsx1 * w / 128, sy1 = cropsy1 * h / 128;
    const int last = facetexsize - 1;
    if (mode == 1) {
        resamplergbrect(&facepicture, &facetexpicture, sx0, sy0, sx1, sy1, 0, 0, last, last);
    } else {
        scalergbrect(&facepicture, &facetexpicture, sx0, sy0, sx1, sy1, 0, 0, last, last);
        // Each quick pass sets the countdown back to 50.
        facetexcountdown = 50;
    }
    sizetexmat(facetexpicture.pixels, facetexsize, facetexsize, headtarget());
    showeditorobjects(1);
}

void placemovebuts() {
    for (int row = 0; row < numcrophandles; row++) {
        movebut& m = movebuts[row];
        m.x = cropedge(m.xdir, cropsx0, cropsx1);
        m.y = cropedge(m.ydir, cropsy0, cropsy1);
        // The ratios can be changed as configuration variables, so zero is kept out of the
        // divisions. With ratios 1 and -1, crop position (0, 0) becomes the offset (-64, 64). Rows
        // without a node still get x and y.
        if (m.node && cropratx != 0 && cropraty != 0) {
            m.node->vel.x = float(m.x - cropmid) / cropratx;
            m.node->vel.y = float(m.y - cropmid) / cropraty;
        }
    }
    makefacetexture(0);
    pushglobaltextures();
}

int findmovebut(tree* node) {
    for (int row = 0; row < numcrophandles; row++)
        if (movebuts[row].node == node) return row;
    // This relies on errorbox not returning, as there is no row to give back.
    errorbox("err", "cant find movebut");
}

void movecrop(int row, int x, int y) {
    movebut& m = movebuts[row];
    int dx = x - m.x, dy = y - m.y;
    m.x = x;
    m.y = y;
    // An edge handle may not come closer than 16 units to the opposite edge: with cropsx1 at 100,
    // a request for 95 sets cropsx0 to 84. m.x holds the requested position until placemovebuts
    // sets it from the edge.
    if (m.xdir < 0) {
        cropsx0 = x;
        if (cropsx1 - x < mincrop) cropsx0 = cropsx1 - mincrop;
    } else if (m.xdir > 0) {
        cropsx1 = x;
        if (x - cropsx0 < mincrop) cropsx1 = cropsx0 + mincrop;
    }
    if (m.ydir < 0) {
        cropsy0 = y;
        if (cropsy1 - y < mincrop) cropsy0 = cropsy1 - mincrop;
    } else if (m.ydir > 0) {
        cropsy1 = y;
        if (y - cropsy0 < mincrop) cropsy1 = cropsy0 + mincrop;
    }
    // Only the middle handle goes on, and it shifts all four edges. Each edge is clamped by
    // itself, so pushing against the border narrows the crop: 20 to 80 moved by -30 becomes 0 to
    // 50.
    if (m.xdir != 0 || m.ydir != 0) return;
    cropsx0 = std::clamp(cropsx0 + dx, 0, cropmax);
    cropsx1 = std::clamp(cropsx1 + dx, 0, cropmax);
    cropsy0 = std::clamp(cropsy0 + dy, 0, cropmax);
    cropsy1 = std::clamp(cropsy1 + dy, 0, cropmax);
    // Restores the minimum size at the border being pushed: 0 to 10 becomes 0 to 16, and 120 to
    // 127 becomes 111 to 127.
    if (cropsx1 - cropsx0 < mincrop) {
        if (x < cropmid) cropsx1 = mincrop;
        if (x > cropmid) cropsx0 = cropmax - mincrop;
    }
    if (cropsy1 - cropsy0 < mincrop) {
        if (y < cropmid) cropsy1 = mincrop;
        if (y > cropmid) cropsy0 = cropmax - mincrop;
    }
}

void dragmovebut(tree* node) {
    int row = findmovebut(node);
    // The mouse position becomes a node offset and then crop units. placemovebuts writes the
    // offset back from the limited edges, so a handle pulled too far returns to its edge.
    node->vel.x = (float(globalmx640) - movebutcentx) * movebutratx;
    node->vel.y = (float(globalmy480) - movebutcenty) * movebutraty;
    int x = std::clamp(int(cropratx * node->vel.x + cropmid), 0, cropmax);
    int y = std::clamp(int(cropraty * node->vel.y + cropmid), 0, cropmax);
    movecrop(row, x, y);
    placemovebuts();
}

void but_move(int, tree* t) { dragmovebut(t); }

// ---- rotation

void rotatefaceuvs() {
    tree* skater = findtreebody("skater2.lwo");
    mat* m = findmat(skater, "head");
    body& b = bodies[skater->bodyid];
    // Materials and groups share their index, so the material's place in the array finds the
    // head's vertices.
    int gi = static_cast<int>(m - b.mats);
    if (gi < 0 || gi >= b.ngroup) errorbox("err", "tree %s has no group for surf 'head'", skater->name);
    const group& g = b.groups[gi];
    // A body type outside the table uses slot 0.
    int type = bodytype >= 0 && bodytype < numbodytypes ? bodytype : 0;
    headuvs& s = saveduvs[type];
    if (!s.saved) {
        if (g.nvert > maxheaduvs) errorbox("err", "too many uvs");
        s.n = g.nvert;
        for (int i = 0; i < s.n; i++) s.uv[i] = b.texels[g.vert + i];
        s.saved = 1;
    }
    float a = static_cast<float>(curfacerot) * degtorad;
    float c = std::cos(a), sn = std::sin(a);
    // Both counts limit the loop, so neither the saved copy nor the current group is overrun if
    // they differ. With the centre at (0.5, 0.5), a turn of 90 degrees takes (1, 0.5) to (0.5, 0).
    for (int i = 0; i < s.n && i < g.nvert; i++) {
        float du = s.uv[i].u - offu, dv = s.uv[i].v - offv;
        b.texels[g.vert + i].u = du * c + dv * sn + offu;
        b.texels[g.vert + i].v = dv * c - du * sn + offv;
    }
    facetexcountdown = 50;
}

namespace {

// A degree either way, round the circle; the turntable stops.
void turnface(int step) {
    // The added full turn keeps the remainder from being negative: 0 - 1 gives 359, and 359 + 1
    // gives 0.
    curfacerot = ((curfacerot + step) % turn + turn) % turn;
    stopskaterspin();
    rotatefaceuvs();
}

}  // namespace

void but_rotleft(int, tree*) { turnface(-1); }

void but_rotright(int, tree*) { turnface(1); }
