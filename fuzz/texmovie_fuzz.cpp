// Texture movie playback: the input is the movie file of a 4 x 4 sequence
// texture, opened and played through once and a little more.
#include <cstring>

#include "fuzz/fuzzfiles.h"
#include "game/configvars.h"
#include "scene/texmovie.h"

namespace {

// Frames m001.tga and m002.tga (4 x 4, 24 bits) and the texture of the
// sequence; the movie to play is then m.555.
void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    uint8_t tga[18 + 4 * 4 * 3] = {};
    tga[2] = 2;
    tga[12] = 4;
    tga[14] = 4;
    tga[16] = 24;
    tga[17] = 0x20;
    std::memset(tga + 18, 0x80, sizeof tga - 18);
    fuzzfiles::put("m001.tga", tga, sizeof tga);
    fuzzfiles::put("m002.tga", tga, sizeof tga);
    bitmode = 0;
    nobuildmovie = 1;
    static surf s{};
    std::strcpy(s.name, "movie");
    std::strcpy(s.ctex.image, "m001.tga (sequence)");
    static mat m{};
    buildmovie(&s, &m);
}

void fuzzone(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    setup();
    fuzzfiles::put("m.555", data, size);
    int n = movie_open();
    for (int i = 0; i <= n && i < 64; i++) movie_nextframe();
    movie_close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzfiles::run(data, size, fuzzone);
}
