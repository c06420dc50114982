/*
 * Defines the single, zero-initialised body table that bodyrec.h declares.
 */
#include "engine/bodyrec.h"

body bodies[maxbodies];
