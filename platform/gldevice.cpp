/*
 * Draws screen-space triangles into a 16-bit surface through an OpenGL context that lives on its
 * own thread. The device records clears, uploads and draws on the caller's thread; the end of a
 * scene or a request for the pixels hands them over as one job, which the GL thread runs in order.
 * The surface's memory and the colour buffer are two copies of one picture, and version numbers
 * and the memstale flag tell which is behind. A restarted context gets a new epoch number, by
 * which older devices and textures notice that theirs is gone.
 */
#include "platform/gldevice.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

namespace plat {

namespace {

// Set once, at the start of the GL thread's loop. The destructor of a texture asks it to choose
// between deleting the name directly and posting a job for it.
thread_local bool onglthread = false;

// ---- the GL thread and its context

class glthread {
public:
    // Returns when the context stands or has failed, so ok(), renderer() and why() can be read
    // straight away without the lock; they do not change afterwards.
    glthread(uint64_t epoch, int major, int minor);
    ~glthread();
    glthread(const glthread&) = delete;
    glthread& operator=(const glthread&) = delete;

    bool ok() const { return made; }
    uint64_t epoch() const { return id; }
    const std::string& renderer() const { return renderername; }
    const std::string& why() const { return reason; }
    // Runs the job on the GL thread after the ones posted before it.
    void post(std::function<void()> job);
    // Until every posted job has run.
    void wait();

private:
    void loop(std::promise<void>& started);
    bool makecontext();
    bool fail(const char* what, EGLint code = EGL_SUCCESS);
    void dropcontext();

    std::thread th;
    // Guards jobs, pending and quit. The EGL handles are used on the GL thread alone and need no
    // lock.
    std::mutex m;
    std::condition_variable wake, idle;
    std::deque<std::function<void()>> jobs;
    // Jobs posted and not yet finished, the running one included. An empty queue would not tell
    // wait() that the last job is done.
    int pending = 0;
    bool quit = false;
    bool made = false;
    uint64_t id;
    int wantmajor, wantminor;
    std::string renderername, reason;
    EGLDisplay dpy = EGL_NO_DISPLAY;
    EGLContext ctx = EGL_NO_CONTEXT;
};

glthread::glthread(uint64_t epoch, int major, int minor) : id(epoch), wantmajor(major), wantminor(minor) {
    std::promise<void> started;
    std::future<void> up = started.get_future();
    // The thread borrows the promise from this stack frame; waiting for it below keeps the frame
    // in place until loop() has set it.
    th = std::thread([this, &started] { loop(started); });
    up.wait();
}

// Jobs already posted still run, because loop() leaves only when the queue is empty. The join
// makes sure the context is dropped before the members go.
glthread::~glthread() {
    {
        std::lock_guard<std::mutex> l(m);
        quit = true;
    }
    wake.notify_all();
    th.join();
}

// Call this only on a thread whose ok() is true: after a failed start loop() has returned and
// nothing would take the job. glnow() and glof() give out no other thread.
void glthread::post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> l(m);
        jobs.push_back(std::move(job));
        pending++;
    }
    wake.notify_one();
}

// A job must not call this. It is counted in pending itself and would wait for its own end.
void glthread::wait() {
    std::unique_lock<std::mutex> l(m);
    idle.wait(l, [this] { return pending == 0; });
}

void glthread::loop(std::promise<void>& started) {
    onglthread = true;
    made = makecontext();
    // Cleaned up before the promise is set, because the constructor returns from that moment on.
    if (!made) dropcontext();
    started.set_value();
    if (!made) return;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> l(m);
            wake.wait(l, [this] { return quit || !jobs.empty(); });
            // Woken with an empty queue means quit; while jobs are left, they go first.
            if (jobs.empty()) break;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
        job = nullptr;  // what the job held is released here, with the context current
        // Counted down after the job's captures are gone, so a return from wait() also means that
        // what they held has been released.
        std::lock_guard<std::mutex> l(m);
        if (--pending == 0) idle.notify_all();
    }
    dropcontext();
}

// Keeps the reason for why() and returns false, so that makecontext() can fail in one statement.
// The code is added only when it says something: EGL_SUCCESS leaves the plain text.
bool glthread::fail(const char* what, EGLint code) {
    char text[160];
    if (code != EGL_SUCCESS)
        std::snprintf(text, sizeof text, "%s (EGL error 0x%04X)", what, static_cast<unsigned>(code));
    else
        std::snprintf(text, sizeof text, "%s", what);
    reason = text;
    return false;
}

// A colour buffer of the format with a 16-bit depth buffer is complete.
bool canrender(GLenum format) {
    GLuint tex = 0, depth = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Eight by eight pixels without data are enough, since the check is about the pair of formats
    // and not about contents.
    glTexImage2D(GL_TEXTURE_2D, 0, format, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &tex);
    return ok;
}

bool glthread::makecontext() {
    if (!epoxy_has_egl()) return fail("no EGL library");
    // Mesa's surfaceless platform needs no display server; other drivers
    // give a context without surfaces on their default display.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (client && std::strstr(client, "EGL_EXT_platform_base") && std::strstr(client, "EGL_MESA_platform_surfaceless"))
        dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // Also the way on when the surfaceless platform is offered but gives no display.
    if (dpy == EGL_NO_DISPLAY) dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY) return fail("no EGL display", eglGetError());
    if (!eglInitialize(dpy, &major, &minor)) {
        // Forgotten at once, so that dropcontext() makes no calls on a display that did not start.
        dpy = EGL_NO_DISPLAY;
        return fail("EGL does not start", eglGetError());
    }
    if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL offers no desktop OpenGL", eglGetError());
    if (!epoxy_has_egl_extension(dpy, "EGL_KHR_surfaceless_context")) return fail("EGL needs a surface");
    // The profile attributes used below are part of EGL 1.5; an older 1.x display needs the
    // extension for them, so 1.4 without it stops here.
    if (major == 1 && minor < 5 && !epoxy_has_egl_extension(dpy, "EGL_KHR_create_context"))
        return fail("EGL cannot ask for a core profile");
    // A context may be made without a configuration where the extension allows it. Otherwise the
    // first one that can render desktop OpenGL is taken.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!epoxy_has_egl_extension(dpy, "EGL_KHR_no_config_context")) {
        const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint n = 0;
        if (!eglChooseConfig(dpy, want, &config, 1, &n) || n < 1)
            return fail("no OpenGL configuration", eglGetError());
    }
    const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, wantmajor, EGL_CONTEXT_MINOR_VERSION, wantminor,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, attrs);
    if (ctx == EGL_NO_CONTEXT) {
        char what[64];
        std::snprintf(what, sizeof what, "no OpenGL %d.%d core context", wantmajor, wantminor);
        return fail(what, eglGetError());
    }
    // No surface is bound, so there is no default framebuffer to draw into; each device brings its
    // own framebuffer object.
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx))
        return fail("the OpenGL context cannot be made current", eglGetError());
    // epoxy gives ten times the major version plus the minor: 3.3 is 33 and 4.6 is 46. The shaders
    // are GLSL 330, which needs 3.3.
    if (epoxy_gl_version() < 33) return fail("OpenGL below 3.3");
    // A target is either 5-6-5 or 5-5-5. Both are tried here, so a driver lacking one of them is
    // turned down at the start.
    if (!canrender(GL_RGB565) || !canrender(GL_RGB5)) return fail("no 16-bit colour buffer");
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderername = name ? name : "OpenGL";
    return true;
}

// The display stays initialized: it is the process's, and terminating it
// would unload the driver with what it still holds.
void glthread::dropcontext() {
    // Nothing to do when no display was reached. The handles are cleared at the end, which makes a
    // second call harmless.
    if (dpy == EGL_NO_DISPLAY) return;
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (ctx != EGL_NO_CONTEXT) eglDestroyContext(dpy, ctx);
    ctx = EGL_NO_CONTEXT;
    dpy = EGL_NO_DISPLAY;
}

struct glstate {
    std::unique_ptr<glthread> thread;
    // Stays true after a failed start, so the attempt and its message on stderr are not repeated
    // at each question; endgl() clears it.
    bool tried = false;
    int major = 3, minor = 3;  // the version asked for
    // Counted up before each start and never set back, so the first context is epoch 1 and no
    // number comes twice.
    uint64_t epochs = 0;
    bool atexitset = false;
};

// Never destroyed: texture surfaces released at exit still ask it.
glstate& state() {
    static glstate* s = new glstate;
    return *s;
}

// Runs at exit and from glreset(). Taking the thread away finishes its posted jobs and joins it;
// with tried cleared, the next glnow() starts a new context under a new epoch.
void endgl() {
    state().thread.reset();
    state().tried = false;
}

// The GL thread with a context, started at the first question; null without GL.
glthread* glnow() {
    glstate& s = state();
    if (!s.tried) {
        s.tried = true;
        s.thread = std::make_unique<glthread>(++s.epochs, s.major, s.minor);
        // Registered after EGL started, so it runs before EGL's own exit handlers.
        if (!s.atexitset) {
            std::atexit(endgl);
            s.atexitset = true;
        }
        if (!s.thread->ok()) {
            std::fprintf(stderr, "OpenGL: %s; the hardware 3D device is not offered\n", s.thread->why().c_str());
            std::fflush(stderr);
        }
    }
    // A thread that failed to start stays in the state for its flags, but is not given out.
    return s.thread && s.thread->ok() ? s.thread.get() : nullptr;
}

// The GL thread of that epoch when it still runs.
glthread* glof(uint64_t epoch) {
    // Unlike glnow() this never starts GL, so the release of an old texture or device cannot bring
    // up a context.
    glstate& s = state();
    return s.thread && s.thread->ok() && s.thread->epoch() == epoch ? s.thread.get() : nullptr;
}

// ---- textures

enum class texformat { rgb565, rgb555, argb1555, argb4444 };

texformat formatof(const ddpixelformat& f) {
    // The alpha masks are asked first, because the green mask cannot tell 1-5-5-5 from plain
    // 5-5-5: both have 0x03E0. Whatever matches none of the tests is taken as 5-5-5.
    if (f.amask == 0xF000) return texformat::argb4444;
    if (f.amask == 0x8000) return texformat::argb1555;
    return f.gmask == 0x07E0 ? texformat::rgb565 : texformat::rgb555;
}

// A texture name of one context; released on the GL thread.
struct gltexture {
    uint64_t epoch;
    // Stays 0 until the first upload runs on the GL thread; a texture never uploaded has nothing
    // to release.
    GLuint name = 0;
    explicit gltexture(uint64_t e) : epoch(e) {}
    gltexture(const gltexture&) = delete;
    gltexture& operator=(const gltexture&) = delete;
    ~gltexture() {
        if (!name) return;
        if (onglthread) {
            glDeleteTextures(1, &name);
        } else if (glthread* t = glof(epoch)) {
            // The name is copied into the job since this object is gone when the job runs. If the
            // epoch no longer runs, nothing is posted: the names went with their context.
            t->post([n = name] { glDeleteTextures(1, &n); });
        }
    }
};

// What the device keeps with a texture surface.
struct gltexattachment final : surfaceattachment {
    // Shared with the recorded uploads and draws, so the texture lasts until the last command
    // naming it is released, even when this attachment goes first.
    std::shared_ptr<gltexture> tex;
    uint64_t version = 0;  // of the surface's memory last uploaded
    // Whether that upload turned the key texel into alpha 0. A change of the colour key state
    // needs a new upload though the texels are the same.
    bool keyed = false;
};

// 8-bit channels of a 16-bit texel by bit replication (exact both ways).
uint8_t widen5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
// 33 gives 132 | 2 = 134 and 63 gives 252 | 3 = 255, so full intensity stays full.
uint8_t widen6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }
uint8_t widen4(uint32_t v) { return static_cast<uint8_t>((v << 4) | v); }

// ---- commands recorded on the game's thread and run on the GL thread

// Everything a draw depends on, from the render and texture stage states.
struct drawstate {
    // Draws are merged when these values compare equal. A field added here joins that comparison
    // by itself, but apply() must be taught to send it to GL.
    bool zenable = true, zwrite = true, blend = false, alphatest = false, perspective = true;
    bool textured = false, texalpha = false, keyed = false, linearmin = false, linearmag = false, clamp = false;
    uint8_t zfunc = d3dv::cmp_lessequal, srcblend = d3dv::blend_one, destblend = d3dv::blend_zero;
    uint8_t alphafunc = d3dv::cmp_always, texblend = d3dv::tblend_modulate, alpharef = 0;
    bool operator==(const drawstate&) const = default;
};

struct clearcmd {
    // Half-open and already clipped to the target: x1 and y1 are the first column and row left
    // alone.
    int x0, y0, x1, y1;
    // In the target's own 16-bit layout, not the 0xRRGGBB given to clear().
    uint16_t colour;
    float z;
};
struct pushcmd {};  // the target's memory into the colour buffer
struct uploadcmd {
    std::shared_ptr<gltexture> tex;
    // A copy made when the command is recorded, so later writes to the surface do not reach it.
    std::vector<uint16_t> texels;  // rows of w, no gap
    int w, h;
    texformat format;
    bool keyed;
};
struct drawcmd {
    drawstate state;
    std::shared_ptr<gltexture> tex;
    // A range in the vertex list recorded along with this command, so the two lists must be handed
    // over and emptied together.
    int first, count;
};
using command = std::variant<clearcmd, pushcmd, uploadcmd, drawcmd>;

// Pixels become clip coordinates without turning y over: with a width of 640, x = 320 gives 0, and
// y = 0 gives -1, the first row GL stores. Multiplying by w = 1 / rhw leaves the place unchanged
// after GL's divide but makes colour and texture coordinates interpolate in perspective. With
// perspective off, or rhw not above 0, w is 1 and they run linearly over the screen.
const char* vertexshader = R"(#version 330 core
layout(location = 0) in vec4 position;  // sx, sy (pixels, y down), sz, rhw
layout(location = 1) in vec4 diffuse;
layout(location = 2) in vec2 texcoord;
uniform vec2 size;
uniform bool perspective;
out vec4 colour;
out vec2 uv;
void main() {
    // Row 0 of the colour buffer is the top row of the frame.
    float w = perspective && position.w > 0.0 ? 1.0 / position.w : 1.0;
    gl_Position = vec4(position.x / size.x * 2.0 - 1.0, position.y / size.y * 2.0 - 1.0,
                       position.z * 2.0 - 1.0, 1.0) * w;
    colour = diffuse;
    uv = texcoord;
}
)";

// Without a texture, white stands in, so the vertex colour passes unchanged. A keyed texel below
// alpha 0.5 is dropped and the others count as opaque, which also settles the in-between alphas of
// linear filtering. The alpha test works in whole steps of 0 to 255, as alpharef does: 0.5 becomes
// floor(128.0) = 128. Mode 4 multiplies texture and vertex alpha; other modes take the texture's
// alpha if its format has one, else the vertex's.
const char* fragmentshader = R"(#version 330 core
in vec4 colour;
in vec2 uv;
uniform sampler2D tex;
uniform bool textured, texalpha, keyed, alphatest;
uniform int texblend;   // 2 modulate, 4 modulate alpha
uniform int alphafunc;  // 1 never .. 8 always
uniform float alpharef;
out vec4 result;
bool passes(float a) {
    a = floor(a * 255.0 + 0.5);
    switch (alphafunc) {
    case 1: return false;
    case 2: return a < alpharef;
    case 3: return a == alpharef;
    case 4: return a <= alpharef;
    case 5: return a > alpharef;
    case 6: return a != alpharef;
    case 7: return a >= alpharef;
    default: return true;
    }
}
void main() {
    vec4 t = textured ? texture(tex, uv) : vec4(1.0);
    if (keyed) {
        if (t.a < 0.5) discard;  // the key texel
        t.a = 1.0;
    }
    float a = !textured ? colour.a
            : texblend == 4 ? (texalpha ? t.a : 1.0) * colour.a
            : (texalpha ? t.a : colour.a);
    if (alphatest && !passes(a)) discard;
    result = vec4(t.rgb * colour.rgb, a);
}
)";

// The comparison number is the index: 2 gives GL_LESS and 8 GL_ALWAYS. Numbers past the table's
// end let everything pass.
GLenum glcompare(uint32_t f) {
    static const GLenum table[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f < std::size(table) ? table[f] : GL_ALWAYS;
}

// blend_one has no case of its own: it takes the default, as does any factor not listed.
GLenum glblendfactor(uint32_t f) {
    switch (f) {
    case d3dv::blend_zero: return GL_ZERO;
    case d3dv::blend_srcalpha: return GL_SRC_ALPHA;
    case d3dv::blend_invsrcalpha: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
    }
}

// Gives 0 on failure, with the start of the compiler's log in why and the shader already deleted;
// otherwise the caller owns the shader.
GLuint compile(GLenum kind, const char* text, std::string& why) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = "";
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        why = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The GL objects of one device; used only on the GL thread.
struct glside {
    int w, h;
    bool is565;
    // Zero means not made. GL ignores zero names on deletion, so destroy() also suits a make()
    // that stopped half way.
    GLuint fbo = 0, colour = 0, depth = 0, program = 0, vao = 0, vbo = 0, sampler = 0;
    GLint usize = -1, uperspective = -1, utextured = -1, utexalpha = -1, ukeyed = -1, utexblend = -1,
          ualphatest = -1, ualphafunc = -1, ualpharef = -1;
    // What GL was last set to by apply(), meaningful once anyapplied is true. Code that changes
    // one of these settings elsewhere has to put it back, as the clear command does with the depth
    // mask.
    drawstate applied;
    bool anyapplied = false;

    glside(int w_, int h_, bool is565_) : w(w_), h(h_), is565(is565_) {}
    bool make(std::string& why);
    void destroy();
    void run(const std::vector<command>& cmds, const std::vector<d3dtlvertex>& verts, ddsurface* target);
    void readback(ddsurface* target);

private:
    void apply(const drawstate& s);
    void upload(const uploadcmd& u);
    // Names the layout in which a 16-bit pixel of the surface is passed to GL as it stands. With
    // GL_BGRA and the reversed 1-5-5-5 type, blue is in the low five bits, red in bits 10 to 14
    // and alpha in the top bit.
    void colourformat(GLenum& format, GLenum& type) const {
        format = is565 ? GL_RGB : GL_BGRA;
        type = is565 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_SHORT_1_5_5_5_REV;
    }
};

// On failure the objects made so far stay, and the caller must run destroy() on the GL thread, as
// the device's constructor does.
bool glside::make(std::string& why) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexshader, why);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragmentshader, why) : 0;
    if (!fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The linked program no longer needs the shader objects; GL frees them when the program lets
    // go of them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        why = "the shaders do not link";
        return false;
    }
    // glUniform calls act on the program in use, so it is chosen before the texture unit and the
    // size are set.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "tex"), 0);
    usize = glGetUniformLocation(program, "size");
    uperspective = glGetUniformLocation(program, "perspective");
    utextured = glGetUniformLocation(program, "textured");
    utexalpha = glGetUniformLocation(program, "texalpha");
    ukeyed = glGetUniformLocation(program, "keyed");
    utexblend = glGetUniformLocation(program, "texblend");
    ualphatest = glGetUniformLocation(program, "alphatest");
    ualphafunc = glGetUniformLocation(program, "alphafunc");
    ualpharef = glGetUniformLocation(program, "alpharef");
    // Sent once, because the size is fixed for the life of the device.
    glUniform2f(usize, static_cast<float>(w), static_cast<float>(h));

    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, is565 ? GL_RGB565 : GL_RGB5, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        why = "the colour buffer is incomplete";
        return false;
    }

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(d3dtlvertex);
    // Four floats are read from sx on, so sx, sy, sz and rhw must lie next to each other in the
    // vertex; tu and the float after it are read the same way below.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(d3dtlvertex, sx)));
    // GL_BGRA swaps the channels on the way in: a diffuse word 0xAARRGGBB, stored low byte first,
    // reaches the shader as red, green, blue, alpha in 0 to 1.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(d3dtlvertex, diffuse)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(d3dtlvertex, tu)));
    for (GLuint i = 0; i < 3; i++) glEnableVertexAttribArray(i);

    glGenSamplers(1, &sampler);
    // A bound sampler object overrides the filter and wrap settings of the texture itself, so one
    // texture can be drawn with different settings and apply() changes them in one place.
    glBindSampler(0, sampler);

    // Fixed for the device: triangles clockwise on the screen are drawn (the
    // engine never changes the cull mode), no dithering, and depth outside
    // 0..1 is clamped rather than clipped (the engine does not clip near).
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Since y is not turned over, a triangle clockwise on the screen is counter-clockwise to GL:
    // (0,0), (1,0), (0,1) turns right with y down and left with y up.
    glFrontFace(GL_CCW);
    glDisable(GL_DITHER);
    glEnable(GL_DEPTH_CLAMP);
    glDepthRange(0.0, 1.0);
    // Rows are made of 2-byte pixels. GL's default alignment of 4 would expect padding after odd
    // widths: 5 pixels are 10 bytes, and it would step 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glViewport(0, 0, w, h);
    return true;
}

// Must run as a job, with the context current. The names are zeroed, so running it twice does no
// harm.
void glside::destroy() {
    glDeleteSamplers(1, &sampler);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &colour);
    glDeleteProgram(program);
    fbo = colour = depth = program = vao = vbo = sampler = 0;
}

// Sends to GL only what differs from the last draw; the first call sends everything, since applied
// then describes nothing yet. The program in use must be this device's.
void glside::apply(const drawstate& s) {
    const bool all = !anyapplied;
    const drawstate& o = applied;
    if (all || s.zenable != o.zenable) (s.zenable ? glEnable : glDisable)(GL_DEPTH_TEST);
    if (all || s.zfunc != o.zfunc) glDepthFunc(glcompare(s.zfunc));
    if (all || s.zwrite != o.zwrite) glDepthMask(s.zwrite ? GL_TRUE : GL_FALSE);
    if (all || s.blend != o.blend) (s.blend ? glEnable : glDisable)(GL_BLEND);
    if (all || s.srcblend != o.srcblend || s.destblend != o.destblend)
        glBlendFunc(glblendfactor(s.srcblend), glblendfactor(s.destblend));
    if (all || s.perspective != o.perspective) glUniform1i(uperspective, s.perspective);
    if (all || s.textured != o.textured) glUniform1i(utextured, s.textured);
    if (all || s.texalpha != o.texalpha) glUniform1i(utexalpha, s.texalpha);
    if (all || s.keyed != o.keyed) glUniform1i(ukeyed, s.keyed);
    if (all || s.texblend != o.texblend) glUniform1i(utexblend, s.texblend);
    if (all || s.alphatest != o.alphatest) glUniform1i(ualphatest, s.alphatest);
    if (all || s.alphafunc != o.alphafunc) glUniform1i(ualphafunc, s.alphafunc);
    if (all || s.alpharef != o.alpharef) glUniform1f(ualpharef, static_cast<float>(s.alpharef));
    if (all || s.linearmin != o.linearmin)
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, s.linearmin ? GL_LINEAR : GL_NEAREST);
    if (all || s.linearmag != o.linearmag)
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, s.linearmag ? GL_LINEAR : GL_NEAREST);
    if (all || s.clamp != o.clamp) {
        const GLint mode = s.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, mode);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, mode);
    }
    // Stored last, because o above refers to applied and the comparisons need the old values.
    applied = s;
    anyapplied = true;
}

void glside::upload(const uploadcmd& u) {
    // A later upload to the same texture keeps its name and replaces the image.
    if (!u.tex->name) glGenTextures(1, &u.tex->name);
    glBindTexture(GL_TEXTURE_2D, u.tex->name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (u.keyed) {
        // Texel value 0 is the key: alpha 0, every other texel alpha 1.
        std::vector<uint8_t> rgba(u.texels.size() * 4);
        for (size_t i = 0; i < u.texels.size(); i++) {
            const uint32_t t = u.texels[i];
            uint8_t* o = &rgba[i * 4];
            switch (u.format) {
            // For 0xF81F red and blue are 31 and green is 0, which gives 255, 0, 255.
            case texformat::rgb565: o[0] = widen5(t >> 11), o[1] = widen6((t >> 5) & 63), o[2] = widen5(t & 31); break;
            case texformat::argb4444:
                o[0] = widen4((t >> 8) & 15), o[1] = widen4((t >> 4) & 15), o[2] = widen4(t & 15);
                break;
            default: o[0] = widen5((t >> 10) & 31), o[1] = widen5((t >> 5) & 31), o[2] = widen5(t & 31); break;
            }
            o[3] = t ? 255 : 0;
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, u.w, u.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return;
    }
    switch (u.format) {
    case texformat::rgb565:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, u.w, u.h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, u.texels.data());
        break;
    case texformat::rgb555:
        // The same transfer layout as for 1-5-5-5 below, but GL_RGB5 stores no alpha, so the top
        // bit of the texel has no effect.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, u.w, u.h, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, u.texels.data());
        break;
    case texformat::argb1555:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5_A1, u.w, u.h, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV,
                     u.texels.data());
        break;
    case texformat::argb4444:
        // Alpha is the top four bits, then red, green and blue: 0xF00F is opaque blue.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, u.w, u.h, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV,
                     u.texels.data());
        break;
    }
}

// Joins several lambdas into one object with all their call operators, so that std::visit picks
// the one for the command at hand. A new command type without a lambda does not compile.
template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

// Runs one recorded list on the GL thread in its order. The vertices go up once, before the first
// command, and the draws refer to ranges in them.
void glside::run(const std::vector<command>& cmds, const std::vector<d3dtlvertex>& verts, ddsurface* target) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (!verts.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(d3dtlvertex)), verts.data(),
                     GL_STREAM_DRAW);
    }
    for (const command& c : cmds)
        std::visit(overloaded{
                       [&](const clearcmd& k) {
                           glEnable(GL_SCISSOR_TEST);
                           // The rectangle needs no turning over, as row 0 is the top row here
                           // too: a clear from (10, 20) to (110, 70) is 100 by 50 at (10, 20).
                           glScissor(k.x0, k.y0, k.x1 - k.x0, k.y1 - k.y0);
                           // Each channel is divided by its largest value, so that storing it in
                           // the colour buffer gives the same bits back, and a memory fill with
                           // the same 16-bit colour matches.
                           const uint32_t v = k.colour;
                           if (is565)
                               glClearColor(static_cast<float>(v >> 11) / 31.0f,
                                            static_cast<float>((v >> 5) & 63) / 63.0f,
                                            static_cast<float>(v & 31) / 31.0f, 0.0f);
                           else
                               glClearColor(static_cast<float>((v >> 10) & 31) / 31.0f,
                                            static_cast<float>((v >> 5) & 31) / 31.0f,
                                            static_cast<float>(v & 31) / 31.0f, 0.0f);
                           glClearDepth(k.z);
                           // glClear leaves the depth buffer alone while depth writes are off. The
                           // last draw's setting is put back below, because apply() trusts applied
                           // and would not send it again.
                           glDepthMask(GL_TRUE);
                           glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                           // Left on, it would cut the following draws to the cleared rectangle.
                           glDisable(GL_SCISSOR_TEST);
                           if (anyapplied && !applied.zwrite) glDepthMask(GL_FALSE);
                       },
                       [&](const pushcmd&) {
                           if (!target) return;
                           GLenum format, type;
                           colourformat(format, type);
                           glBindTexture(GL_TEXTURE_2D, colour);
                           // The row length is in pixels, as is the pitch. It is set back to 0 so
                           // that it does not apply to texture uploads, whose rows have no gap.
                           glPixelStorei(GL_UNPACK_ROW_LENGTH, target->pitch());
                           glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, format, type, target->memory());
                           glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                       },
                       [&](const uploadcmd& u) { upload(u); },
                       [&](const drawcmd& d) {
                           apply(d.state);
                           glBindTexture(GL_TEXTURE_2D, d.tex ? d.tex->name : 0);
                           glDrawArrays(GL_TRIANGLES, d.first, d.count);
                       },
                   },
                   c);
}

// Copies the whole colour buffer into the surface's memory. Row 0 comes first and is the top row,
// so no turning over is needed; glReadPixels returns when the pixels are there.
void glside::readback(ddsurface* target) {
    if (!target) return;
    GLenum format, type;
    colourformat(format, type);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ROW_LENGTH, target->pitch());
    uint16_t* p = target->memory();
    glReadPixels(0, 0, w, h, format, type, p);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (!is565)  // the top bit of a 5-5-5 pixel is unused; GL reads it as alpha 1
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) p[static_cast<size_t>(y) * target->pitch() + x] &= 0x7FFF;
}

// ---- the device, on the game's thread

constexpr int rscount = static_cast<int>(d3drs::destblend) + 1;
// The state numbers index the arrays directly, so the enumerator named here has to be the highest
// one passed in.
constexpr int tsscount = static_cast<int>(d3dtss::address) + 1;

class gldevice final : public d3ddevice, public surfacemirror {
public:
    gldevice(glthread* t, ddsurface* target);
    ~gldevice() override;
    bool ready() const { return made; }

    hresult enumtextureformats(const std::function<bool(const ddpixelformat&)>& fn) override;
    hresult getcaps() override { return alive() ? dderr::ok : dderr::generic; }
    hresult createviewport() override { return dderr::ok; }
    hresult addviewport() override { return dderr::ok; }
    // Vertices arrive in screen pixels and clipped: the viewport changes nothing.
    hresult setviewport(const d3dviewport&) override { return dderr::ok; }
    hresult setcurrentviewport() override { return dderr::ok; }
    hresult setrenderstate(d3drs s, uint32_t v) override;
    hresult settexturestagestate(int stage, d3dtss s, uint32_t v) override;
    hresult clear(int x0, int y0, int x1, int y1, uint32_t colour, float z) override;
    hresult beginscene() override;
    hresult endscene() override;
    hresult settexture(int stage, ddsurface* texture) override;
    hresult drawtriangles(const d3dtlvertex* v, int count, uint32_t flags) override;

    void pull(ddsurface& s) override;
    void forget(ddsurface& s) override;

private:
    // The epoch must match as well as the pointer: a restarted GL thread might be placed at the
    // old address.
    bool alive() const { return glof(epoch) == thread; }
    uint32_t rs(d3drs s) const { return renderstates[static_cast<int>(s)]; }
    uint32_t tss(d3dtss s) const { return stagestates[static_cast<int>(s)]; }
    void post();    // hands the recorded commands to the GL thread
    void finish();  // and waits for them
    void pushifbehind();
    std::shared_ptr<gltexture> texturefor(ddsurface* s, drawstate& st);

    // Not owned, and to be used only after alive() has said yes.
    glthread* thread;
    uint64_t epoch;
    // Not owned; null once the surface has said through forget() that it goes.
    ddsurface* target;
    int w, h;
    bool is565;
    // Shared with the posted jobs, which keep it in place until they have run.
    std::shared_ptr<glside> gl;
    bool made = false;
    uint32_t renderstates[rscount];
    uint32_t stagestates[tsscount];
    // Not owned. It is read while a draw is being recorded, and its texels are copied then.
    ddsurface* texture = nullptr;
    bool inscene = false;
    std::vector<command> cmds;
    std::vector<d3dtlvertex> verts;
    // Mirror state: the colour buffer has pixels the memory lacks; they are
    // only the clear colour; the memory version the colour buffer holds.
    bool memstale = false, clearedonly = false;
    uint16_t clearcolour = 0;
    uint64_t synced = 0;
};

// Makes the GL objects and waits for the outcome, which ready() reports. A target that is not
// 16-bit 5-6-5 or 5-5-5, or is empty, is refused before any GL work.
gldevice::gldevice(glthread* t, ddsurface* target_)
    : thread(t), epoch(t->epoch()), target(target_), w(target_->width()), h(target_->height()),
      is565(target_->pixformat().gmask == 0x07E0) {
    // The defaults of a fresh device: z-buffer on (one is attached), less-or-equal,
    // modulated textures, no blending, no alpha test, point sampling, wrapping.
    std::fill(std::begin(renderstates), std::end(renderstates), 0u);
    std::fill(std::begin(stagestates), std::end(stagestates), 0u);
    renderstates[static_cast<int>(d3drs::zenable)] = 1;
    renderstates[static_cast<int>(d3drs::zfunc)] = d3dv::cmp_lessequal;
    renderstates[static_cast<int>(d3drs::zwriteenable)] = 1;
    renderstates[static_cast<int>(d3drs::textureperspective)] = 1;
    renderstates[static_cast<int>(d3drs::texturemapblend)] = d3dv::tblend_modulate;
    renderstates[static_cast<int>(d3drs::alphafunc)] = d3dv::cmp_always;
    renderstates[static_cast<int>(d3drs::srcblend)] = d3dv::blend_one;
    renderstates[static_cast<int>(d3drs::destblend)] = d3dv::blend_zero;
    stagestates[static_cast<int>(d3dtss::minfilter)] = d3dv::tfn_point;
    stagestates[static_cast<int>(d3dtss::magfilter)] = d3dv::tfn_point;
    stagestates[static_cast<int>(d3dtss::mipfilter)] = d3dv::tfp_none;
    stagestates[static_cast<int>(d3dtss::address)] = d3dv::taddress_wrap;

    const ddpixelformat& f = target->pixformat();
    if (f.bits != 16 || (f.gmask != 0x07E0 && f.gmask != 0x03E0) || w <= 0 || h <= 0) return;
    gl = std::make_shared<glside>(w, h, is565);
    bool ok = false;
    std::string why;
    // ok and why are locals taken by reference, so the wait must follow before they go out of
    // scope.
    thread->post([g = gl, &ok, &why] { ok = g->make(why); });
    thread->wait();
    if (!ok) {
        std::fprintf(stderr, "OpenGL: the 3D device cannot start: %s\n", why.c_str());
        // make() may have stopped half way; what it left can be deleted only on the GL thread.
        thread->post([g = gl] { g->destroy(); });
        thread->wait();
        gl.reset();
        return;
    }
    made = true;
    target->setmirror(this);
    synced = target->version();
}

// When the GL thread has gone, its context took the objects along and nothing is posted. Otherwise
// the recorded commands are finished first, because the jobs use both the target and the GL
// objects.
gldevice::~gldevice() {
    if (target) target->setmirror(nullptr);
    if (!gl || !alive()) return;
    finish();
    thread->post([g = gl] { g->destroy(); });
    thread->wait();
}

// A false from fn ends the list early and the result is still ok. formatof() must know each format
// offered here.
hresult gldevice::enumtextureformats(const std::function<bool(const ddpixelformat&)>& fn) {
    static const ddpixelformat formats[] = {
        {ddpf_rgb | ddpf_alphapixels, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
        {ddpf_rgb | ddpf_alphapixels, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
        {ddpf_rgb, 16, 0xF800, 0x07E0, 0x001F, 0},
        {ddpf_rgb, 16, 0x7C00, 0x03E0, 0x001F, 0},
    };
    if (!alive()) return dderr::generic;
    for (const auto& f : formats)
        if (!fn(f)) break;
    return dderr::ok;
}

// Only noted: drawtriangles() reads the states when it records, so a change affects later draws
// and not the ones already recorded.
hresult gldevice::setrenderstate(d3drs s, uint32_t v) {
    renderstates[static_cast<int>(s)] = v;
    return dderr::ok;
}

hresult gldevice::settexturestagestate(int stage, d3dtss s, uint32_t v) {
    if (stage != 0) return dderr::ok;  // one texture stage is all the engine uses
    stagestates[static_cast<int>(s)] = v;
    return dderr::ok;
}

hresult gldevice::settexture(int stage, ddsurface* t) {
    if (stage == 0) texture = t;
    return dderr::ok;
}

// Something else wrote to the memory since the two copies last agreed, so it has to go into the
// colour buffer before more is drawn on top. The command carries no pixels; the GL thread reads
// the memory when it gets there. The callers make sure that target is not null.
void gldevice::pushifbehind() {
    if (target->version() == synced) return;
    cmds.emplace_back(pushcmd{});
    synced = target->version();
}

hresult gldevice::clear(int x0, int y0, int x1, int y1, uint32_t rgb, float z) {
    if (!made || !target || !alive()) return dderr::generic;
    // Clipped to the target; a rectangle with nothing left is a success that records nothing.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w), y1 = std::min(y1, h);
    if (x1 <= x0 || y1 <= y0) return dderr::ok;
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // 0xFF8040 becomes 31, 32, 8 in 5-6-5, which is 0xFC08, and 31, 16, 8 in 5-5-5, which is
    // 0x7E08.
    const uint16_t c = static_cast<uint16_t>(is565 ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                                   : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    const bool whole = x0 == 0 && y0 == 0 && x1 == w && y1 == h;
    if (whole) {
        // Nothing drawn before shows through: only the texture uploads stay.
        std::erase_if(cmds, [](const command& k) { return !std::holds_alternative<uploadcmd>(k); });
        // No recorded draw is left to refer to these vertices. The uploads had to stay because
        // their surfaces are already marked as uploaded and would not be sent again.
        verts.clear();
        // The clear covers every pixel, so memory written before it need not be pushed.
        synced = target->version();
        clearedonly = true;
        clearcolour = c;
    } else {
        // Outside the rectangle the old picture stays visible, so the colour buffer must be up to
        // date first.
        pushifbehind();
        clearedonly = false;
    }
    cmds.emplace_back(clearcmd{x0, y0, x1, y1, c, z});
    memstale = true;
    return dderr::ok;
}

hresult gldevice::beginscene() {
    if (!made || !alive()) return dderr::generic;
    inscene = true;
    return dderr::ok;
}

hresult gldevice::endscene() {
    if (!made || !alive()) return dderr::generic;
    inscene = false;
    // Handed over without waiting: the caller goes on while the GL thread draws, and pull() waits
    // when the pixels are wanted.
    post();
    return dderr::ok;
}

// Finds or makes the GL texture kept with the surface, records an upload if it is out of date, and
// fills in the texture part of the draw state. Without a surface it returns null and leaves the
// state untextured.
std::shared_ptr<gltexture> gldevice::texturefor(ddsurface* s, drawstate& st) {
    if (!s) return nullptr;
    auto* a = dynamic_cast<gltexattachment*>(s->attachment());
    if (!a) {
        auto fresh = std::make_unique<gltexattachment>();
        a = fresh.get();
        s->setattachment(std::move(fresh));
    }
    const texformat f = formatof(s->pixformat());
    const bool alpha = f == texformat::argb1555 || f == texformat::argb4444;
    // A colour key on a format with alpha is left to the alpha: the key texel
    // 0 has alpha 0, and such materials are always blended.
    const bool keyed = rs(d3drs::colorkeyenable) && s->haskey() && !alpha;
    // A new upload is due for a texture of another epoch, for changed texels and for a changed use
    // of the key.
    if (!a->tex || a->tex->epoch != epoch || a->version != s->version() || a->keyed != keyed) {
        // With the same context the texture object is used again. Draws recorded earlier still
        // show the old image, because the upload comes after them in the list.
        if (!a->tex || a->tex->epoch != epoch) a->tex = std::make_shared<gltexture>(epoch);
        uploadcmd u{a->tex, {}, s->width(), s->height(), f, keyed};
        // The rows are packed without the surface's gap: at width 64 and pitch 80, row 1 is read
        // from texel 80 and stored at 64.
        u.texels.resize(static_cast<size_t>(s->width()) * static_cast<size_t>(s->height()));
        for (int y = 0; y < s->height(); y++)
            std::memcpy(&u.texels[static_cast<size_t>(y) * s->width()], s->pixels() + static_cast<size_t>(y) * s->pitch(),
                        static_cast<size_t>(s->width()) * 2);
        cmds.emplace_back(std::move(u));
        // Noted when recorded, not when run, so a recorded upload must not be dropped later.
        a->version = s->version();
        a->keyed = keyed;
    }
    st.textured = true;
    st.texalpha = alpha;
    st.keyed = keyed;
    return a->tex;
}

// Copies the vertices and the current states into the recording, so the caller's array is free
// again on return. Nothing reaches GL before post().
hresult gldevice::drawtriangles(const d3dtlvertex* v, int count, uint32_t) {
    if (!made || !target || !alive()) return dderr::generic;
    // Whole triangles only: 8 vertices count as 6, and 2 as none.
    count -= count % 3;
    if (count <= 0 || !v) return dderr::ok;
    pushifbehind();

    drawstate st;
    st.zenable = rs(d3drs::zenable) != 0;
    st.zfunc = static_cast<uint8_t>(rs(d3drs::zfunc));
    st.zwrite = rs(d3drs::zwriteenable) != 0;
    st.blend = rs(d3drs::alphablendenable) != 0;
    st.srcblend = static_cast<uint8_t>(rs(d3drs::srcblend));
    st.destblend = static_cast<uint8_t>(rs(d3drs::destblend));
    st.alphatest = rs(d3drs::alphatestenable) != 0;
    st.alphafunc = static_cast<uint8_t>(rs(d3drs::alphafunc));
    // Limited before the cast, which would otherwise wrap: 300 would become 44 instead of 255.
    st.alpharef = static_cast<uint8_t>(std::min<uint32_t>(rs(d3drs::alpharef), 255));
    st.perspective = rs(d3drs::textureperspective) != 0;
    st.texblend = static_cast<uint8_t>(rs(d3drs::texturemapblend));
    st.linearmin = tss(d3dtss::minfilter) == d3dv::tfn_linear;
    st.linearmag = tss(d3dtss::magfilter) == d3dv::tfn_linear;
    st.clamp = tss(d3dtss::address) == d3dv::taddress_clamp;
    // Asked before the merging below, since it may add an upload. The last command is then no
    // draw, and the new batch cannot slip in ahead of its texture.
    std::shared_ptr<gltexture> tex = texturefor(texture, st);

    const int first = static_cast<int>(verts.size());
    verts.insert(verts.end(), v, v + count);
    // Batches with the same state and texture go to GL as one draw.
    if (!cmds.empty())
        if (auto* last = std::get_if<drawcmd>(&cmds.back());
            last && last->state == st && last->tex == tex && last->first + last->count == first) {
            // A draw with first 0 and count 6 followed by 3 vertices at 6 becomes one with count
            // 9. Only the last command is tried, so the drawing order is kept.
            last->count += count;
            memstale = true;
            clearedonly = false;
            return dderr::ok;
        }
    cmds.emplace_back(drawcmd{st, std::move(tex), first, count});
    memstale = true;
    clearedonly = false;
    return dderr::ok;
}

void gldevice::post() {
    if (cmds.empty()) return;
    // The job takes the lists over and shares the GL objects, but holds the target as a bare
    // pointer; forget() and the destructor therefore finish the jobs before letting go.
    thread->post([g = gl, c = std::move(cmds), v = std::move(verts), t = target] { g->run(c, v, t); });
    // A moved-from vector has no promised contents. The vertex list must start empty, because the
    // next draws count from its beginning.
    cmds.clear();
    verts.clear();
}

void gldevice::finish() {
    post();
    thread->wait();
}

// Brings the surface's memory up to date with what was drawn. It does nothing for another surface,
// a stopped context or memory that is already current.
void gldevice::pull(ddsurface& s) {
    if (&s != target || !alive()) return;
    if (!memstale) return;
    if (clearedonly) {
        // Nothing but the clear colour: fill the memory here (a posted scene
        // may still read it, so wait for that first).
        thread->wait();
        // The clear itself stays recorded, so the colour buffer gets the same colour when the list
        // is run.
        for (int y = 0; y < h; y++) std::fill_n(s.memory() + static_cast<size_t>(y) * s.pitch(), w, clearcolour);
    } else {
        post();
        thread->post([g = gl, t = target] { g->readback(t); });
        thread->wait();
    }
    memstale = false;
    // Both copies now agree, so pushifbehind() sends nothing until the memory changes again.
    synced = s.version();
}

// Waits for the jobs that still point at the surface. With target null, later clears and draws
// return an error instead of recording.
void gldevice::forget(ddsurface& s) {
    if (&s != target) return;
    if (alive()) finish();
    target = nullptr;
}

}  // namespace

// The first call starts the GL thread and waits for its context; gltried() tells whether that has
// happened without causing it.
bool glavailable() { return glnow() != nullptr; }

bool gltried() { return state().tried; }

std::string glrenderer() {
    glthread* t = glnow();
    return t ? t->renderer() : std::string();
}

// Null when GL does not start, there is no target, or the device could not be made for it. The
// caller owns the device.
std::unique_ptr<d3ddevice> makegldevice(ddsurface* target) {
    glthread* t = glnow();
    if (!t || !target) return nullptr;
    auto d = std::make_unique<gldevice>(t, target);
    if (!d->ready()) return nullptr;
    return d;
}

// Stops the running context and sets the version to ask for next; the new one starts at the next
// question. Devices made before answer with errors from then on, and textures are uploaded again
// when next drawn.
void glreset(int major, int minor) {
    endgl();
    state().major = major;
    state().minor = minor;
}

}  // namespace plat
