// The tune list reader: the input is routine/tunes.txt. Whatever it holds,
// the list keeps within its limits.
#include <cstdlib>
#include <filesystem>

#include "engine/dirstack.h"
#include "engine/music.h"
#include "fuzz/fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    static const bool root = [] {
        std::filesystem::create_directories("data/routine");
        setdataroot(plat::currentdir().c_str());
        return dirstack_chdir("") != 0;
    }();
    if (!root) std::abort();
    fuzzfiles::put("routine/tunes.txt", data, size);
    readtunes("tunes.txt");
    if (tunes.size() > size_t(tunelinesmax) || dirstack_depth() != 0) std::abort();
    for (const tunerecord& t : tunes)
        if (t.file.size() > size_t(tunefieldmax) || t.title.size() > size_t(tunefieldmax)) std::abort();
    freetunes();
    return 0;
}
