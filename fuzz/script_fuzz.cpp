// Runs arbitrary bytes as an installer script. The install folder lies on a
// drive that is not mapped and Program Manager is a scripted one, so the
// script's commands are read and checked but write nothing.
#include <cstdint>

#include "engine/window.h"
#include "fuzz/fuzzfiles.h"
#include "platform/progman.h"
#include "tools/installer/script.h"
#include "tools/installer/toolbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static plat::progman::scripted pm;
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzzfiles::enter();
        plat::cleardrives();
        plat::progman::set_server(&pm);
        settoolfatalthrows(true);
    }
    fuzzfiles::put("fuzz.scr", data, size);
    ins = installstate{};
    ins.installpath = "Q:\\FUZZ";
    pm.received.clear();
    try {
        runscript("fuzz.scr");
    } catch (const fatal_error&) {
    }
    return 0;
}
