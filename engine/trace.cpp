/*
 * Discards every diagnostic text; callers still evaluate their arguments.
 */
#include "engine/trace.h"

void debugtrace(const char*, ...) {}
