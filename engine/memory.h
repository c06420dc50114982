// Allocation wrappers: running out of memory ends the program with a box.
#pragma once

void* memalloc(int size);
void* memcalloc(int size);
// A null block gives a new one; contents kept up to the smaller size.
void* memrealloc(void* block, int size);
// A null block does nothing.
void memfree(void* block);
// The size query: no sizes are kept, so always 0.
int returnzero(void* block);

// Texture statistics for memstats, offered by the texture cache.
struct texturestats {
    int maxbytes, curbytes, maxused, curused;
};
void setmemstatshook(texturestats (*hook)());
// Passes the texture statistics to debugtrace (called at shutdown).
void memstats();
