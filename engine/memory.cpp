/*
 * Wraps the C heap so that a failed or negative request is reported in an error box, and traces
 * texture statistics fetched through a hook. A size of 0 is raised to 1, so a null result means
 * failure and not an empty block.
 */
#include "engine/memory.h"

#include <cerrno>
#include <cstdlib>

#include "engine/trace.h"
#include "engine/window.h"

namespace {

// Until a hook is set, memstats reports zeros.
texturestats (*statshook)() = nullptr;

}  // namespace

void* memalloc(int size) {
    void* p = size >= 0 ? std::malloc(size > 0 ? static_cast<size_t>(size) : 1) : nullptr;
    if (!p) errorbox("err,", "cant alloc:%d", size);
    return p;
}

void* memcalloc(int size) {
    // calloc takes fresh pages already zeroed for large blocks.
    void* p = size >= 0 ? std::calloc(size > 0 ? static_cast<size_t>(size) : 1, 1) : nullptr;
    if (!p) errorbox("err,", "cant alloc:%d", size);
    return p;
}

void* memrealloc(void* block, int size) {
    if (!block) {
        errno = 0;
        void* p = size >= 0 ? std::malloc(size > 0 ? static_cast<size_t>(size) : 1) : nullptr;
        if (!p) {
            // A negative size is refused without calling the allocator, so errno would still be 0;
            // ENOMEM stands in for it.
            int err = size < 0 ? ENOMEM : errno;
            errorbox("err", "cant old = 0 ralloc lasterr = %08x %d", static_cast<unsigned>(err), err);
        }
        return p;
    }
    errno = 0;
    // Asking for at least one byte matters here, since realloc with size 0 may free the block.
    void* p = size >= 0 ? std::realloc(block, size > 0 ? static_cast<size_t>(size) : 1) : nullptr;
    if (!p) {
        int err = size < 0 ? ENOMEM : errno;
        errorbox("err", "cant alloc ralloc lasterr = %08x %d", static_cast<unsigned>(err), err);
    }
    return p;
}

void memfree(void* block) { std::free(block); }

int returnzero(void*) { return 0; }

void setmemstatshook(texturestats (*hook)()) { statshook = hook; }

void memstats() {
    texturestats s = statshook ? statshook() : texturestats{};
    debugtrace("hardware texture stats maxbytes %d, curbytes %d", s.maxbytes, s.curbytes);
    debugtrace("hardware texture stats maxused %d, curused %d", s.maxused, s.curused);
}
