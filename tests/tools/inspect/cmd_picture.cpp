// inspect picture FILE OUT.png: reads a picture as the game does (TGA, JPEG,
// .zed, PCX; a .tsp sprite set writes OUT-N.png per sprite).
#include <cstring>
#include <string>
#include <vector>

#include "engine/datafile.h"
#include "engine/memory.h"
#include "platform/paths.h"
#include "scene/imagefile.h"
#include "scene/texmovie.h"
#include "tests/tools/inspect/inspect.h"

namespace {

// Swaps red and blue in a copy of w * h * 3 bytes (24 for a 4 by 2 picture), so the caller's
// pixels keep their order.
std::vector<uint8_t> torgb(const picture24* bgr, int w, int h) {
    std::vector<uint8_t> rgb(bgr, bgr + size_t(w) * size_t(h) * 3);
    swaprb(rgb.data(), w, h);
    return rgb;
}

int save(const std::string& out, const picture24* bgr, int w, int h) {
    std::vector<uint8_t> rgb = torgb(bgr, w, h);
    if (!writepng(out, rgb.data(), w, h)) return inspectfail("can't write " + out);
    return 0;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The picture's file name, read from inside its folder (as the game's
// loaders do after pushing it).
int readone(const std::string& name, const std::string& out) {
    // The extension, compared in lower case, picks the reader: "A.PCX" takes the same path as
    // "a.pcx".
    std::string ext;
    extname(ext, name.c_str());
    ext = lower(ext);
    int w = 0, h = 0;
    if (ext == ".tsp") {
        tspsprite* sprites = nullptr;
        int n = readtsp(&sprites, name.c_str());
        // No sprites is an error only when the file is missing; an existing set with none writes
        // nothing and returns 0.
        if (n == 0 && !fileexists(name.c_str())) return inspectfail("can't open " + name);
        // "shot.PNG" gives the stem "shot" and so shot-0.png, shot-1.png; a name without that
        // ending is used whole.
        std::string stem = out.size() > 4 && lower(out.substr(out.size() - 4)) == ".png" ? out.substr(0, out.size() - 4) : out;
        int status = 0;
        // The first failed write ends the loop, and its status is returned after the sprites are
        // freed.
        for (int i = 0; i < n && status == 0; i++)
            status = save(stem + "-" + std::to_string(i) + ".png", static_cast<const picture24*>(sprites[i].pixels),
                          sprites[i].width, sprites[i].height);
        freetsp(sprites, n);
        return status;
    }
    if (ext == ".pcx") {
        uint8_t palette[768];
        uint8_t* index = readpcx(name.c_str(), palette, &w, &h);
        // The palette indices are expanded to three bytes a pixel in BGR order, which save
        // expects.
        std::vector<uint8_t> bgr(size_t(w) * size_t(h) * 3);
        pal8to24(index, palette, w, h, bgr.data());
        memfree(index);
        return save(out, bgr.data(), w, h);
    }
    picture24* pixels = ext == ".zed" ? readzed(name.c_str(), &w, &h) : readimage(name.c_str(), &w, &h);
    if (!pixels) return inspectfail("can't read " + name + ": not a picture the game reads");
    // The status is held so that the pixels are freed whether or not the write succeeded.
    int status = save(out, pixels, w, h);
    memfree(pixels);
    return status;
}

int run(const std::vector<std::string>& args) {
    if (args.size() != 2) return inspectfail("usage: inspect picture FILE OUT.png");
    std::string out = args[1];
    // A relative output path is fixed before the folder changes; otherwise the PNG would land
    // beside the picture. From /tmp, "a.png" becomes "/tmp/a.png".
    if (!out.empty() && out[0] != '/') out = plat::currentdir() + "/" + out;
    std::string folder, name;
    splitpath(args[0], folder, name);
    if (!plat::changedir(folder.c_str())) return inspectfail("no folder " + folder);
    return readone(name, out);
}

// Initialising this constant is what registers the command, during the program's static
// initialisation.
const bool registered = registercommand(
    {"picture", "FILE OUT.png", "reads a TGA, JPEG, .zed, PCX or .tsp picture as the game does and writes it as PNG", run});

}  // namespace
