/*
 * Puts short-lived copies of a template tree into the scene and decides when they die. A spawner
 * takes its start point from a node's world matrix and draws a random velocity, and spawn links
 * the copy under the scene root. From then on the copy's motion callback steers it until it kills
 * it at a floor height. All spawners read the shared particles nodes, and a null node or template
 * gives no particle.
 */
#include "game/particle.h"

#include <cstdint>

#include "engine/mathlib.h"
#include "engine/window.h"
#include "scene/tree.h"

particlenodes particles;

namespace {

constexpr float bladelow = 10.0f;
constexpr int spraycount = 3;
constexpr float spraygravity = 0.55f, sprayfloor = -5.0f;
constexpr float fountaingravity = 0.25f, fountainfloor = 25.0f;
constexpr int fountainlife = 500, fountainlifespread = 500, fountaintall = 700;
constexpr float fountainscale = 1.2f, fountainbank = 66.0f, fountainfallbank = 180.0f;

vec worldposition(const tree* t) { return vec{t->worldmat.m[3], t->worldmat.m[7], t->worldmat.m[11], 1}; }

// A visible copy of the template at p, linked under the scene root; null
// when there is no template or no room.
tree* spawn(const vec& p, void (*callback)(tree*)) {
    if (!particles.templ || !particle_roomleft()) return nullptr;
    tree* t = duptree(particles.templ);
    t->visible = 1;
    t->pos = vec{p.x, p.y, p.z, t->pos.w};
    t->motion = callback;
    linkchildtoparent(t, sceneroot);
    return t;
}

void spray(const tree* blade) {
    if (!blade) return;
    vec p = worldposition(blade);
    if (p.y > bladelow) return;
    for (int i = 0; i < spraycount; i++) {
        // The draws come before spawn is tried, so the shared generator moves on by three draws
        // per particle even when no slot is free.
        float vx = randrange(-0.5f, 1.0f);
        float vy = randfloat() + 3.0f;
        float vz = randrange(-0.5f, 1.0f);
        if (tree* t = spawn(p, particle_sprayupdate)) t->vel = vec{vx, vy, vz, 0};
    }
}

void fountain(const tree* null) {
    if (!null) return;
    // Life runs from 500 to 999 ticks. A drop with 701 or more starts upward at 4 to 5 and spreads
    // little; the others start at 3 to 4 and spread wider.
    int life = fountainlife + rand15() % fountainlifespread;
    vec v{};
    if (life > fountaintall)
        v = vec{randrange(-1.0f, 2.0f), randfloat() + 4.0f, randrange(-1.0f, 2.0f), 0};
    else
        v = vec{randrange(-3.0f, 4.0f), randfloat() + 3.0f, randrange(-3.0f, 6.0f), 0};
    tree* t = spawn(worldposition(null), particle_fountainupdate);
    if (!t) return;
    t->vel = v;
    t->scale = vec{fountainscale, fountainscale, fountainscale, 0};
    t->ang = vec{0, 0, fountainbank, 0};
    t->gameword = static_cast<int32_t>(gettime() + static_cast<uint32_t>(life));  // expiry tick
}

}  // namespace

float randrange(float min, float range) { return min + randfloat() * range; }

int particle_roomleft() { return sceneroot && sceneroot->nchildren < sceneroot->capacity ? 1 : 0; }

void particle_sprayupdate(tree* t) {
    t->vel.y -= spraygravity;
    if (t->pos.y <= sprayfloor) killtree(t);
}

void particle_fountainupdate(tree* t) {
    // The unsigned difference read as signed stays right when the tick counter wraps: expiry
    // 0xFFFFFFF0 and now 0x10 give 32, which is past expiry. Until then the velocity is left alone
    // and the drop flies straight.
    if (static_cast<int32_t>(gettime() - static_cast<uint32_t>(t->gameword)) > 0) {
        t->vel.y -= fountaingravity;
        t->ang = vec{0, 0, fountainfallbank, 0};
    }
    if (t->pos.y <= fountainfloor) killtree(t);
}

void particle_sprayleft() { spray(particles.leftblade); }
void particle_sprayright() { spray(particles.rightblade); }

void particle_fountains() {
    fountain(particles.fountain[0]);
    fountain(particles.fountain[1]);
}
