// Fuzz target for the scene loader: each input is written as a scene file in
// a small data tree (the marker picture in helperobj, one object beside the
// scene) and loaded as a screen loads it, lights on; the scene is freed again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/dirstack.h"
#include "fuzz/fuzzfiles.h"
#include "game/configvars.h"
#include "scene/body.h"
#include "scene/lights.h"
#include "scene/lws.h"
#include "scene/tree.h"

namespace {

// An empty input skips the write but still truncates the file, so nothing of the scene before
// stays in it.
void writefile(const std::string& name, const void* data, size_t size) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// A writable array, because mkdtemp replaces the X's in place; setup and cleanup then build their
// paths from the result.
char folder[] = "/tmp/lwsfuzzXXXXXX";

// Files go before folders, since rmdir takes only empty ones. The paths are absolute, so the
// current folder doesn't matter, and the process steps out to / before the top folder goes.
void cleanup() {
    std::string root = std::string(folder) + "/data/";
    std::remove((root + "helperobj/maptest.tga").c_str());
    std::remove((root + "scn/o.lwo").c_str());
    std::remove((root + "scn/f.lws").c_str());
    rmdir((root + "helperobj").c_str());
    rmdir((root + "scn").c_str());
    rmdir(root.c_str());
    if (chdir("/") == 0) rmdir(folder);
}

// High byte first, as the object file's chunks need it: 0x01020304 gives the bytes 1, 2, 3, 4. The
// braces make a string of exactly four chars, so zero bytes are kept.
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string be16(uint16_t v) { return {char(v >> 8), char(v)}; }
// Copies the float's bits unchanged and writes them big-endian: 1.0f is 0x3F800000, so the bytes
// are 3F 80 00 00.
std::string f32(float f) {
    uint32_t u;
    static_assert(sizeof u == sizeof f);
    std::memcpy(&u, &f, 4);
    return be32(u);
}
// The length counts the data alone, not the tag and length before it. No pad byte is added, so the
// data has to be of even length, as it is in each call below.
std::string chunk(const char* tag, const std::string& d) { return tag + be32(uint32_t(d.size())) + d; }

// A tetrahedron on one surface.
std::string object() {
    std::string pnts;
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (auto& v : p) pnts += f32(v[0]) + f32(v[1]) + f32(v[2]);
    std::string pols;
    const int t[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    // Ten bytes a face: the corner count, three point indices from 0, and the surface number,
    // which counts from 1.
    for (auto& f : t) pols += be16(3) + be16(uint16_t(f[0])) + be16(uint16_t(f[1])) + be16(uint16_t(f[2])) + be16(1);
    // The explicit length 2 keeps the name's closing zero, which also makes the name even.
    std::string c = chunk("PNTS", pnts) + chunk("SRFS", std::string("s\0", 2)) + chunk("POLS", pols) +
                    chunk("SURF", std::string("s\0", 2) + "COLR" + be16(4) + std::string("\x80\x80\x80\0", 4));
    // The form's size includes the four letters LWOB but not its own header: the chunks take 56 +
    // 10 + 48 + 20 = 134 bytes, so 138 is written.
    return "FORM" + be32(uint32_t(c.size() + 4)) + "LWOB" + c;
}

void setup() {
    if (!mkdtemp(folder)) std::abort();
    // Registered only once the folder has its real name, which cleanup reads.
    std::atexit(cleanup);
    std::string root = std::string(folder) + "/data/";
    if (mkdir(root.c_str(), 0700) || mkdir((root + "helperobj").c_str(), 0700) || mkdir((root + "scn").c_str(), 0700))
        std::abort();
    std::string tga(18, '\0');
    // An 18-byte header for an uncompressed true-colour picture, 4 x 4 at 24 bits; the loop below
    // adds its 4 * 4 * 3 = 48 bytes.
    tga[2] = 2, tga[12] = 4, tga[14] = 4, tga[16] = 24;
    for (int i = 0; i < 48; i++) tga += char(i * 5);
    writefile(root + "helperobj/maptest.tga", tga.data(), tga.size());
    std::string o = object();
    writefile(root + "scn/o.lwo", o.data(), o.size());
    setdataroot(folder);
    if (!dirstack_chdir("scn")) std::abort();
}

void fuzzone(const uint8_t* data, size_t size) {
    // A static is initialised once, so the tree is built on the first input only; the comma
    // supplies the value, as setup returns nothing.
    static bool ready = (setup(), true);
    (void)ready;
    // A relative name: the file goes to the current folder, which setup leaves at scn and where
    // cleanup looks for it.
    writefile("f.lws", data, size);
    // What a refused load may have left behind.
    while (dirstack_depth() > 0) dirstack_pop();
    dirstack_chdir("scn");
    clearbodymark();
    freebodies();
    env_freekeys(&ambenv);
    // Only the pointer is reset here; nothing is freed through it.
    ambtree = nullptr;

    lwslights = 1;
    tree* root = loadlws("f.lws");
    freetree(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzfiles::run(data, size, fuzzone);
}
