// The player's skater on the screens that show it: the four body types and
// their placement in the current scene.
#pragma once

constexpr int numbodytypes = 4;

// The body type in use, 0..3 (skater2.lwo .. skater5.lwo), and the bodies.
extern int bodytype;
extern int bodyids[numbodytypes];
// Frames until the fine face texture is rebuilt.
extern int facetexcountdown;

// Loads the four skater bodies from folder routine.
void loadbodies();
// Puts the body of the current type on the scene's skater, with its skirt
// and placement scales.
void setbodytype();
