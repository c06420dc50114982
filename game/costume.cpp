#include "game/costume.h"

#include "engine/dirstack.h"
#include "game/configvars.h"
#include "game/face.h"
#include "game/states.h"
#include "scene/tree.h"

// Configuration variables (rows of the game's table).
float skirtscale0x, skirtscale0y, skirtscale0z, skirtscale1x, skirtscale1y, skirtscale1z, skirtscale2x, skirtscale2y,
    skirtscale2z, skirtscale3x, skirtscale3y, skirtscale3z;
float skirtoffset0x, skirtoffset0y, skirtoffset0z, skirtoffset1x, skirtoffset1y, skirtoffset1z, skirtoffset2x,
    skirtoffset2y, skirtoffset2z, skirtoffset3x, skirtoffset3y, skirtoffset3z;
float bodyscale0x, bodyscale0y, bodyscale0z, bodyscale1x, bodyscale1y, bodyscale1z, bodyscale2x, bodyscale2y,
    bodyscale2z, bodyscale3x, bodyscale3y, bodyscale3z;

int bodytype = 0;
int bodyids[numbodytypes] = {-1, -1, -1, -1};
int facetexcountdown = 0;

namespace {

const char* const skaterobjects[numbodytypes] = {"skater2.lwo", "skater3.lwo", "skater4.lwo", "skater5.lwo"};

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

int currentbodytype() { return bodytype >= 0 && bodytype < numbodytypes ? bodytype : 0; }

}  // namespace

void loadbodies() {
    dirstack_push("routine");
    for (int i = 0; i < numbodytypes; i++) {
        tree* t = newtreeobj(0, skaterobjects[i]);
        bodyids[i] = t->bodyid;
        killtree(t);
    }
    dirstack_pop();
}

void setbodytype() {
    int type = currentbodytype();
    tree* skater = findtreebody("skater2.lwo");
    settreebody(skater, bodyids[type]);
    bindbones(skater);
    rotatefaceuvs();

    tree* skirt = findtreebody("skirt.lwo");
    skirt->scalestep = skirtscales[type].get();
    skirt->vel = skirtoffsets[type].get();

    tree* place = findtree(curstate == 10 || curstate == 11 ? "bodheadingnull" : "loconull");
    if (curstate == 3 || curstate == 9)
        place->scalestep = vec{1, 1, 1, 0};
    else
        place->scalestep = bodyscales[type].get();
}
