// The per-frame scene passes, the lights as the frame uses them, and the
// free and scene cameras.
#include "scene/scenedraw.h"

#include <algorithm>
#include <cmath>

#include "engine/drawbody.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "scene/body.h"
#include "scene/tree.h"

// Configuration variables (rows of the game's table).
float camtx, camty, camtz, cmangp, cmangy, cmangr, camzoom, camaspect;
// The defaults are cam_reset and attach_lws.
int cammode = 2, camattach = 0;
float lookaty, camspeed = 2.0f;
int showbones = 1, showobjs = 1, shownull = 0, showcam = 0, showlights = 0, showdrawpass2 = 1;
float zbscale[numzbscale];
float fixedcamzoom = 3.2f;

int camdetached = 1;
tree* camnode = nullptr;
float orbitdist = 3700.0f;
// The -1 makes the first scene camera count as a change, so updatecamera loads its zoom.
int prevcammode = 2, prevcamattach = 0, prevlwscam = -1;

mat34 viewmat = matidentity;
mat34 freecaminv = matidentity;
int nodepthscale = 0;

vec lightdirs[maxdirlights];

namespace {

int (*statehook)() = nullptr;

constexpr float degtorad = 0.017453292f;
constexpr float halfdegtorad = 0.008726646f;
constexpr float radtodeg = 57.295784f;

enum { cam_lookat = 0, cam_fly = 1, cam_reset = 2 };
enum { attach_lws = 0, attach_root = 1 };

// Keeps loops over the lights inside the table whatever ndirlights holds.
int lightcount() { return std::clamp(ndirlights, 0, maxdirlights); }

// Multiplies the three angles by k; called with degtorad, it returns radians.
vec degrees(const vec& a, float k) { return {a.x * k, a.y * k, a.z * k, a.w}; }

// The rotation block of m applied to d.
vec rotate(const mat34& m, const vec& d)
{
    // Elements 3, 7 and 11, the translation, are left out because a direction has no position.
    const float* a = m.m;
    return {a[0] * d.x + a[1] * d.y + a[2] * d.z, a[4] * d.x + a[5] * d.y + a[6] * d.z,
            a[8] * d.x + a[9] * d.y + a[10] * d.z, 0.0f};
}

// ---- world matrices

void setworld_r(tree* t)
{
    // The caller must already have put this node's matrix on top of the stack. For the root that
    // is the freshly reset stack, so the root's own position, angles and scale are not applied.
    t->worldmat = *matstack_current();
    for (int i = 0; i < t->nchildren; i++) {
        tree* c = t->children[i];
        if (!c)
            continue;
        // A TF_CAMMAT child starts from the identity: neither its ancestors' transforms nor its
        // own reach its subtree.
        if (c->treeflags & TF_CAMMAT) {
            matstack_push(matidentity);
        } else {
            mat34 local;
            buildmatrix(degrees(c->ang, degtorad), c->pos, local);
            // Scaling the columns after building applies the scale before the rotation and leaves
            // the translation as it was.
            scalematrix(local, c->scale);
            matstack_pushmul(local);
        }
        setworld_r(c);
        matstack_pop();
    }
}

// ---- light directions

void updatelights_r(tree* t)
{
    const mat34& top = *matstack_current();
    t->lightmat = top;
    // Only rotations are pushed in this walk, so the transpose is the inverse: lightmat takes
    // scene directions into the node's space for lightnode.
    mattranspose3(t->lightmat);
    if ((t->treeflags & TF_LWS) && (t->treeflags & TF_LIGHT) && t->litidx >= 0 && t->litidx < maxdirlights) {
        dirlight& l = dirlights[t->litidx];
        // A light node shines along its own z axis. Its scene direction goes into the shared
        // table, so this walk must be finished before prelight reads the lights.
        const vec d = rotate(top, vec{0, 0, 1, 0});
        l.x = d.x;
        l.y = d.y;
        l.z = d.z;
    }
    for (int i = 0; i < t->nchildren; i++) {
        tree* c = t->children[i];
        if (!c)
            continue;
        mat34 r;
        buildrotation(degrees(c->ang, degtorad), r);
        matstack_pushmul(r);
        updatelights_r(c);
        matstack_pop();
    }
}

// ---- prelighting

int colourbyte(float v)
{
    // Written as a negated test so that a NaN also gives 0 instead of reaching the cast.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<int>(v);
}

void lightnode(tree* t)
{
    const int n = lightcount();
    // Turning the few lights into the node's space once saves rotating every normal.
    for (int k = 0; k < n; k++)
        lightdirs[k] = rotate(t->lightmat, vec{dirlights[k].x, dirlights[k].y, dirlights[k].z, 0});
    const body& b = bodies[t->bodyid];
    const vec* normals = b.norms[0];
    for (int v = 0; v < b.nvert; v++) {
        float r = ambi * ambr, g = ambi * ambg, bl = ambi * ambb;
        for (int k = 0; k < n; k++) {
            // Light directions point the way the light travels, hence the minus: normal 0, 1, 0
            // under light 0, -1, 0 gives 1. Faces turned away clamp to 0 and get no light.
            float f = -dot3(normals[v], lightdirs[k]);
            f = std::clamp(f, 0.0f, 1.0f) * dirlights[k].i;
            r += f * dirlights[k].r;
            g += f * dirlights[k].g;
            bl += f * dirlights[k].b;
        }
        // Packed with red highest; sums above 255 saturate, so 300 is stored as 255. colours needs
        // room for nvert entries.
        t->colours[v] = static_cast<uint32_t>(colourbyte(r) << 16 | colourbyte(g) << 8 | colourbyte(bl));
    }
}

void prelight_r(tree* t)
{
    if (!t)
        return;
    // A node failing these tests keeps its old colours, yet its children are still visited and
    // tested for themselves.
    if (t->colours && t->clipresult != -1 && use3d && uselighting && t->bodyid >= 0 && t->bodyid < maxbodies &&
        bodies[t->bodyid].norms)
        lightnode(t);
    for (int i = 0; i < t->nchildren; i++)
        prelight_r(t->children[i]);
}

// ---- drawing

bool classenabled(uint32_t flags)
{
    // A node with none of these bits is an ordinary object; one with several is drawn if any of
    // their switches is on.
    const uint32_t classes = TF_BONE | TF_CAMERA | TF_NULLOBJ | TF_LIGHT;
    return ((flags & classes) == 0 && showobjs) || ((flags & TF_BONE) && showbones) ||
           ((flags & TF_CAMERA) && showcam) || ((flags & TF_LIGHT) && showlights) ||
           ((flags & TF_NULLOBJ) && shownull);
}

void drawscene_r(tree* t)
{
    if (!t)
        return;
    const bool cm = (t->treeflags & TF_CAMMAT) != 0;
    if (cm)
        camspace = 1;
    // Children come before their parent, and hiding a node does not hide them.
    for (int i = 0; i < t->nchildren; i++)
        drawscene_r(t->children[i]);
    if (t->visible && t->bodyid >= 0 && classenabled(t->treeflags)) {
        // drawbody is given only the body number, so the node has to be set beforehand.
        drawnode = t;
        drawbody(t->bodyid);
    }
    if (cm)
        camspace = 0;
}

void resetfreecamera()
{
    camtx = camty = camtz = 0.0f;
    cmangp = cmangy = cmangr = 0.0f;
}

}  // namespace

// ---- the passes

void setworld()
{
    matstack_reset();
    if (sceneroot)
        setworld_r(sceneroot);
    // Must follow the walk: an attached camera takes its view from camnode's worldmat, which the
    // walk has just written.
    setcamera();
}

void setscenestate(int (*current)()) { statehook = current; }

void setcamera()
{
    buildinvrotation(vec{cmangp * halfdegtorad, cmangy * halfdegtorad, cmangr * halfdegtorad, 0}, halfanglemat);

    // Attached to a scene camera that has gone, the free camera is used alone.
    const bool attached = camdetached == 0 && camnode != nullptr;
    if (attached)
        camzoom = camnode->zoom;

    // Without a depth scale the frame has no 3D: said once in log.txt each
    // time a state's scale becomes 0.
    static int toldstate = -1;
    const int cur = statehook ? statehook() : 0;
    const int state = (cur >= 0 && cur < numzbscale) ? cur : 0;
    const float z = zbscale[state];
    nodepthscale = z == 0.0f;
    if (nodepthscale && toldstate != state)
        writelog("zbscale[%d] is 0: the screen has no depth scale, no 3D is drawn\n", state);
    toldstate = nodepthscale ? state : -1;
    mat34 p = matidentity;
    // With z 1, camaspect 1 and camzoom 3.2 the x scale ends as 2.4 and the y scale as -3.2; the
    // minus flips the vertical axis.
    p.m[0] = 0.75f * z;
    p.m[5] = -camaspect * z;
    p.m[10] = z;
    // Copied before camzoom and the view are applied, so fixedcammat has its own zoom and does not
    // move with the camera.
    fixedcammat = p;
    fixedcammat.m[0] *= fixedcamzoom;
    fixedcammat.m[5] *= fixedcamzoom;
    p.m[0] *= camzoom;
    p.m[5] *= camzoom;

    const vec angles{cmangp * degtorad, cmangy * degtorad, cmangr * degtorad, 0};
    const vec pos{camtx, camty, camtz, 0};
    buildinvmatrix(angles, pos, freecaminv);
    if (attached) {
        // Inverted in a copy, because the node's worldmat must stay intact. The scene is taken
        // into the scene camera's space first and then through the free camera, which thus acts as
        // an offset from it.
        mat34 inv = camnode->worldmat;
        matinvert(inv);
        matmul(freecaminv, inv, viewmat);
    } else {
        viewmat = freecaminv;
    }
    matmul(p, viewmat, cammat);
}

void updatelights()
{
    const int n = lightcount();
    for (int k = 0; k < n; k++) {
        dirlight& l = dirlights[k];
        // Only free lights are normalised here; light nodes get their direction in the walk below.
        if (l.owner)
            continue;
        const float len = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
        // Too short a direction, or a NaN, is replaced by 1, 0, 0 to avoid dividing by almost
        // nothing; 0, 3, 4 becomes 0, 0.6, 0.8.
        if (!(len >= 0.01f)) {
            l.x = 1.0f;
            l.y = 0.0f;
            l.z = 0.0f;
        } else {
            l.x /= len;
            l.y /= len;
            l.z /= len;
        }
    }
    matstack_reset();
    if (sceneroot)
        updatelights_r(sceneroot);
}

void prelight() { prelight_r(sceneroot); }

int drawscene()
{
    // endscene is called even when nothing is drawn.
    if (nodepthscale)
        return endscene();
    if (showdrawpass1) {
        drawpass = 1;
        drawscene_r(sceneroot);
    }
    if (showdrawpass2) {
        drawpass = 2;
        drawscene_r(sceneroot);
    }
    return endscene();
}

// ---- camera control

void camdetach() { camdetached = 1; }

void updatecamera()
{
    if (camattach == attach_lws) {
        if (nlwscams > 0) {
            // nlwscams may exceed the table, so the index is held to the entries that exist.
            const int n = std::min(nlwscams, maxlwscams);
            curlwscam = std::clamp(curlwscam, 0, n - 1);
            camnode = lwscams[curlwscam];
            if (curlwscam != prevlwscam) {
                if (camnode)
                    camzoom = camnode->zoom;
                prevlwscam = curlwscam;
            }
            camdetached = 0;
            // On attaching, the offset is cleared so that the view starts exactly at the scene
            // camera.
            if (prevcamattach != attach_lws)
                resetfreecamera();
        } else {
            camdetached = 1;
        }
    } else if (camattach == attach_root) {
        camdetached = 1;
        // Fly mode is forced only on the change to this attachment, so another mode can be picked
        // afterwards.
        if (prevcamattach != attach_root) {
            camdetach();
            cammode = cam_fly;
        }
    }

    const bool left = inputheld[code_mouse0] != 0, right = inputheld[code_mouse1] != 0;
    if (cammode == cam_lookat) {
        if (prevcammode != cam_lookat) {
            // Measured from the centre 0, lookaty, 0 so the distance carries over: lookaty 2 and a
            // camera at 0, 7, 12 give 13. camty is recomputed below.
            camty -= lookaty;
            orbitdist = std::sqrt(camtx * camtx + camty * camty + camtz * camtz);
        }
        if (right)
            orbitdist += camspeed;
        if (left)
            orbitdist -= camspeed;
        orbitdist = std::clamp(orbitdist, 0.0f, 28000000.0f);
        const int hx = xres / 2, hy = yres / 2;
        // The angles follow the mouse position directly: centre is 0, and the top edge of 480 rows
        // gives 240 * 720 / 480 = 360 degrees.
        cmangp = static_cast<float>(hy - globalmy) * 720.0f / static_cast<float>(yres);
        cmangy = static_cast<float>(hx - globalmx) * 720.0f / static_cast<float>(xres);
        const float p = cmangp * degtorad, h = cmangy * degtorad, d = orbitdist;
        // Places the camera orbitdist behind the centre along its view direction; with both angles
        // 0 it sits at z = -d looking along +z.
        camtx = -std::sin(h) * d * std::cos(p);
        camty = lookaty + std::sin(p) * d;
        camtz = -std::cos(h) * d * std::cos(p);
    } else if (cammode == cam_fly) {
        // In fly mode the distance from the screen centre is a turning speed, so starting
        // off-centre would spin the view at once.
        if (prevcammode != cam_fly)
            centremouse();
        if (left || right) {
            const int hx = xres / 2, hy = yres / 2;
            // The right-hand edge turns by 0.5 * 11.25, about 5.6 degrees, on each call.
            cmangy += static_cast<float>(globalmx - hx) / static_cast<float>(xres) * 11.25f;
            cmangp += static_cast<float>(hy - globalmy) / static_cast<float>(yres) * 11.25f;
            const float p = cmangp * degtorad, h = cmangy * degtorad;
            const float s = left ? camspeed : -camspeed;
            // Left moves forward and right backward; holding both turns without moving.
            if (left != right) {
                camtx += s * std::sin(h) * std::cos(p);
                camty += s * -std::sin(p);
                camtz += s * std::cos(h) * std::cos(p);
            }
        }
    } else if (cammode == cam_reset) {
        resetfreecamera();
    }
    // Stored last, since the mode changes above are detected against these values.
    prevcammode = cammode;
    prevcamattach = camattach;
}

void lookatangles(const vec& from, const vec& to, vec& out)
{
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    // Heading 0 looks along +z and 90 along +x.
    out.y = std::atan2(dx, dz) * radtodeg;
    // Looking up is negative, matching fly mode: a target one up and one ahead gives -45. Equal
    // points give 0 for both angles.
    out.x = -std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * radtodeg;
}

// ---- lights from code

void setamblight(float r, float g, float b, float i)
{
    ambr = r;
    ambg = g;
    ambb = b;
    ambi = i;
}

int adddirlight(float r, float g, float b, float i, float dx, float dy, float dz)
{
    const int k = newdirlight();
    dirlight& l = dirlights[k];
    l.r = r;
    l.g = g;
    l.b = b;
    l.i = i;
    // With no owner, updatelights normalises the direction, so dx, dy, dz need not have unit
    // length.
    l.owner = nullptr;
    l.x = dx;
    l.y = dy;
    l.z = dz;
    return k;
}

void scalematrix(mat34& m, const vec& s)
{
    // An s.x of 2 doubles elements 0, 4 and 8; the translation column is untouched.
    for (int r = 0; r < 3; r++) {
        m.m[4 * r] *= s.x;
        m.m[4 * r + 1] *= s.y;
        m.m[4 * r + 2] *= s.z;
    }
}
