// Reads arbitrary bytes as a player's program file (routine\p.seq) against a
// table of 40 moves.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

#include "engine/dirstack.h"
#include "engine/music.h"
#include "fuzz/fuzzfiles.h"
#include "game/moves.h"
#include "game/program.h"
#include "platform/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs on the first input only; the folders and the counts set here serve all later ones.
    static bool ready = [] {
        fuzzfiles::enter();
        mkdir("data", 0700);
        mkdir("data/routine", 0700);
        setdataroot(plat::currentdir().c_str());
        // Set by hand, since no move or tune list is loaded here.
        nummoves = 40;
        numtunes = 11;
        return true;
    }();
    (void)ready;
    while (dirstack_depth() > 0) dirstack_pop();
    // The file is written with routine current, but loadseqlist is called after the change to "".
    dirstack_chdir("routine");
    fuzzfiles::put("p.seq", data, size);
    dirstack_chdir("");
    int count = loadseqlist("p.seq");
    // Whatever the bytes, the result must lie in 0..maxprogram and agree with the count stored in
    // program.
    if (count < 0 || count > maxprogram || count != program.count) std::abort();
    for (int i = 0; i < program.count; i++)
        if (!validmove(program.entries[i].sequence)) std::abort();
    return 0;
}
