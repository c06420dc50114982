// zed_unpack on raw blocks, into a new buffer and into a fixed one, and
// readzed on .zed picture files.
#include <vector>

#include "engine/memory.h"
#include "fuzz/fuzzfiles.h"
#include "scene/imagefile.h"
#include "scene/zed.h"

namespace {

void fuzzone(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    std::vector<uint8_t> out;
    zed_unpack(data, size, out);
    std::vector<uint8_t> fixed(4096);
    zed_unpack(data, size, fixed.data(), fixed.size());
    fuzzfiles::put("f.zed", data, size);
    int w = 0, h = 0;
    memfree(readzed("f.zed", &w, &h));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzfiles::run(data, size, fuzzone);
}
