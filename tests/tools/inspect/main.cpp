// inspect COMMAND ARGS...: the dispatch over the registered commands.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "engine/window.h"
#include "tests/tools/inspect/inspect.h"

namespace {

// Finds the command named by argv[1] in a table that command files fill during static
// initialisation, and returns that command's exit status. The table lives inside a function so
// that the first registration constructs it, whatever order the files initialise in. The error,
// path and PNG helpers serve the commands.
std::vector<inspectcommand>& commands() {
    static std::vector<inspectcommand> table;
    return table;
}

int usage() {
    std::fprintf(stderr, "usage: inspect COMMAND ARGS...\n");
    // Sorts a copy: registration order depends on how the files were linked, so the printed list
    // would otherwise vary.
    std::vector<inspectcommand> sorted = commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const inspectcommand& a, const inspectcommand& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const inspectcommand& c : sorted) std::fprintf(stderr, "  %s %s\n      %s\n", c.name, c.usage, c.help);
    return 2;
}

}  // namespace

bool registercommand(const inspectcommand& command) {
    commands().push_back(command);
    return true;
}

int inspectfail(const std::string& text) {
    std::fprintf(stderr, "inspect: %s\n", text.c_str());
    return 1;
}

void splitpath(const std::string& path, std::string& folder, std::string& name) {
    size_t cut = path.find_last_of('/');
    // "a/b.png" gives "a" and "b.png", "/b.png" gives "/" and "b.png", and "b.png" gives "." and
    // "b.png".
    folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
    name = cut == std::string::npos ? path : path.substr(cut + 1);
}

bool writepng(const std::string& path, const uint8_t* rgb, int width, int height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // setjmp returns 0 at first. A libpng error in the branch below jumps back here with a nonzero
    // value, which skips the writing and still reaches the cleanup.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    else if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; y++)
            png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * size_t(width) * 3));
        png_write_end(png, nullptr);
    }
    // Reached after a failed creation too; libpng ignores a null png here.
    png_destroy_write_struct(&png, &info);
    // fclose comes first in the test so that the file is closed even when ok is false.
    return std::fclose(f) == 0 && ok;
}

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    // Must precede the dispatch, so that a fatal box arrives as the fatal_error caught below.
    setfatalthrows(true);
    for (const inspectcommand& c : commands()) {
        if (std::strcmp(c.name, argv[1]) != 0) continue;
        try {
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
        } catch (const fatal_error& e) {
            std::fprintf(stderr, "%s: %s\n", e.title.c_str(), e.text.c_str());
            return 1;
        }
    }
    return usage();
}
