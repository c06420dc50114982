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

// Configuration variables (rows of the game's table).
extern float skirtscale0x, skirtscale0y, skirtscale0z, skirtscale1x, skirtscale1y, skirtscale1z, skirtscale2x,
    skirtscale2y, skirtscale2z, skirtscale3x, skirtscale3y, skirtscale3z;
extern float skirtoffset0x, skirtoffset0y, skirtoffset0z, skirtoffset1x, skirtoffset1y, skirtoffset1z,
    skirtoffset2x, skirtoffset2y, skirtoffset2z, skirtoffset3x, skirtoffset3y, skirtoffset3z;
extern float bodyscale0x, bodyscale0y, bodyscale0z, bodyscale1x, bodyscale1y, bodyscale1z, bodyscale2x,
    bodyscale2y, bodyscale2z, bodyscale3x, bodyscale3y, bodyscale3z;
