// The create-skater screen (state 2, folder crskater): the skater on her
// turntable with the costume, face and colour buttons.
#pragma once
#include <cstdint>

struct tree;

// The screen's objects: rows 0-8 are the crop handles (xdir, ydir: -1 the
// low edge, 1 the high edge, 0 the middle; x, y the handle in crop units),
// rows 0-20 the editor objects that show only with a face, rows 21 and 22
// the rotation arrows again, for the snapshot.
struct movebut {
    const char* object;
    int32_t xdir, ydir;
    int32_t x, y;
    tree* node;
};
constexpr int numcrophandles = 9;
constexpr int numeditorobjects = 21;
constexpr int nummovebuts = 23;
extern movebut movebuts[nummovebuts];
constexpr int movebut_movecrop = 12;
constexpr int movebut_snaprotleft = 21;
constexpr int movebut_snaprotright = 22;

// The eyedropper: which colour it picks (1 skin, 0 hair) and its cursor.
constexpr int pickskin = 1, pickhair = 0;
constexpr int eyedropskin = 10, eyedrophair = 11;
extern int picktarget;
extern int eyedropcursor;
extern float skaterspin;
extern int lastmousex;
extern int snapcountdown;

// Shows or hides the editor objects (rows 0-20).
void showeditorobjects(int visible);
// Stops the turntable.
void stopskaterspin();

// Picks the skin or hair colour from the face texel under the mouse, in
// screen units of 640 x 480; nothing outside the crop preview.
void eyedropper(int mousex, int mousey);

void crskater_init();
void crskater_run();
void crskater_exit();

void but_skaterspin(int mousebuttons, tree* t);
void but_skin(int mousebuttons, tree* t);
void but_hair(int mousebuttons, tree* t);
void but_cropborder(int mousebuttons, tree* t);
void crskater_snapshot(int mousebuttons, tree* t);
