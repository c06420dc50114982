// For the movie screens' tests: the game on a copy of what start-up reads
// and of the licence and movie folders, where the movies are files the test
// decoder does not read; home and options are blank states (the movies
// leave for them); the test decoder is installed.
#pragma once
#include <string>

#include "game/states.h"
#include "platform/mpeg.h"
#include "tests/e2e/runner.h"

namespace moviegame {

inline void nothing() {}

// config3 is written over the sample's config3.txt when given.
inline void start(e2e::game& g, plat::pattern_mpeg& decoder, const std::string& config3 = {}) {
    g.copydata({"config", "routine", "helperobj", "sound", "license", "intro", "credits", "win"});
    if (!config3.empty()) g.write("data/config/config3.txt", config3);
    for (const char* m : {"intro/intro.mpg", "credits/credits.mpg", "win/win.mpg"})
        g.write(std::string("data/") + m, "not read");
    statetable[0] = statedef{nothing, nothing, nothing};
    statetable[15] = statedef{nothing, nothing, nothing};
    plat::set_mpeg(&decoder);
    g.start();
}

}  // namespace moviegame
