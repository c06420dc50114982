// Reads arbitrary bytes as the scrapbook's book (scrapbook\book1.scr) and
// names a new page in it, as a snapshot does.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/dirstack.h"
#include "engine/listfile.h"
#include "fuzz/fuzzfiles.h"
#include "game/book.h"
#include "platform/paths.h"

namespace {

void fuzzone(const uint8_t* data, size_t size) {
    while (dirstack_depth() > 0) dirstack_pop();
    // The input is written with the book's folder current; the load then starts from the empty
    // folder setting.
    dirstack_chdir(bookfolder);
    fuzzfiles::put(bookfile, data, size);
    dirstack_chdir("");
    book_load(bookfile);
    int before = pagecount;
    std::string name = book_newpagename(bookfile, "ska");
    // A name that is no page name is accepted only once the count has reached maxpagenumber.
    if (!ispagename(name.c_str()) && before < maxpagenumber) std::abort();
    book_load(bookfile);
    // Reloading proves that the name reached the file: it must be the last page, unless the list
    // was already full.
    if (before < maxlistitems && (pagecount < 1 || name != pagelist[pagecount - 1])) std::abort();
    book_free();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process; the folders must exist before the first input is written.
    static bool ready = [] {
        fuzzfiles::enter();
        mkdir("data", 0700);
        mkdir("data/scrapbook", 0700);
        setdataroot(plat::currentdir().c_str());
        return true;
    }();
    (void)ready;
    return fuzzfiles::run(data, size, fuzzone);
}
