/*
 * Saves the skater as a .cos file and loads one back. Loading reads the whole file, and only when
 * cos_parse and cos_checkchoices both find nothing wrong does applycos change the skater, so a
 * refused file leaves the present one as it was. Saving goes the other way: currentcostume gathers
 * the globals into a cosfile, cos_header lays it out as bytes, and the face follows as a JPEG.
 * Both directions share facejpeg, which keeps the encoded face together with the faceversion it
 * belongs to.
 */
#include "game/costumefile.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/memory.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "game/costume.h"
#include "game/face.h"
#include "game/filedialogs.h"
#include "platform/paths.h"
#include "scene/jpeg.h"

namespace {

// Label and pattern are separated by a zero byte, and the literal's own terminator adds the second
// zero that ends the list.
constexpr const char* cosfilter = "costume files\0*.cos\0";
constexpr const char* defaultcos = "default.cos";
constexpr int cropunits = 128;
// The least distance between opposite crop edges: 0 to 16 is accepted, 0 to 15 is not.
constexpr uint32_t mincrop = 16;
constexpr uint32_t turn = 360;
// Larger files are refused rather than read.
constexpr long maxcossize = 64L << 20;

// The header under construction and the number of bytes in it. cos_header starts it again at 0, so
// only one header can be built at a time.
uint8_t cosbuffer[cosheadersize];
size_t cosfill = 0;

// The JPEG of the face as last loaded or saved: written again unchanged
// while the face is the same, so that saving does not wear the picture down.
std::vector<uint8_t> facejpeg;
uint32_t facejpegversion = ~0u;

// The face picture as a JPEG; empty when the library fails.
std::vector<uint8_t> encodeface() {
    // A copy is swapped to red, green, blue for the JPEG writer, so facepicture keeps its own
    // order.
    std::vector<uint8_t> rgb(facepicture.pixels,
                             facepicture.pixels + size_t(facepicture.width) * size_t(facepicture.height) * 3);
    swaprb(rgb.data(), facepicture.width, facepicture.height);
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    if (!f) return {};
    int ok = writejpegto(f, cosquality, rgb.data(), facepicture.width, facepicture.height);
    // data and size are final only once the stream is closed, so the copy into out comes after
    // this. The buffer comes from the C library and is released with free, not memfree.
    std::fclose(f);
    std::vector<uint8_t> out;
    if (ok) out.assign(data, data + size);
    std::free(data);
    return out;
}

// Low byte first: 44, 1, 0, 0 gives 44 + 256 = 300. The top byte is widened to unsigned before the
// shift, because 128 or more would not fit a signed int.
uint32_t getu32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void addu32(uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    cos_addheader(b, 4);
}

std::string why(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string why(const char* fmt, ...) {
    // Longer messages are cut to 255 characters.
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return text;
}

std::string checkface(const cosfile& c) {
    if (c.faceheight == 0) return "its face has no height";
    // The edges are checked against 128 first, so adding mincrop below cannot overflow. A crop
    // from 100 to 115 then fails, as 115 is less than 116.
    for (uint32_t e : c.crop)
        if (e >= cropunits) return why("its crop edge %u lies outside 0..127", e);
    if (c.crop[2] < c.crop[0] + mincrop || c.crop[3] < c.crop[1] + mincrop)
        return why("its crop rectangle %u,%u-%u,%u is too small", c.crop[0], c.crop[1], c.crop[2], c.crop[3]);
    if (c.rotation >= turn) return why("its face rotation %u lies outside 0..359", c.rotation);
    return {};
}

bool readall(const char* name, std::vector<uint8_t>& bytes, bool& toolarge) {
    FILE* f = fopendata(name, "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    toolarge = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.insert(bytes.end(), buf, buf + n);
        // A file over the limit still returns true, with toolarge set and only part of its bytes,
        // so the caller must look at the flag before using them. False means that the file could
        // not be opened.
        if (bytes.size() > size_t(maxcossize)) {
            toolarge = true;
            break;
        }
    }
    std::fclose(f);
    return true;
}

void applycos(const cosfile& cos, rgbimage& face) {
    // The reset comes first because it overwrites the body type, the colours and the face
    // rotation; the file's values have to follow it. A file without a face therefore ends up with
    // the default face and colours.
    restoredefaultskater(3, nullptr);
    costumegroups[grp_leotard].current = cos.leotard;
    costumegroups[grp_skirt].current = cos.skirt;
    costumegroups[grp_boots].current = cos.boots;
    bodytype = int(cos.bodytype);
    if (face.pixels) {
        skinred = cos.skin[0], skingreen = cos.skin[1], skinblue = cos.skin[2];
        hairred = cos.hair[0], hairgreen = cos.hair[1], hairblue = cos.hair[2];
        cropsx0 = int(cos.crop[0]), cropsy0 = int(cos.crop[1]), cropsx1 = int(cos.crop[2]), cropsy1 = int(cos.crop[3]);
        curfacerot = int(cos.rotation);
        facepicture = face;
        // The pixels now belong to facepicture, so the caller's record is emptied and cannot
        // release them as well.
        face = rgbimage{};
        showfacepicture();
        makefacetexture(1);
        pushglobaltextures();
        placemovebuts();
    }
    // This comes after the colours are set, so that palettised pictures take the file's tints.
    applycostume();
    pushglobaltextures();
    setbodytype();
}

}  // namespace

std::string cos_parse(const uint8_t* data, size_t size, cosfile& cos, rgbimage& face) {
    cos = cosfile{};
    face = rgbimage{};
    // The first 20 bytes are present in both forms of the file, so they can be read before it is
    // known whether a face follows.
    if (!data || size < cosnofacesize) return "the file is too short";
    cos.leotard = getu32(data);
    cos.skirt = getu32(data + 4);
    cos.boots = getu32(data + 8);
    cos.bodytype = getu32(data + 12);
    cos.facewidth = getu32(data + 16);
    if (cos.bodytype >= uint32_t(numbodytypes)) return why("it names body type %u", cos.bodytype);
    if (cos.facewidth == 0) return {};
    if (size < cosheadersize) return "the file ends inside its header";
    cos.faceheight = getu32(data + 20);
    std::memcpy(cos.skin, data + 24, 3);
    std::memcpy(cos.hair, data + 27, 3);
    // The edges sit at bytes 30, 34, 38 and 42, which are not multiples of four; getu32 reads byte
    // by byte and needs no alignment.
    for (int i = 0; i < 4; i++) cos.crop[i] = getu32(data + 30 + 4 * i);
    cos.rotation = getu32(data + 46);
    // The header is judged before the JPEG is decoded, so a bad crop or rotation returns with no
    // pixels to release.
    std::string bad = checkface(cos);
    if (!bad.empty()) return bad;
    int w = 0, h = 0;
    uint8_t* pixels = decodejpegbytes(data + cosheadersize, size - cosheadersize, &w, &h);
    if (!pixels) return "its face picture cannot be read";
    if (uint32_t(w) != cos.facewidth || uint32_t(h) != cos.faceheight) {
        memfree(pixels);
        return why("its face picture is %dx%d, not %ux%u", w, h, cos.facewidth, cos.faceheight);
    }
    swaprb(pixels, w, h);
    // From here the caller owns the pixels and releases them with freergb or hands them on.
    face = rgbimage{w, h, pixels};
    return {};
}

std::string cos_checkchoices(const cosfile& cos, const uint32_t counts[3]) {
    const uint32_t picked[3] = {cos.leotard, cos.skirt, cos.boots};
    const char* const names[3] = {"leotard", "skirt", "boots"};
    // Choices count from 0 but the message counts from 1: index 12 among 12 pictures is reported
    // as 13 of 12.
    for (int g = 0; g < 3; g++)
        if (counts[g] && picked[g] >= counts[g])
            return why("it chooses %s %u of %u", names[g], picked[g] + 1, counts[g]);
    return {};
}

void cos_addheader(const void* bytes, int length) {
    // The check stands before the copy, so nothing is written past the buffer.
    if (length < 0 || cosfill + size_t(length) > cosheadersize) errorbox("err", "too much cos");
    std::memcpy(cosbuffer + cosfill, bytes, size_t(length));
    cosfill += size_t(length);
}

std::vector<uint8_t> cos_header(const cosfile& cos) {
    cosfill = 0;
    for (uint32_t v : {cos.leotard, cos.skirt, cos.boots, cos.bodytype, cos.facewidth}) addu32(v);
    if (cos.facewidth == 0) return std::vector<uint8_t>(cosbuffer, cosbuffer + cosfill);
    addu32(cos.faceheight);
    for (uint8_t b : cos.skin) cos_addheader(&b, 1);
    for (uint8_t b : cos.hair) cos_addheader(&b, 1);
    for (uint32_t e : cos.crop) addu32(e);
    addu32(cos.rotation);
    // The face part adds 4 + 3 + 3 + 16 + 4 = 30 bytes to the first 20, so a total other than 50
    // means that the fields and the layout no longer agree.
    if (cosfill != cosheadersize) errorbox("err", "cos mismatch");
    return std::vector<uint8_t>(cosbuffer, cosbuffer + cosfill);
}

cosfile currentcostume() {
    cosfile c;
    c.leotard = costumegroups[grp_leotard].current;
    c.skirt = costumegroups[grp_skirt].current;
    c.boots = costumegroups[grp_boots].current;
    c.bodytype = uint32_t(bodytype);
    // Without a face, facewidth stays 0, which makes cos_header write the short form; the colours,
    // crop and rotation are then not saved.
    if (!facepicture.pixels) return c;
    c.facewidth = uint32_t(facepicture.width);
    c.faceheight = uint32_t(facepicture.height);
    const uint8_t skin[3] = {skinred, skingreen, skinblue}, hair[3] = {hairred, hairgreen, hairblue};
    std::memcpy(c.skin, skin, 3);
    std::memcpy(c.hair, hair, 3);
    const int crop[4] = {cropsx0, cropsy0, cropsx1, cropsy1};
    for (int i = 0; i < 4; i++) c.crop[i] = uint32_t(crop[i]);
    c.rotation = uint32_t(curfacerot);
    return c;
}

int loadcostumefile(const char* name) {
    std::vector<uint8_t> bytes;
    bool toolarge = false;
    if (!readall(name, bytes, toolarge)) return 0;
    cosfile cos;
    rgbimage face{};
    std::string bad = toolarge ? "the file is too large" : cos_parse(bytes.data(), bytes.size(), cos, face);
    if (bad.empty()) {
        uint32_t counts[3];
        // Groups 0 to 2 are leotard, skirt and boots, the order cos_checkchoices expects.
        for (int g = 0; g < 3; g++) counts[g] = costumegroups[g].numtgas;
        bad = cos_checkchoices(cos, counts);
    }
    if (!bad.empty()) {
        // A choice can be refused after the face was decoded, so its pixels are released here.
        freergb(&face);
        warnbox("Error", "The skater in %s cannot be loaded: %s.", name, bad.c_str());
        return 0;
    }
    applycos(cos, face);
    // The file's own JPEG bytes are kept, and the version is taken after applycos has installed
    // the face, so saving it unchanged writes the same bytes again.
    if (facepicture.pixels) {
        facejpeg.assign(bytes.begin() + long(cosheadersize), bytes.end());
        facejpegversion = faceversion;
    }
    return 1;
}

int savecostumefile(const char* name, int quiet) {
    cosfile cos = currentcostume();
    std::vector<uint8_t> header = cos_header(cos);
    plat::replacefile out(name);
    bool ok = bool(out) && std::fwrite(header.data(), 1, header.size(), out.get()) == header.size();
    if (ok && facepicture.pixels) {
        // An earlier failed encoding leaves facejpeg empty, and the second test makes the next
        // save try again even for the same version.
        if (facejpegversion != faceversion || facejpeg.empty()) {
            facejpeg = encodeface();
            facejpegversion = faceversion;
        }
        ok = !facejpeg.empty() && std::fwrite(facejpeg.data(), 1, facejpeg.size(), out.get()) == facejpeg.size();
    }
    // commit is reached only when the header and any face were written in full.
    ok = ok && out.commit();
    if (!ok && !quiet) warnbox("Error", "The skater could not be saved as %s.", name);
    return ok ? 1 : 0;
}

void loadcostume(int mousebuttons, tree*) {
    dirstack_push("costume");
    std::string name = mousebuttons == 3 ? defaultcos : openfiledlg(cosfilter);
    // An empty name from the dialog loads nothing, but the folder is still popped.
    if (!name.empty()) loadcostumefile(name.c_str());
    dirstack_pop();
}

void savecostume(int mousebuttons, tree*) {
    dirstack_push("costume");
    std::string name = mousebuttons == 3 ? defaultcos : savefiledlg(cosfilter);
    // With button 3 a failed save shows no box.
    if (!name.empty()) savecostumefile(name.c_str(), mousebuttons == 3);
    dirstack_pop();
}
