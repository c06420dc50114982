/*
 * Keeps a fixed table of shared textures, counted by reference, with a copy of each header and, on
 * the hardware path, a device surface holding the texels. newtex takes the first slot whose count
 * is 0, findtex adds a reference by name, and freetex drops one and empties the slot at the last.
 * The slot number in a header's mid ties the caller's header to its slot. Off the hardware path no
 * surface is made and updatetex does nothing.
 */
#include "engine/texture.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/d3d.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "platform/ddraw.h"
#include "engine/bodyrec.h"

namespace {

struct texslot {
    std::unique_ptr<plat::ddsurface> surface;  // also the texture the device draws with
    char name[maxtexname + 1];
    int width, height;
    int refs;  // 0: free
    mat header;
};

texslot texslots[maxtextures];
texturestats stats;

bool validid(int id) { return id >= 0 && id < maxtextures; }

bool hardwarepath() { return use3d && devices[selected].hardware; }

plat::ddsurfacedesc texturedesc(const texslot& s) {
    plat::ddsurfacedesc d;
    d.flags = plat::ddsd_caps | plat::ddsd_height | plat::ddsd_width;
    d.caps = plat::ddscaps_texture;
    d.caps2 = plat::ddscaps2_texturemanage;
    d.width = s.width;
    d.height = s.height;
    uint32_t f = s.header.mhflags;
    if (f & (HAS4BALPHA | HAS1BALPHA)) {
        d.flags |= plat::ddsd_pixelformat;
        d.format.flags = plat::ddpf_rgb | plat::ddpf_alphapixels;
        d.format.bits = 16;
        if (f & HAS4BALPHA)
            d.format = {d.format.flags, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
        else
            d.format = {d.format.flags, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
    }
    return d;
}

// Copies the header's texels into the locked surface, row by row at its pitch.
bool upload(texslot& s, const mat* header, const char* lockfailtext) {
    uint16_t* bits = nullptr;
    int pitchbytes = 0;
    if (s.surface->lock(&bits, &pitchbytes) != plat::dderr::ok) {
        warnbox("hey", "%s", lockfailtext);
        return false;
    }
    // The lock gives its pitch in bytes, and surface rows may be longer than the texture's: at
    // width 64 and a pitch of 256 bytes, row 1 starts at texel 128 of the surface but at texel 64
    // of the source.
    int pitch = pitchbytes / 2;
    if (header->mpixels)
        for (int y = 0; y < s.height; y++)
            std::memcpy(bits + static_cast<size_t>(y) * pitch, header->mpixels + static_cast<size_t>(y) * s.width,
                        static_cast<size_t>(s.width) * 2);
    if (!gethas1555()) s.surface->setcolorkey(0, 0);
    s.surface->unlock();
    return true;
}

}  // namespace

int newtex(mat* header, const char* name) {
    int id = 0;
    while (id < maxtextures && texslots[id].refs != 0) id++;
    if (id == maxtextures) errorbox("err", "outa textures");

    texslot& s = texslots[id];
    // Set before the header is copied into the slot, so that headers handed out by findtex carry
    // the id too.
    header->mid = id;
    std::snprintf(s.name, sizeof s.name, "%s", name ? name : "");
    s.header = *header;
    s.width = 1 << header->mlogw;
    s.height = 1 << header->mlogh;
    s.refs = 1;

    stats.curbytes += s.width * s.height * 2;
    stats.curused += 1;
    if (stats.curbytes > stats.maxbytes) stats.maxbytes = stats.curbytes;
    if (stats.curused > stats.maxused) stats.maxused = stats.curused;

    if (!hardwarepath()) return id;

    plat::ddobject* dd = getddobject();
    if (!dd || dd->createsurface(texturedesc(s), s.surface) != plat::dderr::ok) {
        // The slot stays in use without a surface; texsurface gives null for it, and the caller
        // still owes a freetex.
        s.surface.reset();
        warnbox("hey", "cst fail");
        return id;
    }
    upload(s, header, "not good");
    return id;
}

// A hit overwrites the caller's whole header and needs a freetex of its own. A miss leaves the
// header alone.
int findtex(mat* header, const char* name) {
    for (texslot& s : texslots)
        if (s.refs > 0 && std::strcmp(s.name, name) == 0) {
            *header = s.header;
            s.refs++;
            return 1;
        }
    return 0;
}

mat* texheader(const mat* header) {
    if (!validid(header->mid) || texslots[header->mid].refs <= 0) return nullptr;
    return &texslots[header->mid].header;
}

void updatetex(const mat* header) {
    if (!hardwarepath() || !validid(header->mid)) return;
    texslot& s = texslots[header->mid];
    if (!s.surface) return;  // the surface could not be made
    int w = 1 << header->mlogw, h = 1 << header->mlogh;
    // upload walks the slot's dimensions, so the texels of a header of another size would be read
    // at the wrong rows or past their end.
    if (w != s.width || h != s.height) return;
    upload(s, header, "not gookd");
}

void freetex(int id) {
    if (!validid(id) || texslots[id].refs <= 0) errorbox("err", "free too much tex, id %d", id);
    texslot& s = texslots[id];
    if (--s.refs > 0) return;
    s.surface.reset();
    // The slot owns the texel memory from newtex on, so callers must not free it themselves; it
    // goes with the last reference.
    memfree(s.header.mtexdata);
    stats.curbytes -= s.width * s.height * 2;
    stats.curused -= 1;
    // A free slot keeps nothing that points at the freed texels.
    s.header = mat{};
    // A zeroed mid would name slot 0.
    s.header.mid = -1;
    s.name[0] = 0;
}

texturestats gettexstats() { return stats; }

plat::ddsurface* texsurface(int id) { return validid(id) ? texslots[id].surface.get() : nullptr; }

const char* texname(int id) { return validid(id) ? texslots[id].name : ""; }

int texrefs(int id) { return validid(id) ? texslots[id].refs : 0; }
