// Small screens for the framework tests: LightWave scene text with objects,
// nulls and one camera, and cube objects to put in them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/unit/lwotestfile.h"

namespace e2e {

struct lwskey {
    int frame = 0;
    float x = 0, y = 0, z = 0;
    float s = 1;  // uniform scale
};

struct lwsobject {
    std::string name;          // object file (LoadObject) or null name
    std::vector<lwskey> keys;  // at least one
    bool null = false;
    int parent = 0;            // 1-based item number among objects and nulls; 0 none
};

inline std::string lwsnum(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%f", v);
    return b;
}

inline std::string lwsmotion(const char* word, const std::vector<lwskey>& keys) {
    std::string t = std::string(word) + " (unnamed)\n  9\n  " + std::to_string(keys.size()) + "\n";
    for (const lwskey& k : keys) {
        t += "  " + lwsnum(k.x) + " " + lwsnum(k.y) + " " + lwsnum(k.z) + " 0 0 0 " + lwsnum(k.s) + " " +
             lwsnum(k.s) + " " + lwsnum(k.s) + "\n";
        t += "  " + std::to_string(k.frame) + " 1 0 0 0\n";
    }
    return t + "EndBehavior 1\n";
}

// A scene of frames 0..last with the camera at (0, 0, camz) looking along +z.
inline std::string lwstext(int last, const std::vector<lwsobject>& items, float camz = -200.0f,
                           float zoom = 3.2f) {
    std::string t = "LWSC\n1\n\nFirstFrame 1\nLastFrame " + std::to_string(last) +
                    "\nPreviewFirstFrame 0\nPreviewLastFrame " + std::to_string(last) + "\n\n";
    for (const lwsobject& o : items) {
        if (o.null)
            t += "AddNullObject " + o.name + "\n";
        else
            t += "LoadObject " + o.name + "\nShowObject 6 7\n";
        t += lwsmotion("ObjectMotion", o.keys);
        if (o.parent) t += "ParentObject " + std::to_string(o.parent) + "\n";
        t += "\n";
    }
    t += "AmbientColor 255 255 255\nAmbIntensity 1.000000\n\n";
    t += "ShowCamera 1 7\n" + lwsmotion("CameraMotion", {lwskey{0, 0, 0, camz}}) + "ZoomFactor " + lwsnum(zoom) +
         "\n";
    return t;
}

// A cube from -1 to 1 with one untextured surface.
inline std::string cubeobject(const std::string& surface = "slab") {
    lwotest::object o = lwotest::cube();
    o.names[0] = surface;
    o.surfs[0] = lwotest::sub("COLR", std::string("\xC8\x64\x32", 3) + '\0');
    return o.bytes();
}

// A cube whose one surface carries a planar colour texture facing -z.
inline std::string texturedcube(const std::string& surface, const std::string& image) {
    using namespace lwotest;
    lwotest::object o = lwotest::cube();
    o.names[0] = surface;
    std::string t = sub("COLR", std::string("\xFF\xFF\xFF", 3) + '\0') + sub("CTEX", str("Planar Image Map")) +
                    sub("TFLG", be16(0x4)) + sub("TSIZ", vec3(2, 2, 2)) + sub("TCTR", vec3(0, 0, 0)) +
                    sub("TIMG", str(image)) + sub("TWRP", be16(1) + be16(1));
    o.surfs[0] = t;
    return o.bytes();
}

// An uncompressed 24-bit TGA, rows top-down, of one colour.
inline std::string tgafile(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::string t(18, '\0');
    t[2] = 2;
    t[12] = char(w & 0xFF), t[13] = char(w >> 8), t[14] = char(h & 0xFF), t[15] = char(h >> 8);
    t[16] = 24;
    t[17] = 0x20;
    for (int i = 0; i < w * h; i++) t += std::string{char(b), char(g), char(r)};
    return t;
}

}  // namespace e2e
