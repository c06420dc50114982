/*
 * Holds body drawing's shared state; the camera matrices start as identity.
 */
#include "engine/drawnode.h"

int drawpass = 1;
int camspace = 0;
drawable* drawnode = nullptr;

mat34 cammat = matidentity;
mat34 fixedcammat = matidentity;
mat34 halfanglemat = matidentity;
