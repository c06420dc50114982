// Reads arbitrary bytes as a move list: the records and the follow-ups,
// without loading the scenes.
#include <cstdint>
#include <cstdlib>

#include "engine/listfile.h"
#include "fuzz/fuzzfiles.h"
#include "game/moves.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    fuzzfiles::put("lwsfiles.txt", data, size);
    int count = 0;
    char** items = readlistfile("lwsfiles.txt", &count);
    struct freeitems {
        char** items;
        int count;
        ~freeitems() { freelist(items, count); }
    } guard{items, count};
    readmovelist(items, count);
    resolvefollowups();
    for (int i = 0; i < nummoves; i++) {
        ismultipartstart(i);
        for (int f : movetable[i].followups)
            if (f < 0 || f >= nummoves) std::abort();
    }
    slottomove(0);
    return 0;
}
