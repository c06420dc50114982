/*
 * Turns a surface's picture names into a cached 16-bit texture, and numbered picture sequences
 * into movie files that are played back into that texture. buildmovie parses the names, converts
 * the first frame, registers it and records name and header in the shared movie state; writemovie
 * rewrites stale files, one per pixel format. movie_open then checks the file against the cached
 * texture, movie_nextframe unpacks one frame per call and wraps at the end, and movie_close ends
 * playback but keeps the name. Playback needs a sequence built first, as movie_open takes its name
 * from there.
 */
#include "scene/texmovie.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "engine/datafile.h"
#include "engine/memory.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "engine/window.h"
#include "platform/paths.h"
#include "scene/imagefile.h"
#include "scene/zed.h"

// Configuration variables (rows of the game's table).
int nobuildmovie = 1;

namespace {

const char* const seqsuffix = " (sequence)";

// The four movie formats in the order they are built, with their file
// words and the sound played while building each.
struct movieformat {
    uint32_t flags;
    const char* ext;
    int sound;
};
constexpr movieformat movieformats[] = {
    {texfmt4444, ".4ba", 50},
    {texfmt1555, ".1ba", 57},
    {texfmt565, ".565", 62},
    {texfmt555, ".555", 61},
};

const char* formatext(uint32_t flags) {
    for (const movieformat& m : movieformats)
        if (m.flags == flags) return m.ext;
    return ".555";
}

// The playing movie.
struct movieplayer {
    std::string name;    // the movie file to play
    mat header{};        // the movie texture (its id finds the cached header)
    FILE* file = nullptr;
    long length = 0;
    int nframes = 0;
    int counter = 0;
};
movieplayer movie;

std::string zedstem(const std::string& name) {
    size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".zed";
}

bool frameexists(const std::string& name) {
    return fileexists(name.c_str()) || fileexists(zedstem(name).c_str());
}

// Written byte by byte, low byte first, so the file does not depend on the host's byte order.
void putu32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

uint32_t getu32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A picture of a texture, read by name (empty: none), alpha pictures
// inverted unless the texture is a negative image.
struct texpicture {
    // Owned here and freed by the destructor; the moves hand it over or swap it, so that each
    // buffer has one owner.
    picture24* pixels = nullptr;
    int w = 0, h = 0;
    texpicture() = default;
    texpicture(const std::string& name, bool invert) {
        if (name.empty()) return;
        pixels = readimage(name.c_str(), &w, &h);
        if (pixels && invert) negbytes(pixels, w * h * 3);
    }
    ~texpicture() { memfree(pixels); }
    texpicture(texpicture&& o) noexcept : pixels(o.pixels), w(o.w), h(o.h) { o.pixels = nullptr; }
    texpicture& operator=(texpicture&& o) noexcept {
        std::swap(pixels, o.pixels);
        std::swap(w, o.w);
        std::swap(h, o.h);
        return *this;
    }
};

// One sequence of a surface: its base, digits and frame count.
struct texseq {
    std::string base;
    int digits = 0;
    int nframes = 1;
    bool invert = false;
    std::string frame(int k) const { return base.empty() ? std::string() : seqframename(base, digits, k); }
};

// Writes one movie file of the given format: every frame converted, packed
// and written. Returns the last colour frame name read.
std::string writemovie(const std::string& file, uint32_t format, const texseq& colour, const texseq& alpha,
                       int w, int h, mat* m) {
    plat::replacefile out(file.c_str());
    if (!out) errorbox("err", "can't create moviefile '%s'", file.c_str());
    int nseq = std::max(colour.nframes, alpha.nframes);
    // A single picture goes with a sequence of any length, but two sequences must have as many
    // frames as each other.
    if (colour.nframes > 1 && alpha.nframes > 1 && colour.nframes != alpha.nframes)
        errorbox("err", "nseq1 %d != nseq2 %d", colour.nframes, alpha.nframes);
    // The real frame count replaces the 2 that buildmovie's parse without counting gives for a
    // sequence.
    m->nseq = nseq;
    uint8_t head[movieheadersize];
    putu32(head, uint32_t(nseq));
    putu32(head + 4, m->mhflags);
    putu32(head + 8, 0);
    putu32(head + 12, uint32_t(w));
    putu32(head + 16, uint32_t(h));
    bool ok = std::fwrite(head, 1, sizeof head, out.get()) == sizeof head;

    texpicture stillcolour, stillalpha;
    if (colour.nframes == 1) stillcolour = texpicture(colour.frame(1), false);
    if (alpha.nframes == 1) stillalpha = texpicture(alpha.frame(1), alpha.invert);
    std::string last = colour.frame(1);
    for (int k = 1; k <= nseq; k++) {
        texpicture c, a;
        if (colour.nframes > 1) {
            last = colour.frame(k);
            c = texpicture(last, false);
        }
        if (alpha.nframes > 1) a = texpicture(alpha.frame(k), alpha.invert);
        const texpicture& cp = colour.nframes > 1 ? c : stillcolour;
        const texpicture& ap = alpha.nframes > 1 ? a : stillalpha;
        uint16_t* texels = nullptr;
        int fw = 0, fh = 0;
        superconvert24to16(cp.pixels, cp.w, cp.h, ap.pixels, ap.w, ap.h, convcolourkey | convpow2, &texels, &fw,
                           &fh, &format, nullptr, 1);
        // Frames must match the first picture's converted size, because movie_nextframe unpacks
        // each over the same texels.
        if (fw != w || fh != h) {
            memfree(texels);
            errorbox("err", "frame %d of '%s' is %dx%d, not %dx%d", k, file.c_str(), fw, fh, w, h);
        }
        std::vector<uint8_t> block = zed_pack(reinterpret_cast<const uint8_t*>(texels), fw * fh * 2);
        memfree(texels);
        uint8_t size[4];
        putu32(size, uint32_t(block.size()));
        // ok stays false after the first failed write, so nothing more is written and commit is
        // not reached.
        ok = ok && std::fwrite(size, 1, 4, out.get()) == 4 &&
             std::fwrite(block.data(), 1, block.size(), out.get()) == block.size();
    }
    if (!ok || !out.commit()) errorbox("err", "can't create moviefile '%s'", file.c_str());
    return last;
}

[[noreturn]] void badmovie(const char* why) {
    std::string name = movie.name;
    movie_close();
    errorbox("err", "bad moviefile '%s': %s", name.c_str(), why);
}

}  // namespace

int seqdigits(const char* name) {
    int len = int(std::strlen(name)), n = 0;
    // The scan starts just before a 4-character extension and goes left: in skate0001.tga, 13
    // characters long, it starts at index 8 and counts 4.
    for (int i = len - 5; i >= 0 && std::isdigit(static_cast<unsigned char>(name[i])); i--) n++;
    if (n == 0) errorbox("err", "sequence '%s' needs digits", name);
    return n;
}

std::string seqframename(const std::string& base, int digits, int k) {
    if (digits == 0) return base;
    char number[32];
    // digits is a minimum width: with 4, frame 12 becomes 0012; with 2, frame 100 still prints all
    // three digits.
    std::snprintf(number, sizeof number, "%0*d", digits, k);
    return base + number + ".tga";
}

void parsesequence(const char* image, std::string& base, int* digits, int* nframes, int count) {
    *nframes = 1;
    base = image;
    size_t cut = base.find(seqsuffix);
    if (cut == std::string::npos) {
        *digits = 0;
        return;
    }
    base.resize(cut);
    *digits = seqdigits(base.c_str());
    // Takes off digits and extension: skate0001.tga (13 characters) less 4 and 4 leaves skate.
    base.resize(base.size() - 4 - size_t(*digits));
    if (!count) {
        *nframes = 2;
        return;
    }
    std::string first = seqframename(base, *digits, 1);
    if (!frameexists(first)) errorbox("err", "trouble reading sequence '%s' '%s'", image, first.c_str());
    // Numbering starts at 1 whatever number the name carries, and the first gap ends it: with 1, 2
    // and 4 present the count is 2.
    int n = 1;
    while (frameexists(seqframename(base, *digits, n + 1))) n++;
    *nframes = n;
}

int fileexists(const char* name) {
    plat::fileptr f(fopendata(name, "rb"));
    return f ? 1 : 0;
}

int64_t filelastwrite(const char* name) {
    std::string host = plat::mappath(name);
    struct stat st;
    // The 0 for a missing file ranks as older than a present one, so sourcenewer asks for a
    // missing target to be built when its source exists.
    if (host.empty() || stat(host.c_str(), &st) != 0) return 0;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

int sourcenewer(const char* source, const char* target) {
    if (nobuildmovie) return 0;
    return filelastwrite(source) > filelastwrite(target) ? 1 : 0;
}

void buildmovie(const surf* s, mat* m) {
    disable4444 = s->no4ba;
    texseq colour, alpha;
    parsesequence(s->ctex.image, colour.base, &colour.digits, &colour.nframes, 0);
    parsesequence(s->ttex.image, alpha.base, &alpha.digits, &alpha.nframes, 0);
    alpha.invert = !(s->ttex.tflg & TFLG_NEGATIVE);
    // The texture's name: both picture names, cut to 63 characters.
    std::string texname = std::string(s->ctex.image) + "," + s->ttex.image;
    if (texname.size() > 63) texname.resize(63);
    if (findtex(m, texname.c_str())) return;

    int w = 0, h = 0;
    uint32_t format = 0;
    uint16_t* texels = nullptr;
    {
        texpicture c(colour.frame(1), false);
        texpicture a(alpha.frame(1), alpha.invert);
        if (strcasecmp(s->name, "skirt") == 0) a = texpicture();
        superconvert24to16(c.pixels, c.w, c.h, a.pixels, a.w, a.h, convcolourkey | convpow2, &texels, &w, &h,
                           nullptr, &format, 1);
    }
    m->mpixels = m->mtexdata = texels;
    m->mlogw = texlog2(w);
    m->mlogh = texlog2(h);
    m->mhflags |= format;
    m->nseq = std::max(colour.nframes, alpha.nframes);
    newtex(m, texname.c_str());
    if (colour.nframes == 1 && alpha.nframes == 1) return;

    movie.name = colour.base + alpha.base + formatext(format);
    // Copied only after newtex has registered m, since texheader later finds the cached texture
    // through this copy.
    movie.header = *m;
    std::string last = colour.frame(1);
    for (const movieformat& f : movieformats) {
        std::string file = colour.base + alpha.base + f.ext;
        // The first format is compared with the first frame, later ones with the last frame just
        // read. One file that is up to date ends the loop, so the formats after it count as
        // current too; with nobuildmovie set that happens at once.
        if (!sourcenewer(last.c_str(), file.c_str()) && !sourcenewer(zedstem(last).c_str(), file.c_str())) break;
        Sound_Play(f.sound);
        // Parsed again with counting on, so the frame files are probed only when a movie is really
        // rebuilt.
        texseq cs = colour, as = alpha;
        parsesequence(s->ctex.image, cs.base, &cs.digits, &cs.nframes, 1);
        parsesequence(s->ttex.image, as.base, &as.digits, &as.nframes, 1);
        last = writemovie(file, f.flags, cs, as, w, h, m);
    }
}

int movie_open() {
    movie_close();
    movie.file = fopendata(movie.name.c_str(), "rb");
    if (!movie.file) errorbox("err", "can't open moviefile '%s'", movie.name.c_str());
    uint8_t head[movieheadersize];
    if (std::fread(head, 1, sizeof head, movie.file) != sizeof head) badmovie("no header");
    std::fseek(movie.file, 0, SEEK_END);
    movie.length = std::ftell(movie.file);
    std::fseek(movie.file, movieheadersize, SEEK_SET);
    uint32_t n = getu32(head), w = getu32(head + 12), h = getu32(head + 16);
    const mat* tex = texheader(&movie.header);
    // The frames are unpacked over the cached texture, so a file made for another size is refused.
    if (!tex || w != (1u << tex->mlogw) || h != (1u << tex->mlogh)) badmovie("its frames do not fit the texture");
    // Every frame takes at least its size word.
    if (n > uint64_t(movie.length - movieheadersize) / 4) badmovie("too many frames");
    movie.nframes = int(n);
    movie.counter = 0;
    return movie.nframes;
}

int movie_nextframe() {
    if (!movie.file || movie.nframes <= 0) return 0;
    // After the last frame playback goes back to just behind the header; the counter runs from 1
    // to nframes.
    if (movie.counter >= movie.nframes) {
        movie.counter = 0;
        std::fseek(movie.file, movieheadersize, SEEK_SET);
    }
    movie.counter++;
    uint8_t sizeword[4];
    if (std::fread(sizeword, 1, 4, movie.file) != 4) badmovie("short frame");
    uint32_t size = getu32(sizeword);
    // Checked before the block is allocated, so a damaged size word cannot ask for more memory
    // than the file has bytes left.
    if (size > uint64_t(movie.length - std::ftell(movie.file))) badmovie("short frame");
    std::vector<uint8_t> block(size);
    if (std::fread(block.data(), 1, size, movie.file) != size) badmovie("short frame");
    // Looked up afresh for each frame, since the cached texture may have gone since movie_open.
    mat* tex = texheader(&movie.header);
    if (!tex || !tex->mpixels) badmovie("its texture is gone");
    // Two bytes per texel: logs of 8 and 7 give 256 x 128 x 2 = 65536.
    size_t texbytes = (size_t(1) << tex->mlogw) * (size_t(1) << tex->mlogh) * 2;
    if (zed_size(block.data(), block.size()) != long(texbytes) ||
        !zed_unpack(block.data(), block.size(), reinterpret_cast<uint8_t*>(tex->mpixels), texbytes))
        badmovie("a frame does not fit the texture");
    updatetex(tex);
    return movie.counter;
}

void movie_close() {
    // Name and header stay, so movie_open can open the same movie again.
    if (movie.file) std::fclose(movie.file);
    movie.file = nullptr;
    movie.nframes = 0;
    movie.counter = 0;
}

void movie_clearname() { movie.name.clear(); }
