#include "game/face.h"

#include <cmath>

#include "engine/window.h"
#include "game/configvars.h"
#include "game/costume.h"
#include "scene/body.h"
#include "scene/tree.h"

// Configuration variables (rows of the game's table).
int curfacerot;
float offu = 0.5f, offv = 0.5f;

namespace {

constexpr int maxheaduvs = 100;
constexpr float degtorad = 0.017453292f;

struct headuvs {
    int saved = 0;
    int n = 0;
    texel uv[maxheaduvs];
};
headuvs saveduvs[numbodytypes];

}  // namespace

void rotatefaceuvs() {
    tree* skater = findtreebody("skater2.lwo");
    mat* m = findmat(skater, "head");
    body& b = bodies[skater->bodyid];
    int gi = static_cast<int>(m - b.mats);
    if (gi < 0 || gi >= b.ngroup) errorbox("err", "tree %s has no group for surf 'head'", skater->name);
    const group& g = b.groups[gi];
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
    for (int i = 0; i < s.n && i < g.nvert; i++) {
        float du = s.uv[i].u - offu, dv = s.uv[i].v - offv;
        b.texels[g.vert + i].u = du * c + dv * sn + offu;
        b.texels[g.vert + i].v = dv * c - du * sn + offv;
    }
    facetexcountdown = 50;
}
