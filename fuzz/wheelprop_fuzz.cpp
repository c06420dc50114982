// The move wheel's list: the input is routine/wheelprop.txt, read as the
// editor reads it, for as many slots as it names and for a fixed count.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/dirstack.h"
#include "engine/listfile.h"
#include "fuzz/fuzzfiles.h"
#include "game/crroutine.h"

namespace {

void fuzzone(const uint8_t* data, size_t size) {
    fuzzfiles::put("wheelprop.txt", data, size);
    int count = 0;
    char** items = readlistfile("wheelprop.txt", &count);
    std::vector<wheelpropentry> pairs = readwheelprop(items, count - count % 2, count / 2);
    if (pairs.size() != size_t(count / 2)) std::abort();
    try {
        readwheelprop(items, count, 47);  // refused unless it names 47 slots
    } catch (...) {
        freelist(items, count);
        throw;
    }
    freelist(items, count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    return fuzzfiles::run(data, size, fuzzone);
}
