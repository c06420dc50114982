/*
 * Checks the DirectX version and runs its set-up, with prompts read from a text file. dxsetup
 * fills langins first, then uses pair 0 for the offer, pair 1 for result -12 and pair 2 for the
 * restart question.
 */
#include "tools/autorun/autodx.h"

#include <cstdio>
#include <cstring>

#include "platform/dsetup.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "tools/autorun/autorun.h"
#include "tools/installer/toolbox.h"

langpair langins[langpairs];

namespace {

constexpr size_t captionmax = 63, textmax = 511;
constexpr uint32_t setupflags = 0x10018;

// Results without a name give nullptr, and dxsetup then shows no error box.
const char* setuperror(int result) {
    switch (result) {
    case -1: return "DSETUPERR_BADWINDOWSVERSION";
    case -2: return "DSETUPERR_SOURCEFILENOTFOUND";
    case -3: return "DSETUPERR_BADSOURCESIZE";
    case -4: return "DSETUPERR_BADSOURCETIME";
    case -5: return "DSETUPERR_USERHITCANCEL";
    case -6: return "DSETUPERR_OUTOFDISKSPACE";
    case -7: return "DSETUPERR_CANTFINDINF";
    case -8: return "DSETUPERR_CANTFINDDIR";
    case -9: return "DSETUPERR_INTERNAL";
    case -11: return "DSETUPERR_UNKNOWNOS";
    case -13: return "DSETUPERR_NOTPREINSTALLEDONNT";
    default: return nullptr;
    }
}

// The pair's texts go to the boxes as data, never as format strings.
int ask(int entry) { return askyesno(langins[entry].caption.c_str(), "%s", langins[entry].text.c_str()); }

}  // namespace

int readlangins(const char* file) {
    // Emptied first, so pairs the file does not supply are empty strings and not texts of an
    // earlier read.
    for (langpair& p : langins) p = {};
    FILE* f = plat::openfile(file, "rt");
    if (!f) {
        msgbox("Error", "Error Opening Script File %s\n", file);
        return 0;
    }
    int count = 0;
    char buf[textmax + 1];
    while (count < langpairs && std::fgets(buf, sizeof buf, f)) {
        char* save = nullptr;
        // strtok_r skips runs of "#", and a caption without a text is dropped: "A#B#" and a
        // newline give the pair A, B, and the newline left over ends the line's loop.
        for (char* caption = strtok_r(buf, "#", &save); caption && count < langpairs;
             caption = strtok_r(nullptr, "#", &save)) {
            char* text = strtok_r(nullptr, "#", &save);
            if (!text) break;
            langins[count].caption.assign(caption, strnlen(caption, captionmax));
            langins[count].text.assign(text, strnlen(text, textmax));
            count++;
        }
    }
    std::fclose(f);
    return count;
}

int dxversionok() {
    uint32_t version = 0, revision = 0;
    plat::dsetup::current().getversion(version, revision);
    // Only the low 16 bits are compared, so 0x00040007 counts as 7 and passes.
    return (version & 0xFFFF) >= 7 ? 1 : 0;
}

void dxsetup() {
    std::string source = plat::currentdir() + "/DIRECTX7";
    readlangins("lang.ins");
    // autorunend does not return, so the set-up is reached only after a yes.
    if (!ask(0)) autorunend(0);
    int result = plat::dsetup::current().setup(plat::mainwindow(), source, setupflags);
    if (result == -12)
        msgbox(langins[1].caption.c_str(), "%s", langins[1].text.c_str());
    else if (const char* name = setuperror(result))
        msgbox("Error", "%s", name);
    // The restart question appears only when the set-up asked for a restart.
    if (result == plat::dsetup::restartwanted && ask(2)) plat::dsetup::current().restart();
}
