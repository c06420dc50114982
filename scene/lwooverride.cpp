/*
 * Maps object names to folders, using name and folder pairs from a list file, so that a listed
 * object's folder can be put on the directory stack. Push records success in a flag, not a count,
 * so each push needs its pop before the next push; a pop after no match does nothing.
 */
#include "scene/lwooverride.h"

#include <strings.h>

#include "engine/dirstack.h"
#include "engine/listfile.h"
#include "engine/screen.h"
#include "engine/trace.h"

namespace {

char** overridelist = nullptr;
int noverridetokens = 0;
int overridepushed = 0;

}  // namespace

void readlwooverrides() {
    freelwooverrides();
    int count = 0;
    dirstack_push("config");
    char** list = readlistfile("lwo_overrides.txt", &count);
    dirstack_pop();
    // An unpaired last object name has no folder: it is left out.
    if (count % 2 != 0) writelog("lwo_overrides.txt: '%s' has no folder and is ignored\n", list[count - 1]);
    overridelist = list;
    noverridetokens = count;
}

void freelwooverrides() {
    freelist(overridelist, noverridetokens);
    overridelist = nullptr;
    noverridetokens = 0;
}

void lwooverride_push(const char* name) {
    if (!name) return;
    // Stops before an unpaired last name. The first match wins, ignoring case.
    for (int i = 0; i + 1 < noverridetokens; i += 2) {
        if (strcasecmp(overridelist[i], name) != 0) continue;
        dirstack_push(overridelist[i + 1]);
        overridepushed = 1;
        debugtrace("found an override: lwoname '%s', subdir '%s'", name, overridelist[i + 1]);
        return;
    }
}

void lwooverride_pop() {
    if (overridepushed) dirstack_pop();
    overridepushed = 0;
}
