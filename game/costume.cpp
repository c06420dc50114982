/*
 * Dresses the skater in two stages: pictures named in per-surface lists are converted into 16-bit
 * buffers kept in the costumegroups table, and those buffers are then copied into the textures of
 * the scene. loadcostumescripts fills the lists, applycostume builds the buffers and
 * pushglobaltextures copies them, so a new choice or colour shows only after the last two have run
 * in that order. The body is separate: loadbodies must have filled bodyids before setbodytype puts
 * one on the scene's skater. The skin and hair colours are shared state, read while a palettised
 * picture is being built.
 */
#include "game/costume.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/listfile.h"
#include "engine/memory.h"
#include "engine/texture.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "game/crskater.h"
#include "game/face.h"
#include "game/states.h"
#include "scene/body.h"
#include "scene/imagefile.h"
#include "scene/pixconv.h"
#include "scene/tree.h"

// Configuration variables (rows of the game's table).
uint8_t skinred, skingreen, skinblue, hairred, hairgreen, hairblue;
int curcost;
// The source crop starts as 0 to 127 on both axes, which is the whole face in its 1/128 units.
int cropsx0, cropsy0, cropsx1 = 127, cropsy1 = 127, cropdx0, cropdy0, cropdx1, cropdy1, cropx, cropy;
int restpage2 = 1;
// Without an initialiser these start at zero, and setbodytype copies them as they are, so the
// scales need their values before it runs.
float skirtscale0x, skirtscale0y, skirtscale0z, skirtscale1x, skirtscale1y, skirtscale1z, skirtscale2x, skirtscale2y,
    skirtscale2z, skirtscale3x, skirtscale3y, skirtscale3z;
float skirtoffset0x, skirtoffset0y, skirtoffset0z, skirtoffset1x, skirtoffset1y, skirtoffset1z, skirtoffset2x,
    skirtoffset2y, skirtoffset2z, skirtoffset3x, skirtoffset3y, skirtoffset3z;
float bodyscale0x, bodyscale0y, bodyscale0z, bodyscale1x, bodyscale1y, bodyscale1z, bodyscale2x, bodyscale2y,
    bodyscale2z, bodyscale3x, bodyscale3y, bodyscale3z;

int bodytype = 0;
// -1 until loadbodies has stored the number of each type's body; the index is the body type.
int bodyids[numbodytypes] = {-1, -1, -1, -1};
int facetexcountdown = 0;
int skirttrans = 255;
int costumepartsel = -1;

namespace {

// The third field is colourkey, so "torso frnt" drops black while "body" keeps it. The empty
// record at the end has a null surface, which stops the loops over a list.
globaltexture leotard[] = {{"skater2.lwo", "torso frnt", 1}, {"skater2.lwo", "body", 0}, {}};
globaltexture skirt[] = {{"skirt.lwo", "skirt", 1}, {}};
globaltexture boots[] = {{"skater2.lwo", "SKATE", 1},      {"skater2.lwo", "SKATERT", 1},
                         {"skater2.lwo", "SKATELT", 1},    {"skater2.lwo", "SKATETOPRT", 1},
                         {"skater2.lwo", "SKATETOPLfT", 1}, {"skater2.lwo", "SKATETOE", 1},
                         {"skater2.lwo", "SKATEBOTTOM", 1}, {}};
// Only the end record: the group keeps its place in the numbering but has no surface to build. A
// null pointer in the table instead would end the walk there and cut off the head, the limbs and
// the hair.
globaltexture nothing[] = {{}};
globaltexture head[] = {{"skater2.lwo", "head", 0}, {}};
globaltexture limbs[] = {{"skater2.lwo", "armrt", 0},
                         {"skater2.lwo", "armlft", 0},
                         {"skater2.lwo", "leglft", 0},
                         {"skater2.lwo", "legrt", 0},
                         {}};
globaltexture hair[] = {{"skater2.lwo", "hairtie", 0}, {"skater2.lwo", "side", 0}, {}};

const char* const skaterobjects[numbodytypes] = {"skater2.lwo", "skater3.lwo", "skater4.lwo", "skater5.lwo"};

constexpr int halftrans = 128;
constexpr int opaque = 255;
// Picks the pixel format out of a material's flags, so that a converted buffer has the same layout
// as the texture it is copied into.
constexpr uint32_t formatbits = texfmt4444 | texfmt1555 | texfmt565;

// Holds pointers rather than values, so that get returns what the variables contain at the moment
// of the call.
struct vecvars {
    float *x, *y, *z;
    vec get() const { return vec{*x, *y, *z, 0}; }
};

const vecvars skirtscales[numbodytypes] = {
    {&skirtscale0x, &skirtscale0y, &skirtscale0z},
    {&skirtscale1x, &skirtscale1y, &skirtscale1z},
    {&skirtscale2x, &skirtscale2y, &skirtscale2z},
    {&skirtscale3x, &skirtscale3y, &skirtscale3z},
};
const vecvars skirtoffsets[numbodytypes] = {
    {&skirtoffset0x, &skirtoffset0y, &skirtoffset0z},
    {&skirtoffset1x, &skirtoffset1y, &skirtoffset1z},
    {&skirtoffset2x, &skirtoffset2y, &skirtoffset2z},
    {&skirtoffset3x, &skirtoffset3y, &skirtoffset3z},
};
const vecvars bodyscales[numbodytypes] = {
    {&bodyscale0x, &bodyscale0y, &bodyscale0z},
    {&bodyscale1x, &bodyscale1y, &bodyscale1z},
    {&bodyscale2x, &bodyscale2y, &bodyscale2z},
    {&bodyscale3x, &bodyscale3y, &bodyscale3z},
};

uint8_t defaultcolours[6];

// An out-of-range type counts as 0 without being corrected: with bodytype 7 this gives 0 and
// bodytype stays 7. The lookups by type use this result to stay within the four entries.
int currentbodytype() { return bodytype >= 0 && bodytype < numbodytypes ? bodytype : 0; }

// Calls f with each surface record and its group, in table order. The outer loop ends at null
// targets and the inner one at a null surface, so both kinds of end record must stay in place.
template <typename fn>
void eachtarget(fn f) {
    for (costumegroup* g = costumegroups; g->targets; g++)
        for (globaltexture* t = g->targets; t->surface; t++) f(*g, *t);
}

bool isskirt(const globaltexture& t) { return std::strcmp(t.object, "skirt.lwo") == 0; }

int clampbyte(int v, int low) { return std::clamp(v, low, 255); }

// ext must be given in lower case and with its dot. The cast to unsigned char is needed because
// tolower is undefined for the negative values a plain char can hold.
bool lowerext(const char* name, const char* ext) {
    std::string e;
    extname(e, name);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e == ext;
}

bool canopen(const char* name) {
    FILE* f = fopendata(name, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// A palettised picture, tinted by the skin (and on hair, the hair) colours
// and expanded to 24 bits; null after a box when it cannot be read.
picture24* readtinted(const globaltexture& t, const char* name, int* width, int* height) {
    uint8_t palette[768];
    std::string error;
    uint8_t* indices = loadpcx(name, palette, width, height, error);
    if (!indices) {
        warnbox("err", "can't read the costume picture '%s': %s", name, error.c_str());
        return nullptr;
    }
    // Tinting the palette colours all the pixels that use it at once, so it has to come before
    // pal8to24 turns the indices into colours. The caller frees the returned picture.
    picture24* picture = newpicture(*width, *height);
    if (ishairsurface(t.surface))
        tintpalskinhair(palette, skinred, skingreen, skinblue, hairred, hairgreen, hairblue);
    else
        tintpalskin(palette, skinred, skingreen, skinblue);
    pal8to24(indices, palette, *width, *height, picture);
    memfree(indices);
    return picture;
}

// A TGA or JPEG costume picture; null after a box when it cannot be read.
picture24* readplain(const char* name, int* width, int* height) {
    bool jpeg = lowerext(name, ".jpg");
    std::string zed;
    stemname(zed, name);
    zed += ".zed";
    // A picture that is not a JPEG may also be present as a .zed file of the same stem, so
    // boot.tga passes when only boot.zed can be opened. A JPEG must exist under its own name.
    if (!canopen(name) && (jpeg || !canopen(zed.c_str()))) {
        warnbox("err", "can't find the costume picture '%s'", name);
        return nullptr;
    }
    picture24* picture = readimage(name, width, height);
    // The JPEG reader has said what went wrong.
    if (!picture && !jpeg) warnbox("err", "can't read the costume picture '%s'", name);
    return picture;
}

// The last letter chooses the reader: a name ending in x, such as one with .pcx, is read as
// palettised and tinted. For other skirt pictures a leading ! is a mark and not part of the file
// name: !lace.tga sets skirttrans to 128 and opens lace.tga, while plain lace.tga sets it back to
// 255.
picture24* readcostumepicture(const globaltexture& t, const char* name, int* width, int* height) {
    size_t n = std::strlen(name);
    if (n > 0 && (name[n - 1] == 'x' || name[n - 1] == 'X')) return readtinted(t, name, width, height);
    if (isskirt(t)) {
        bool half = name[0] == '!';
        skirttrans = half ? halftrans : opaque;
        setskirtalpha();
        if (half) name++;
    }
    return readplain(name, width, height);
}

// With pixels null again, the next sizetexmat takes the size from the texture anew and allocates a
// fresh buffer.
void freetarget(globaltexture& t) {
    memfree(t.pixels);
    t.pixels = nullptr;
    t.width = t.height = 0;
}

}  // namespace

// The order must match costumegroupid, because the groups are indexed by it.
costumegroup costumegroups[numcostumegroups + 1] = {
    {leotard, 0, 0}, {skirt, 0, 0}, {boots, 0, 0}, {nothing, 0, 0},
    {head, 0, 0},    {limbs, 0, 0}, {hair, 0, 0},  {nullptr, 0, 0},
};

globaltexture* headtarget() { return &costumegroups[grp_head].targets[0]; }

// ---- picture lists

void loadcostumescripts() {
    dirstack_push("costume");
    for (costumegroup* g = costumegroups; g->targets; g++) {
        bool first = true;
        for (globaltexture* t = g->targets; t->surface; t++) {
            std::string name = std::string(t->surface) + ".scr";
            // The lists of an earlier call are released first, so the scripts can be read again.
            freelist(t->pictures, t->npictures);
            int count = 0;
            t->pictures = readlistfile(name.c_str(), &count);
            t->npictures = count;
            // One index, current, picks from the lists of all surfaces in a group, so the lists
            // must be equally long. The first sets numtgas and a later one that differs is an
            // error. Choice 2 of the boots, for example, takes the third picture from each of
            // seven lists.
            if (first)
                g->numtgas = static_cast<uint32_t>(count);
            else if (g->numtgas != static_cast<uint32_t>(count))
                errorbox("err", "mismatched numtgas in script '%s'", name.c_str());
            first = false;
        }
    }
    dirstack_pop();
}

void freecostumescripts() {
    eachtarget([](costumegroup&, globaltexture& t) {
        // numtgas and current keep their values, so it is the null list that tells applycostume
        // there is nothing to build from.
        freelist(t.pictures, t.npictures);
        t.pictures = nullptr;
        t.npictures = 0;
    });
}

// ---- building the textures

void applycostume() {
    dirstack_push("costume");
    eachtarget([](costumegroup& g, globaltexture& t) {
        // A surface without choices is passed over, so a face already converted into the head's
        // buffer stays there when the head's list is empty.
        if (!t.pictures || g.numtgas == 0) return;
        // A choice from other lists than these starts again at the first.
        if (g.current >= g.numtgas) g.current = 0;
        int w = 0, h = 0;
        picture24* picture = readcostumepicture(t, t.pictures[g.current], &w, &h);
        // After a failed read the buffer keeps the picture it had.
        if (!picture) return;
        sizetexmat(picture, w, h, &t);
        memfree(picture);
    });
    dirstack_pop();
}

void pushglobaltextures() {
    eachtarget([](costumegroup&, globaltexture& t) {
        // Buffers not yet built are skipped, since globaltotexture treats a null one as an error.
        // The buffers survive the copy, so the same costume can be pushed again into another
        // scene's textures.
        if (t.pixels) globaltotexture(t.object, t.surface, t.pixels, &t.width, &t.height);
    });
}

void globaltotexture(const char* object, const char* surface, const uint16_t* pixels, int* width, int* height) {
    if (!pixels) errorbox("err", "noglobaltexture");
    mat* m = findmat(findtreebody(object), surface);
    int w = 0, h = 0;
    uint16_t* texels = matinfo(m, &w, &h, nullptr);
    // The copy does not scale, so the sizes must be equal: a 128x64 buffer cannot go into a 64x64
    // texture. When a texture's size has changed, freeglobaltextures and a new build have to come
    // first.
    if (w != *width || h != *height) errorbox("err", "global tex size mismatch");
    if (!texels) return;
    std::memcpy(texels, pixels, size_t(w) * size_t(h) * 2);
    updatetex(m);
}

void sizetexmat(const picture24* picture, int width, int height, globaltexture* target) {
    if (!picture) {
        warnbox("err", "wheres the tga data! 'sizetexmat'");
        return;
    }
    mat* m = findmat(findtreebody(target->object), target->surface);
    int w = 0, h = 0;
    matinfo(m, &w, &h, nullptr);
    // The buffer is made once, at the size of the surface's texture, and reused for later pictures
    // whatever their own size. The texture itself is not touched here; that is left to
    // pushglobaltextures.
    if (!target->pixels) {
        target->width = w;
        target->height = h;
        target->pixels = static_cast<uint16_t*>(memalloc(w * h * 2));
    }
    uint32_t format = m->mhflags & formatbits;
    superconvert24to16(picture, width, height, nullptr, 0, 0, target->colourkey ? convcolourkey : 0, &target->pixels,
                       &target->width, &target->height, &format, nullptr, 0);
    if (isskirt(*target) && std::strcmp(target->surface, "skirt") == 0) {
        m->mtrans = skirttrans;
        setskirtalpha();
    }
}

// Writes into the texture itself and keeps no buffer, so a later pushglobaltextures replaces the
// result if the same surface has a built buffer.
void sizetexmatupdate(const picture24* picture, int width, int height, const char* object, const char* surface) {
    if (!picture) return;
    mat* m = findmat(findtreebody(object), surface);
    int w = 0, h = 0;
    uint16_t* texels = matinfo(m, &w, &h, nullptr);
    if (!texels) return;
    uint32_t format = m->mhflags & formatbits;
    superconvert24to16(picture, width, height, nullptr, 0, 0, 0, &texels, &w, &h, &format, nullptr, 0);
    updatetex(m);
}

void freeglobaltextures() {
    eachtarget([](costumegroup&, globaltexture& t) { freetarget(t); });
}

// Changes the opacity on the material alone, without rebuilding a texture. The scene must already
// hold the skirt object.
void setskirtalpha() { findmat(findtreebody("skirt.lwo"), "skirt")->mtrans = skirttrans; }

int ishairsurface(const char* surface) {
    return std::strcmp(surface, "hairtie") == 0 || std::strcmp(surface, "side") == 0 ? 1 : 0;
}

// ---- tints

void tintpalskin(uint8_t* palette, int red, int green, int blue) {
    // The factors stand in the palette's own order, blue first.
    const int k[3] = {blue, green, red};
    // Entries 0 to 28 are scaled, and a factor of 128 leaves a value as it is: 200 with factor 96
    // becomes 150. Results are held between 8 and 255.
    for (int e = 0; e <= 28; e++)
        for (int c = 0; c < 3; c++) palette[e * 3 + c] = uint8_t(clampbyte(palette[e * 3 + c] * k[c] / 128, 8));
    // Entries 32 to 63 are mixed instead: one quarter old value and three quarters colour, so 200
    // with 96 gives (200 + 288) / 4 = 122. The other entries keep their colours.
    for (int e = 32; e <= 63; e++)
        for (int c = 0; c < 3; c++) palette[e * 3 + c] = uint8_t(clampbyte((palette[e * 3 + c] + 3 * k[c]) / 4, 8));
}

// Skin scales entries 0 to 28 as in tintpalskin, but here a result may fall to 0, and 32 to 63 are
// left alone. Hair scales 64 to 95: 100 with factor 192 becomes 150. The ranges do not overlap, so
// the order of the loops does not matter.
void tintpalskinhair(uint8_t* palette, int red, int green, int blue, int hairred, int hairgreen, int hairblue) {
    const int skin[3] = {blue, green, red}, hairk[3] = {hairblue, hairgreen, hairred};
    for (int e = 0; e <= 28; e++)
        for (int c = 0; c < 3; c++) palette[e * 3 + c] = uint8_t(clampbyte(palette[e * 3 + c] * skin[c] / 128, 0));
    for (int e = 64; e <= 95; e++)
        for (int c = 0; c < 3; c++) palette[e * 3 + c] = uint8_t(clampbyte(palette[e * 3 + c] * hairk[c] / 128, 0));
}

// ---- cycling the choices

int cyclechoice(int c, int n, int mode) {
    // Without this, mode 2 on an empty list would give -1, which nextcostumepart takes for the
    // multiple-of-four error.
    if (n <= 0) return 0;
    if (mode >= 3 && mode <= 6 && n % 4 != 0) return -1;
    switch (mode) {
    case 1: return c + 1 >= n ? 0 : c + 1;
    case 2: return c - 1 < 0 ? n - 1 : c - 1;
    case 3:
        // Clearing the low two bits lands on the first variant of the next design: with n 12, 6
        // becomes 8, while 9 becomes 12 and wraps to 0.
        c = (c + 4) & ~3;
        return c >= n ? c - n : c;
    // With n 12, 6 becomes 0, and 2 becomes -4 and wraps to 8. The result is again the first
    // variant of a design.
    case 4:
        c = (c - 4) & ~3;  // rounds down, also below zero
        return c < 0 ? c + n : c;
    case 5:
        // The design stays the same: 5 becomes 6, while 7 becomes 8, which belongs to the next
        // design, and is taken back to 4.
        c++;
        return c % 4 == 0 ? c - 4 : c;
    case 6:
        // Low bits of 3 show that the step left the design at its lower end: 4 becomes 3 and then
        // 7, and 0 becomes -1 and then 3.
        c--;
        return (c & 3) == 3 ? c + 4 : c;
    default: return c;
    }
}

void nextcostumepart(int mode) {
    // Button values that lead to no mode are dropped here too, such as 3 in but_acess, which asks
    // for mode 7.
    if (costumepartsel < 0 || costumepartsel >= numcostumegroups || mode < 1 || mode > 6) return;
    costumegroup& g = costumegroups[costumepartsel];
    int c = cyclechoice(static_cast<int>(g.current), static_cast<int>(g.numtgas), mode);
    if (c < 0) errorbox("err", "leatard not a multiple of 4!");
    g.current = static_cast<uint32_t>(c);
    curcost = c;
    // This rebuilds the surfaces of all groups that have choices, not just those of the changed
    // one.
    applycostume();
    pushglobaltextures();
}

void but_skirt(int mousebuttons, tree*) {
    costumepartsel = grp_skirt;
    nextcostumepart(mousebuttons);
}

void but_leot(int mousebuttons, tree*) {
    costumepartsel = grp_leotard;
    // Button values 1 and 2 become modes 3 and 4, which step through designs. but_acess adds 4
    // instead and so steps through the variants of the same leotard.
    nextcostumepart(mousebuttons + 2);
}

void but_acess(int mousebuttons, tree*) {
    costumepartsel = grp_leotard;
    nextcostumepart(mousebuttons + 4);
}

void but_skate(int mousebuttons, tree*) {
    costumepartsel = grp_boots;
    nextcostumepart(mousebuttons);
}

void but_body(int mousebuttons, tree*) {
    // Adding 3 modulo 4 steps back without going negative: type 0 goes to 3.
    bodytype = (currentbodytype() + (mousebuttons == 1 ? 1 : numbodytypes - 1)) % numbodytypes;
    setbodytype();
}

// ---- bodies

void loadbodies() {
    dirstack_push("routine");
    for (int i = 0; i < numbodytypes; i++) {
        // The tree serves only to get the body loaded; its number is kept for setbodytype and the
        // tree is dropped.
        tree* t = newtreeobj(0, skaterobjects[i]);
        bodyids[i] = t->bodyid;
        killtree(t);
    }
    dirstack_pop();
}

void setbodytype() {
    int type = currentbodytype();
    tree* skater = findtreebody("skater2.lwo");
    // The body is exchanged before bindbones runs, so that the bones are bound to the new one.
    settreebody(skater, bodyids[type]);
    bindbones(skater);
    rotatefaceuvs();

    tree* skirttree = findtreebody("skirt.lwo");
    // The skirt is an object of its own, so it gets a scale and an offset to fit the body; the
    // offset travels in vel.
    skirttree->scalestep = skirtscales[type].get();
    skirttree->vel = skirtoffsets[type].get();

    // The state decides which node carries the body's scale. States 3 and 9 write a scale of 1
    // rather than skipping the step, so no earlier scale remains on the node.
    tree* place = findtree(curstate == 10 || curstate == 11 ? "bodheadingnull" : "loconull");
    if (curstate == 3 || curstate == 9)
        place->scalestep = vec{1, 1, 1, 0};
    else
        place->scalestep = bodyscales[type].get();
}

// ---- colours and the default skater

void savedefaultcolors() {
    const uint8_t now[6] = {skinred, skingreen, skinblue, hairred, hairgreen, hairblue};
    std::memcpy(defaultcolours, now, sizeof defaultcolours);
}

void restoredefaultcolors() {
    skinred = defaultcolours[0];
    skingreen = defaultcolours[1];
    skinblue = defaultcolours[2];
    hairred = defaultcolours[3];
    hairgreen = defaultcolours[4];
    hairblue = defaultcolours[5];
}

void restoredefaultskater(int, tree*) {
    bodytype = 0;
    // The old buffers go first, so that the default face gets a head buffer of the current
    // texture's size.
    freeglobaltextures();
    freefacepicture();
    dirstack_push("routine");
    int w = 0, h = 0;
    picture24* face = readimage("drnfce3.tga", &w, &h);
    sizetexmat(face, w, h, headtarget());
    memfree(face);
    dirstack_pop();
    // The colours must be back before applycostume, which tints the palettised pictures with them.
    restoredefaultcolors();
    applycostume();
    pushglobaltextures();
    setbodytype();
    showeditorobjects(0);
    facetexcountdown = 0;
    // setbodytype has already called rotatefaceuvs, but with the old rotation, so it is called
    // again once the rotation is 0.
    curfacerot = 0;
    rotatefaceuvs();
}
