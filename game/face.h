// The player's face: a picture scanned or loaded from folder faces, shown
// on the create-skater screen's board, cropped with nine handles, turned by
// whole degrees and made into the 64 x 64 texture of the skater's head.
#pragma once
#include <cstdint>

#include "scene/picture.h"

struct tree;

// The face picture (blue, green, red, rows top-down); pixels null: none.
extern rgbimage facepicture;
// The cropped face that becomes the head texture, 64 x 64.
constexpr int facetexsize = 64;
extern rgbimage facetexpicture;

// Counts the changes of the face picture (each new face frees the old one).
extern uint32_t faceversion;
void freefacepicture();

// "Scan A Face" and "Load A Face".
void but_scan(int mousebuttons, tree* t);
void but_loadfce(int mousebuttons, tree* t);
// One picture from the scanner into facepicture; a white 320 x 200 picture
// when nothing usable came, or it is larger than the screen.
void scanface();
// Copies a bottom-up 24-bit bitmap into a top-down picture.
void dibtorgb(const uint8_t* dib, uint8_t* dst, int width, int height, int stride);
// A picture larger than the resamplers take is reduced until it fits.
void fitfacepicture();

// Puts the face on the board ("movemain" of movemain.lwo).
void showfacepicture();
// The head texture from the crop: mode 0 quick (and a fine one follows),
// mode 1 fine. Shows the editor objects.
void makefacetexture(int mode);
// Puts the nine handles where the crop edges are, then a quick texture.
void placemovebuts();
// The handle row (0..8) of a node; none is fatal.
int findmovebut(tree* node);
// Moves the crop edges of handle row as the handle goes to (x, y) (crop
// units 0..127, from where the row was).
void movecrop(int row, int x, int y);
void dragmovebut(tree* node);
void but_move(int mousebuttons, tree* t);

// Turns the head's texture coordinates by curfacerot degrees about
// (offu, offv), always from the unturned coordinates of the body type.
void rotatefaceuvs();
void but_rotleft(int mousebuttons, tree* t);
void but_rotright(int mousebuttons, tree* t);


// Configuration variables (rows of the game's table): the head's rotation,
// its centre, and how crop units, handle offsets and the mouse map onto
// each other.
extern int curfacerot;
extern float offu, offv;
extern float cropratx, cropraty;
extern float movebutcentx, movebutcenty, movebutratx, movebutraty;
