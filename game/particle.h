// The competition skate's particles: ice spray thrown up by the blades and
// the water of the mall rink's fountains. Each particle is a copy of the
// template tree linked under the scene root; the scene update adds its
// velocity to its position every frame, and its callback bends its path
// and kills it once it has fallen low enough.
#pragma once

struct tree;

// min + a draw of the shared generator scaled into range: [min, min + range).
float randrange(float min, float range);

// The nodes the spawners work from; the screen sets them at init and clears
// them when its scene goes.
struct particlenodes {
    tree* templ = nullptr;       // hidden, scale 0.2
    tree* leftblade = nullptr;
    tree* rightblade = nullptr;
    tree* fountain[2] = {nullptr, nullptr};  // mall rink only
};
extern particlenodes particles;

// Callbacks (the copies' motion).
void particle_sprayupdate(tree* t);
void particle_fountainupdate(tree* t);

// Three spray particles at a blade whose world height is at most 10.
void particle_sprayleft();
void particle_sprayright();
// One particle at each fountain null.
void particle_fountains();

// Particles are not made once the scene root has no free child slot.
int particle_roomleft();
