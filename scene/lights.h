// The scene's light table and camera list: the records that the scene
// loader fills and the frame passes read, and their hand-back when a node
// that owns one is freed.
#pragma once
#include <cstdint>

#include "scene/envelope.h"

struct tree;

// One directional light.
struct dirlight {
    float r, g, b;       // colour, 0..255 scale
    float spare0;
    float i;             // intensity
    envelope ienv;       // intensity envelope, animated when it has keys
    tree* owner;         // light node driving it; null for a free light
    float x, y, z;       // direction in scene space (the way the light travels)
    float spare1;
};

constexpr int maxdirlights = 200;
extern dirlight dirlights[maxdirlights];
// The count in use is the configuration variable ndirlights.

// The ambient light's intensity envelope and the tree whose frame drives it
// (colour and intensity are the configuration variables ambr .. ambi).
extern envelope ambenv;
extern tree* ambtree;

// The scene camera list; the one in use is the configuration variable
// curlwscam.
constexpr int maxlwscams = 500;
extern tree* lwscams[maxlwscams];
extern int nlwscams;

// Appends a camera node; its index. Fatal when the list is full.
int addlwscam(tree* t);
// The next free light record (fatal when the table is full); count + 1.
int newdirlight();
// A freed node's own records go back: its light record (the later ones move
// down), its camera list entries, and the ambient light's driver.
void releasetreerecords(tree* t);

// Configuration variables (rows of the game's table).
extern int curlwscam;   // the scene camera in use
extern int ndirlights;  // lights in use
extern float ambr, ambg, ambb, ambi;  // the ambient light
