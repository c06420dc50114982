// Small move scenes for the move table and program tests: a locomotion null
// with a body-heading null under it, keyed in straight lines, written into
// a data folder of their own with the move list naming them.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "engine/dirstack.h"
#include "game/moves.h"
#include "tests/support/testsupport.h"

namespace movescenes {

struct key {
    int frame;
    float x, z, heading;
};

inline std::string motion(const char* word, const std::vector<key>& keys, bool body) {
    std::string s = std::string(word) + " (unnamed)\n  9\n  " + std::to_string(keys.size()) + "\n";
    char line[200];
    for (const key& k : keys) {
        if (body)
            std::snprintf(line, sizeof line, "  0 0 0 %f 0 0 1 1 1\n  %d 0 0 0 0\n", k.heading, k.frame);
        else
            std::snprintf(line, sizeof line, "  %f 0 %f %f 0 0 1 1 1\n  %d 0 0 0 0\n", k.x, k.z, k.heading, k.frame);
        s += line;
    }
    return s + "EndBehavior 1\n";
}

// A scene of last + 1 frames: loconull along its keys, bodheadingnull turned
// by its own.
inline std::string scene(int last, const std::vector<key>& loco, const std::vector<key>& body = {{0, 0, 0, 0}}) {
    std::string s = "LWSC\n1\n\nFirstFrame 1\nLastFrame " + std::to_string(last) +
                    "\nFrameStep 1\nPreviewFirstFrame 0\nPreviewLastFrame " + std::to_string(last) +
                    "\nPreviewFrameStep 1\nFramesPerSecond 30.000000\n\n";
    s += "AddNullObject loconull\nShowObject 6 7\n" + motion("ObjectMotion", loco, false) + "\n";
    s += "AddNullObject bodheadingnull\nShowObject 6 7\n" + motion("ObjectMotion", body, true) + "ParentObject 1\n";
    return s;
}

// A data tree with routine/ holding the scenes and lwsfiles.txt; load()
// makes it the data root and builds the move table from it.
struct data {
    testsupport::tempdir dir;
    // Nulls show the marker picture of helperobj.
    data() {
        dir.write("data/helperobj/maptest.tga",
                  testsupport::readfile(testsupport::sampledata() / "helperobj" / "maptest.tga"));
    }
    void add(const std::string& name, const std::string& text) const { dir.write("data/routine/" + name, text); }
    void list(const std::string& text) const { dir.write("data/routine/lwsfiles.txt", text); }
    void root() const {
        setdataroot(dir.str().c_str());
        dirstack_chdir("");
    }
    void load() const {
        root();
        loadmovetable();
    }
};

}  // namespace movescenes
