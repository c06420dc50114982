// Mesa's software OpenGL (llvmpipe, headless through EGL's surfaceless
// platform) as a second rasterizer for the tests and the benchmarks: it
// draws the same screen-space textured, z-buffered triangles as the
// software rasterizer, into an offscreen frame that is read back as 16-bit
// pixels. The libraries are opened at run time, so nothing links against
// them; open() fails cleanly where they are missing.
#pragma once
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mesagl {

// One corner: screen pixels (y down), depth w (larger is nearer), texel u, v.
struct vertex {
    float sx, sy, w, u, v;
};

// Drawing modes of the software rasterizer that the GL state reproduces.
enum mode { opaque = 1, halfmix = 2, nozbuffer = 3 };

// Owns one EGL display and context, and the offscreen frame drawn into. open() must succeed before
// anything that calls GL, since the entry points are members that stay null until then. After that
// the usual order is maketexture, clear, prepare, draw and read, on the thread that called open(),
// because a GL context is current per thread. Copying is disabled because two objects would
// otherwise tear down the same context.
class context {
public:
    context() = default;
    context(const context&) = delete;
    context& operator=(const context&) = delete;
    ~context() { close(); }

    // An offscreen frame of w x h; false (with why()) when Mesa is not there.
    bool open(int w, int h, bool onethread = true)
    {
        // Set before the library is loaded so that the driver finds it when it starts. It
        // overrides a value from outside, while EGL_PLATFORM below keeps one that is already set.
        if (onethread)
            setenv("LP_NUM_THREADS", "1", 1);
        setenv("EGL_PLATFORM", "surfaceless", 0);
        egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!egl)
            return fail("libEGL.so.1 not found");
        // This one function then supplies the extension and GL entry points; the core EGL
        // functions come from dlsym instead.
        getproc = reinterpret_cast<getprocfn>(dlsym(egl, "eglGetProcAddress"));
        if (!getproc)
            return fail("eglGetProcAddress missing");
        if (!loadegl())
            return fail("EGL entry points missing");
        // An extension function, so it is asked for through eglGetProcAddress rather than looked
        // up as a library symbol.
        auto getplatformdisplay = reinterpret_cast<void* (*)(unsigned, void*, const intptr_t*)>(
            getproc("eglGetPlatformDisplayEXT"));
        if (!getplatformdisplay)
            return fail("no eglGetPlatformDisplayEXT");
        display = getplatformdisplay(0x31DD /* EGL_PLATFORM_SURFACELESS_MESA */, nullptr, nullptr);
        int major = 0, minor = 0;
        if (!display || !eglInitialize(display, &major, &minor))
            return fail("no surfaceless EGL display");
        if (!eglBindAPI(0x30A2 /* EGL_OPENGL_API */))
            return fail("no desktop OpenGL");
        // Pairs of attribute and value, closed by EGL_NONE.
        const int attrs[] = {0x3033 /* EGL_SURFACE_TYPE */, 0x0001 /* PBUFFER */, 0x3040 /* RENDERABLE */,
                             0x0008 /* EGL_OPENGL_BIT */, 0x3038 /* NONE */};
        void* config = nullptr;
        int nconfig = 0;
        eglChooseConfig(display, attrs, &config, 1, &nconfig);
        // When no config matches, a null one is passed, which EGL takes only if it supports
        // contexts without a config. A refusal gives a null ctx and fails on the next test.
        ctx = eglCreateContext(display, nconfig ? config : nullptr, nullptr, nullptr);
        // No draw or read surface is bound; drawing goes to the framebuffer object made below.
        if (!ctx || !eglMakeCurrent(display, nullptr, nullptr, ctx))
            return fail("no OpenGL context");
        // Loaded once a context is current, since the very next step already calls GL.
        if (!loadgl())
            return fail("OpenGL entry points missing");
        const char* r = reinterpret_cast<const char*>(glGetString(0x1F01 /* GL_RENDERER */));
        renderer = r ? r : "";
        width = w;
        height = h;
        // rbo[0] becomes the colour buffer and rbo[1] the depth buffer, both w x h. With no window
        // surface behind the context, this framebuffer has to stay bound for draw() and read().
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(0x8D40, fbo);
        glGenRenderbuffers(2, rbo);
        glBindRenderbuffer(0x8D41, rbo[0]);
        glRenderbufferStorage(0x8D41, 0x8058 /* GL_RGBA8 */, w, h);
        glFramebufferRenderbuffer(0x8D40, 0x8CE0 /* COLOR0 */, 0x8D41, rbo[0]);
        glBindRenderbuffer(0x8D41, rbo[1]);
        glRenderbufferStorage(0x8D41, 0x81A6 /* GL_DEPTH_COMPONENT24 */, w, h);
        glFramebufferRenderbuffer(0x8D40, 0x8D00 /* DEPTH */, 0x8D41, rbo[1]);
        if (glCheckFramebufferStatus(0x8D40) != 0x8CD5)
            return fail("framebuffer incomplete");
        glViewport(0, 0, w, h);
        // Both matrices stay at identity, so the positions computed by prepare() reach clipping
        // unchanged.
        glMatrixMode(0x1701 /* PROJECTION */);
        glLoadIdentity();
        glMatrixMode(0x1700 /* MODELVIEW */);
        glLoadIdentity();
        // Triangles that run clockwise as seen on the screen are kept, the others dropped. With y
        // down, (0,0), (10,0), (0,10) is clockwise and is drawn; swapping two corners makes it
        // vanish.
        glEnable(0x0B44 /* CULL_FACE */);
        glCullFace(0x0405 /* BACK */);
        glFrontFace(0x0900 /* CW, as the rasterizer draws */);
        glEnable(0x0DE1 /* TEXTURE_2D */);
        // The texel replaces the vertex colour and alpha, so the alpha test in draw() sees exactly
        // what maketexture stored.
        glTexEnvi(0x2300, 0x2200, 0x1E01 /* REPLACE */);
        glEnableClientState(0x8074 /* VERTEX_ARRAY */);
        glEnableClientState(0x8078 /* TEXTURE_COORD_ARRAY */);
        // read() expects rows packed without padding.
        glPixelStorei(0x0D05 /* PACK_ALIGNMENT */, 1);
        return true;
    }

    // Runs from fail() and again from the destructor; the pointers cleared at the end make the
    // second run do nothing. display is set only after loadegl() has succeeded, so a display here
    // means that the EGL functions called below are loaded.
    void close()
    {
        if (egl && display) {
            if (ctx) {
                // EGL puts off destroying a context that is still current, so it is released
                // first.
                eglMakeCurrent(display, nullptr, nullptr, nullptr);
                eglDestroyContext(display, ctx);
            }
            eglTerminate(display);
        }
        ctx = display = nullptr;
        // The library stays loaded: its threads and atexit handlers need it.
        egl = nullptr;
    }

    const std::string& why() const { return error; }
    const std::string& renderername() const { return renderer; }

    // A 2^logw x 2^logh texture of 16-bit texels (565 or 555); texel 0 is
    // transparent to the keyed modes. Returns its name for usetexture.
    unsigned maketexture(const uint16_t* texels, int logw, int logh, bool is565)
    {
        // The sides are powers of two: logw 6 and logh 5 give 64 x 32 texels.
        const int tw = 1 << logw, th = 1 << logh;
        std::vector<uint8_t> rgba(static_cast<size_t>(tw) * th * 4);
        for (int i = 0; i < tw * th; i++) {
            uint8_t* o = &rgba[static_cast<size_t>(i) * 4];
            tocolour(texels[i], is565, o);
            // The test is on the whole 16-bit word. A 555 texel 0x8000 also converts to black but
            // stays opaque. With the alpha test off, as in nozbuffer, texel 0 is drawn as black.
            o[3] = texels[i] ? 255 : 0;
        }
        unsigned t = 0;
        glGenTextures(1, &t);
        glBindTexture(0x0DE1, t);
        glTexImage2D(0x0DE1, 0, 0x8058, tw, th, 0, 0x1908 /* RGBA */, 0x1401 /* UNSIGNED_BYTE */, rgba.data());
        // Only level 0 is uploaded. GL's default minifying filter wants mipmaps and would treat
        // this texture as incomplete, so the filter has to be set.
        glTexParameteri(0x0DE1, 0x2801 /* MIN_FILTER */, 0x2600 /* NEAREST */);
        glTexParameteri(0x0DE1, 0x2800 /* MAG_FILTER */, 0x2600);
        // Coordinates wrap: u = 1.25 reads the same texel as 0.25.
        glTexParameteri(0x0DE1, 0x2802 /* WRAP_S */, 0x2901 /* REPEAT */);
        glTexParameteri(0x0DE1, 0x2803 /* WRAP_T */, 0x2901);
        return t;
    }
    // The binding lasts until the next call here or to maketexture, which also leaves its new
    // texture bound.
    void usetexture(unsigned t) { glBindTexture(0x0DE1, t); }

    // Clears colour to the given 16-bit pixel and depth to 0 (farthest).
    void clear(uint16_t pixel, bool is565)
    {
        uint8_t c[3];
        tocolour(pixel, is565, c);
        glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
        // Depth grows towards the viewer here and draw() keeps the greater value, so 0 lets
        // anything nearer through.
        glClearDepth(0.0);
        // glClear respects the depth mask, and a nozbuffer draw leaves it off. Without this line
        // the old depths would survive the clear.
        glDepthMask(1);
        glClear(0x4000 | 0x0100);
    }

    // Converts screen-space triangles (three vertices each) once, so that
    // drawing them can be timed apart from the conversion.
    struct batch {
        // Three floats in pos and two in uv for each vertex.
        std::vector<float> pos, uv;
        // Counts vertices, not triangles.
        int count = 0;
    };
    // Makes no GL call, but divides by the frame size, so it needs a successful open(). A batch
    // fits only frames of that size.
    batch prepare(const vertex* v, int n) const
    {
        batch b;
        b.count = n;
        b.pos.resize(static_cast<size_t>(n) * 3);
        b.uv.resize(static_cast<size_t>(n) * 2);
        for (int i = 0; i < n; i++) {
            // Pixels to GL's -1..1 range: in a frame 640 wide, sx 0 gives -1, 320 gives 0 and 640
            // gives 1.
            b.pos[3 * i] = 2.0f * v[i].sx / width - 1.0f;
            // Flipped because GL's y points up: in a frame 480 high, sy 0 gives 1, the top, and
            // 480 gives -1.
            b.pos[3 * i + 1] = 1.0f - 2.0f * v[i].sy / height;
            // The default depth range maps -1..1 back to 0..1, so the depth buffer ends up holding
            // w itself. A w outside 0..1 is clipped.
            b.pos[3 * i + 2] = 2.0f * v[i].w - 1.0f;
            // Passed on unscaled, so GL reads 1.0 as the full width of the texture.
            b.uv[2 * i] = v[i].u;
            b.uv[2 * i + 1] = v[i].v;
        }
        return b;
    }

    // Sets each state that the modes differ in on every call, so batches of different modes can
    // follow one another in any order. The texture is whichever was bound last.
    void draw(const batch& b, mode m)
    {
        if (m == nozbuffer) {
            glDisable(0x0B71 /* DEPTH_TEST */);
            glDisable(0x0BC0 /* ALPHA_TEST */);
        } else {
            glEnable(0x0B71);
            // Strictly greater: at equal depth the pixel drawn first stays, and w = 0 fails
            // against a freshly cleared buffer.
            glDepthFunc(0x0204 /* GREATER */);
            glEnable(0x0BC0);
            // Rejects alpha 0, which maketexture gives to texel 0. A rejected pixel writes neither
            // colour nor depth.
            glAlphaFunc(0x0204, 0.0f);
        }
        glDepthMask(m == nozbuffer ? 0 : 1);
        // Takes half the texel and half the frame: 200 over 100 gives 150. The texture's alpha
        // plays no part in the mix, and the pixel still writes its depth.
        if (m == halfmix) {
            glEnable(0x0BE2 /* BLEND */);
            glBlendColor(0, 0, 0, 0.5f);
            glBlendFunc(0x8003 /* CONSTANT_ALPHA */, 0x8004 /* ONE_MINUS_CONSTANT_ALPHA */);
        } else {
            glDisable(0x0BE2);
        }
        // GL reads straight from the batch's vectors, so the batch has to live until glDrawArrays
        // returns. Three coordinates leave GL's own w at 1, so u and v run linearly across the
        // screen, without perspective correction.
        glVertexPointer(3, 0x1406 /* FLOAT */, 0, b.pos.data());
        glTexCoordPointer(2, 0x1406, 0, b.uv.data());
        glDrawArrays(0x0004 /* TRIANGLES */, 0, b.count);
    }

    // Waits until the drawing is done. GL may return from draw() earlier, so a timing has to
    // include this call.
    void finish() { glFinish(); }

    // The frame as 16-bit pixels, rows top-down.
    std::vector<uint16_t> read(bool is565)
    {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, 0x1908, 0x1401, rgba.data());
        std::vector<uint16_t> out(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                // GL returns the bottom row first: in a frame 480 high, output row 0 comes from
                // row 479.
                const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
                // Drops the low bits that tocolour filled in, so an unblended pixel comes back
                // with the 5 or 6 bits per channel it went in with. In 555 the top bit comes back
                // as 0.
                out[static_cast<size_t>(y) * width + x] =
                    is565 ? uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3))
                          : uint16_t((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            }
        return out;
    }

private:
    using getprocfn = void* (*)(const char*);

    // Returns false so that open() can leave with the reason in one statement. close() doesn't
    // touch error, so why() still has the text afterwards.
    bool fail(const char* why)
    {
        error = why;
        close();
        return false;
    }

    // Writes three bytes, R, G, B, and leaves alpha to the caller; clear() passes an array with no
    // room for a fourth.
    static void tocolour(uint16_t t, bool is565, uint8_t* o)
    {
        int r, g, b;
        if (is565) {
            r = (t >> 11) & 31;
            g = (t >> 5) & 63;
            b = t & 31;
            // Repeating the high bits at the bottom stretches the range to the full byte: 63 gives
            // 252 | 3 = 255, and 32 gives 128 | 2 = 130. A plain shift would stop at 252.
            o[1] = static_cast<uint8_t>(g << 2 | g >> 4);
        } else {
            r = (t >> 10) & 31;
            g = (t >> 5) & 31;
            b = t & 31;
            o[1] = static_cast<uint8_t>(g << 3 | g >> 2);
        }
        o[0] = static_cast<uint8_t>(r << 3 | r >> 2);
        o[2] = static_cast<uint8_t>(b << 3 | b >> 2);
    }

    // The pointer type comes from the member passed in. The cast checks nothing, so that member's
    // declaration must match the real function.
    template <typename fn>
    bool load(fn& f, const char* name)
    {
        f = reinterpret_cast<fn>(getproc(name));
        return f != nullptr;
    }

    // Reads the library's own symbols, since older EGL versions need not return core EGL functions
    // from eglGetProcAddress.
    template <typename fn>
    bool loadsym(fn& f, const char* name)
    {
        f = reinterpret_cast<fn>(dlsym(egl, name));
        return f != nullptr;
    }

    // Stops at the first missing name and leaves the later pointers null. open() then fails before
    // a display exists, so close() calls none of them.
    bool loadegl()
    {
        return loadsym(eglInitialize, "eglInitialize") && loadsym(eglTerminate, "eglTerminate") &&
               loadsym(eglBindAPI, "eglBindAPI") && loadsym(eglChooseConfig, "eglChooseConfig") &&
               loadsym(eglCreateContext, "eglCreateContext") && loadsym(eglDestroyContext, "eglDestroyContext") &&
               loadsym(eglMakeCurrent, "eglMakeCurrent");
    }

    // A GL function used by this class needs both a member below and an entry here, or the call
    // would go through a null pointer.
    bool loadgl()
    {
        return load(glGetString, "glGetString") && load(glGenFramebuffers, "glGenFramebuffers") &&
               load(glBindFramebuffer, "glBindFramebuffer") && load(glGenRenderbuffers, "glGenRenderbuffers") &&
               load(glBindRenderbuffer, "glBindRenderbuffer") &&
               load(glRenderbufferStorage, "glRenderbufferStorage") &&
               load(glFramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
               load(glCheckFramebufferStatus, "glCheckFramebufferStatus") && load(glViewport, "glViewport") &&
               load(glMatrixMode, "glMatrixMode") && load(glLoadIdentity, "glLoadIdentity") &&
               load(glEnable, "glEnable") && load(glDisable, "glDisable") && load(glCullFace, "glCullFace") &&
               load(glFrontFace, "glFrontFace") && load(glTexEnvi, "glTexEnvi") &&
               load(glEnableClientState, "glEnableClientState") && load(glGenTextures, "glGenTextures") &&
               load(glBindTexture, "glBindTexture") && load(glPixelStorei, "glPixelStorei") &&
               load(glTexImage2D, "glTexImage2D") && load(glTexParameteri, "glTexParameteri") &&
               load(glClearColor, "glClearColor") && load(glClearDepth, "glClearDepth") &&
               load(glDepthMask, "glDepthMask") && load(glClear, "glClear") && load(glDepthFunc, "glDepthFunc") &&
               load(glAlphaFunc, "glAlphaFunc") && load(glBlendColor, "glBlendColor") &&
               load(glBlendFunc, "glBlendFunc") && load(glVertexPointer, "glVertexPointer") &&
               load(glTexCoordPointer, "glTexCoordPointer") && load(glDrawArrays, "glDrawArrays") &&
               load(glFinish, "glFinish") && load(glReadPixels, "glReadPixels");
    }

    void* egl = nullptr;
    getprocfn getproc = nullptr;
    void* display = nullptr;
    void* ctx = nullptr;
    int width = 0, height = 0;
    // rbo[0] is colour, rbo[1] depth. They belong to the context and go with it.
    unsigned fbo = 0, rbo[2] = {0, 0};
    std::string error, renderer;

    // Declared by hand in place of the EGL headers: handles are void*, and EGL's booleans and
    // enums are unsigned.
    unsigned (*eglInitialize)(void*, int*, int*) = nullptr;
    unsigned (*eglTerminate)(void*) = nullptr;
    unsigned (*eglBindAPI)(unsigned) = nullptr;
    unsigned (*eglChooseConfig)(void*, const int*, void**, int, int*) = nullptr;
    void* (*eglCreateContext)(void*, void*, void*, const int*) = nullptr;
    unsigned (*eglDestroyContext)(void*, void*) = nullptr;
    unsigned (*eglMakeCurrent)(void*, void*, void*, void*) = nullptr;

    // GL's enums and object names are written as unsigned, its sizes as int. The types must match
    // GL's own, because load() can't notice a difference.
    const unsigned char* (*glGetString)(unsigned) = nullptr;
    void (*glGenFramebuffers)(int, unsigned*) = nullptr;
    void (*glBindFramebuffer)(unsigned, unsigned) = nullptr;
    void (*glGenRenderbuffers)(int, unsigned*) = nullptr;
    void (*glBindRenderbuffer)(unsigned, unsigned) = nullptr;
    void (*glRenderbufferStorage)(unsigned, unsigned, int, int) = nullptr;
    void (*glFramebufferRenderbuffer)(unsigned, unsigned, unsigned, unsigned) = nullptr;
    unsigned (*glCheckFramebufferStatus)(unsigned) = nullptr;
    void (*glViewport)(int, int, int, int) = nullptr;
    void (*glMatrixMode)(unsigned) = nullptr;
    void (*glLoadIdentity)() = nullptr;
    void (*glEnable)(unsigned) = nullptr;
    void (*glDisable)(unsigned) = nullptr;
    void (*glCullFace)(unsigned) = nullptr;
    void (*glFrontFace)(unsigned) = nullptr;
    void (*glTexEnvi)(unsigned, unsigned, int) = nullptr;
    void (*glEnableClientState)(unsigned) = nullptr;
    void (*glGenTextures)(int, unsigned*) = nullptr;
    void (*glBindTexture)(unsigned, unsigned) = nullptr;
    void (*glPixelStorei)(unsigned, int) = nullptr;
    void (*glTexImage2D)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) = nullptr;
    void (*glTexParameteri)(unsigned, unsigned, int) = nullptr;
    void (*glClearColor)(float, float, float, float) = nullptr;
    void (*glClearDepth)(double) = nullptr;
    void (*glDepthMask)(unsigned char) = nullptr;
    void (*glClear)(unsigned) = nullptr;
    void (*glDepthFunc)(unsigned) = nullptr;
    void (*glAlphaFunc)(unsigned, float) = nullptr;
    void (*glBlendColor)(float, float, float, float) = nullptr;
    void (*glBlendFunc)(unsigned, unsigned) = nullptr;
    void (*glVertexPointer)(int, unsigned, int, const void*) = nullptr;
    void (*glTexCoordPointer)(int, unsigned, int, const void*) = nullptr;
    void (*glDrawArrays)(unsigned, int, int) = nullptr;
    void (*glFinish)() = nullptr;
    void (*glReadPixels)(int, int, int, int, unsigned, unsigned, void*) = nullptr;
};

}  // namespace mesagl
