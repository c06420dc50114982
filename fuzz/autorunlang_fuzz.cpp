// lang.ins, the texts of the autorun's DirectX set-up.
#include "fuzz/fuzzfiles.h"
#include "tools/autorun/autodx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    fuzzfiles::put("lang.ins", data, size);
    int n = readlangins("lang.ins");
    // The reader may refuse input but must keep its limits: a count within langpairs, captions up
    // to 63 characters and texts up to 511.
    if (n < 0 || n > langpairs) std::abort();
    for (const langpair& p : langins)
        if (p.caption.size() > 63 || p.text.size() > 511) std::abort();
    return 0;
}
