// The system-stream demultiplexer: the input is a file, read through in
// pieces of a size taken from its first byte.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/mpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] * 37u;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    plat::mpegdemux demux(f);
    std::vector<uint8_t> buf(piece);
    size_t total = 0, n;
    while ((n = demux.read(buf.data(), piece)) > 0) {
        if (n > piece) std::abort();
        total += n;
    }
    // A system stream passes on less than the file holds, an elementary one all of it.
    if (total > size || (!demux.systemstream() && total != size)) std::abort();
    std::fclose(f);
    return 0;
}
