// The player's skater as a costume: the costume groups with their picture
// lists, the textures built from them at run time, the skin and hair tints
// of palettised pictures, the four body types, the default colours and the
// costume buttons of the create-skater screen.
#pragma once
#include <cstdint>

#include "scene/picture.h"

struct tree;

constexpr int numbodytypes = 4;

// One texture built at run time for a named surface of an object.
struct globaltexture {
    const char* object;
    const char* surface;
    uint32_t colourkey;   // 1: black is transparent
    int32_t width;        // the texture's size, set when the buffer is made
    int32_t height;
    uint16_t* pixels;     // in the texture's format; null until built
    char** pictures;      // the surface's picture list; null until loaded
    int npictures;
};

struct costumegroup {
    globaltexture* targets;  // ended by a record without surface
    uint32_t numtgas;        // number of choices
    uint32_t current;        // the chosen picture
};

// The groups: leotard, skirt, boots, none, head, arms and legs, hair; the
// table ends with a group without targets.
enum costumegroupid { grp_leotard, grp_skirt, grp_boots, grp_none, grp_head, grp_limbs, grp_hair };
constexpr int numcostumegroups = 7;
extern costumegroup costumegroups[numcostumegroups + 1];
// The head's target (group 4), which the face picture becomes.
globaltexture* headtarget();

// The body type in use, 0..3 (skater2.lwo .. skater5.lwo), and the bodies.
extern int bodytype;
extern int bodyids[numbodytypes];
// Frames until the fine face texture is rebuilt.
extern int facetexcountdown;
// The skirt's opacity: 128 for a half-transparent skirt picture ("!name").
extern int skirttrans;
// The group the part buttons change: -1 none, 0 leotard, 1 skirt, 2 boots.
extern int costumepartsel;

// Folder costume: reads every target's "<surface>.scr".
void loadcostumescripts();
void freecostumescripts();
// Builds every target's pixels from its chosen picture.
void applycostume();
// Copies every built buffer into its surface of the current scene.
void pushglobaltextures();
void globaltotexture(const char* object, const char* surface, const uint16_t* pixels, int* width, int* height);
// Converts a picture into the target's buffer at its surface's texture size.
void sizetexmat(const picture24* picture, int width, int height, globaltexture* target);
// Converts a picture straight into a surface's texture; nothing without one.
void sizetexmatupdate(const picture24* picture, int width, int height, const char* object, const char* surface);
void freeglobaltextures();
void setskirtalpha();
int ishairsurface(const char* surface);

// Palette tints; the palette holds 256 entries of blue, green, red. Each
// colour byte is a scale in 1/128 units.
void tintpalskin(uint8_t* palette, int red, int green, int blue);
void tintpalskinhair(uint8_t* palette, int red, int green, int blue, int hairred, int hairgreen, int hairblue);

// Cycles the choice of group costumepartsel: 1 next, 2 previous, 3 next
// design, 4 previous design, 5 next variant, 6 previous variant (designs
// come in groups of four variants).
void nextcostumepart(int mode);
// The index nextcostumepart moves to; -1 when a design mode meets a count
// that is no multiple of four.
int cyclechoice(int current, int count, int mode);

// Loads the four skater bodies from folder routine.
void loadbodies();
// Puts the body of the current type on the scene's skater, with its skirt
// and placement scales.
void setbodytype();

void savedefaultcolors();
void restoredefaultcolors();

// Body type 0, the default face and colours; the costume choices stay.
void restoredefaultskater(int mousebuttons, tree* t);

// The costume buttons.
void but_skirt(int mousebuttons, tree* t);
void but_leot(int mousebuttons, tree* t);
void but_acess(int mousebuttons, tree* t);
void but_skate(int mousebuttons, tree* t);
void but_body(int mousebuttons, tree* t);

// Configuration variables (rows of the game's table): the skin and hair
// colours, the last costume choice, the crop rectangle of the face in 1/128
// units, the eyedropper's area on the screen (640 x 480 units) and its last
// texel, the rest pose of the create-skater screen.
extern uint8_t skinred, skingreen, skinblue, hairred, hairgreen, hairblue;
extern int curcost;
extern int cropsx0, cropsy0, cropsx1, cropsy1, cropdx0, cropdy0, cropdx1, cropdy1, cropx, cropy;
extern int restpage2;
extern float skirtscale0x, skirtscale0y, skirtscale0z, skirtscale1x, skirtscale1y, skirtscale1z, skirtscale2x,
    skirtscale2y, skirtscale2z, skirtscale3x, skirtscale3y, skirtscale3z;
extern float skirtoffset0x, skirtoffset0y, skirtoffset0z, skirtoffset1x, skirtoffset1y, skirtoffset1z,
    skirtoffset2x, skirtoffset2y, skirtoffset2z, skirtoffset3x, skirtoffset3y, skirtoffset3z;
extern float bodyscale0x, bodyscale0y, bodyscale0z, bodyscale1x, bodyscale1y, bodyscale1z, bodyscale2x,
    bodyscale2y, bodyscale2z, bodyscale3x, bodyscale3y, bodyscale3z;
