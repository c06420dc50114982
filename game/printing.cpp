/*
 * Scales a picture into a fixed-size bitmap and hands it to the platform's printer as one job. The
 * page is asked for first, so without a printer nothing is allocated and no sound plays. A guard
 * object puts the floating-point state back on each return.
 */
#include "game/printing.h"

#include <cfenv>
#include <cstring>
#include <string>

#include "engine/sound.h"
#include "engine/window.h"
#include "platform/printer.h"
#include "scene/picture.h"

namespace {

// There is one slot, so a second savefpu overwrites the state of the first.
std::fenv_t savedfpu;

// Loads the stored floating-point state back on every way out.
struct fpuguard {
    fpuguard() {
        savefpu();
        restorefpu();
    }
    ~fpuguard() { restorefpu(); }
};

}  // namespace

void savefpu() { std::fegetenv(&savedfpu); }

void restorefpu() { std::fesetenv(&savedfpu); }

void printpicture(const uint8_t* pixels, int width, int height) {
    fpuguard fpu;
    if (!pixels || width <= 0 || height <= 0) return;
    plat::printer_backend& printer = plat::printer();
    plat::printpage page;
    std::string error;
    if (!printer.defaultpage(page, error)) {
        warnbox("Error", "%s", error.c_str());
        return;
    }
    Sound_Play(printsound);

    rgbimage src{width, height, const_cast<picture24*>(pixels)};
    rgbimage bitmap{};
    allocrgb(&bitmap, printbitmapwidth, printbitmapheight);
    // Fills the bitmap with white, three bytes a pixel, before the picture is drawn over it.
    std::memset(bitmap.pixels, 255, size_t(printbitmapwidth) * printbitmapheight * 3);
    resamplergbrect(&src, &bitmap, 0, 0, width - 1, height - 1, 0, 0, printbitmapwidth - 1, printbitmapheight - 1);

    plat::printjob job;
    job.name = "dorn.prt";
    job.width = printbitmapwidth;
    job.height = printbitmapheight;
    job.pixels = bitmap.pixels;
    // The offset comes off both edges: a page 5000 wide with offset 100 leaves 4800.
    job.destwidth = page.width - 2 * page.offsetx;
    job.destheight = page.height - 2 * page.offsety;
    bool printed = printer.print(job, error);
    // The job only points at these pixels, so they are freed after print returns, and before the
    // box so that both outcomes free them.
    freergb(&bitmap);
    if (!printed) warnbox("Error", "The picture could not be printed: %s", error.c_str());
}
