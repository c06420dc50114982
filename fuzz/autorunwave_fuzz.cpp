// The autorun's wave reader.
#include <cstdlib>

#include "tools/autorun/autowave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<wavefile> w = parsewave(data, size);
    // An accepted wave holds whole blocks: with blockalign 4, 10 bytes of samples would abort.
    if (w && (w->samples.empty() || w->samples.size() % static_cast<size_t>(w->format.blockalign) != 0)) std::abort();
    return 0;
}
