// The scene loader: the trees built from small scene files written here, the
// lights switch, bones, envelopes, the marker bodies, the draw order of
// HASNOZBUFF objects, refusals of malformed files, and the generated test
// scene animating.
#include "scene/lws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dirstack.h"
#include "engine/texture.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "lwotestfile.h"
#include "scene/body.h"
#include "scene/sequence.h"
#include "scene/tree.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace lwotest;

namespace {

// Assembles LightWave scene files from short pieces of text, loads them with loadlws and checks
// the trees that result, often through dump(), which turns a tree into one line per node. The
// fixture lays out a data root in a temporary directory, makes its scn folder current and
// afterwards clears the global lights, cameras, ambient settings and bodies that a load fills.
// Malformed scenes go through refusal(), which catches the fatal error and returns it for
// comparison. The last test stands outside the fixture: it loads the scene from the sample data
// and plays it.
std::string tga(int w, int h) {
    std::string t(18, '\0');
    t[2] = 2;
    // Only the low bytes of the dimensions are set, so neither may exceed 255.
    t[12] = char(w), t[14] = char(h), t[16] = 24;
    // The bytes climb from 40 to 239 and start over, so the picture is not of one colour.
    for (int i = 0; i < w * h * 3; i++) t += char(40 + i % 200);
    return t;
}

// A motion block of one key at frame 0.
std::string still(const char* word, float x = 0, float y = 0, float z = 0) {
    char b[256];
    // The block reads: nine channels, one key, the nine values with angles 0 and scales 1, then a
    // line with frame 0 and the spline settings. EndBehavior 1 is what the loader stores as STOP.
    std::snprintf(b, sizeof b, "%s (unnamed)\n  9\n  1\n  %g %g %g 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\n", word, x,
                  y, z);
    return b;
}

// A show value of 0 hides the object, which then gets a node without a body. Inside this namespace
// the function hides the type lwotest::object; cube() still returns that type.
std::string object(const std::string& path, int show = 6) {
    return "LoadObject " + path + "\nShowObject " + std::to_string(show) + " 7\n" + still("ObjectMotion");
}

std::string null(const std::string& name) {
    return "AddNullObject " + name + "\nShowObject 6 7\n" + still("ObjectMotion");
}

// parent counts the bones of the same object from 1. With 0 no ParentObject line is written and
// the bone hangs directly on its object.
std::string bone(const std::string& name, float len = 1, int parent = 0) {
    std::string s = "AddBone\nBoneName " + name + "\nBoneRestPosition 0 0 0\nBoneRestDirection 0 0 0\nBoneRestLength " +
                    std::to_string(len) + "\n" + still("BoneMotion");
    if (parent) s += "ParentObject " + std::to_string(parent) + "\n";
    return s;
}

// The settings go in ahead of LightType, so a test can give a light its colour or intensity, or
// leave them out.
std::string light(const std::string& name, const std::string& settings) {
    return "AddLight\nLightName " + name + "\nShowLight 0 7\n" + still("LightMotion") + settings + "LightType 0\n";
}

std::string camera(const std::string& more = "ZoomFactor 3.2\n") {
    return "ShowCamera 1 7\n" + still("CameraMotion") + more;
}

// The preview range, 0 to 60, comes before any item; a later test shows that its numbers become
// the start and end frame of the channels.
const char* header = "LWSC\n1\n\nFirstFrame 1\nLastFrame 60\nPreviewFirstFrame 0\nPreviewLastFrame 60\n\n";

// The channel must hold at least one key; dump() asks only for nodes that have a sequence.
float envfirst(const tree* t, int ch) { return t->chan[ch][0].keys[0].val; }

// One line a node: name, flags, parent, body, sequences, ENV and a camera's zoom.
std::string dump(const tree* t, int depth = 0) {
    char line[320];
    int n =
        std::snprintf(line, sizeof line, "%*s%s 0x%02x parent=%s body=%s nseq=%d", depth, "", t->name, t->treeflags,
                      t->parent ? t->parent->name : "-", t->bodyid >= 0 ? bodies[t->bodyid].name : "-", t->seq.nseq);
    // snprintf returns the length it wanted to write, so a line has to stay below 320 characters
    // for n to be valid here.
    std::string s(line, size_t(n));
    // Cuts to four characters, so 0.750000 prints as 0.75. It is meant for values below 10.
    if (t->seq.nseq > 0) s += " env=" + std::to_string(envfirst(t, ENV)).substr(0, 4);
    if (t->treeflags & TF_CAMERA) s += " zoom=" + std::to_string(t->zoom).substr(0, 4);
    s += "\n";
    // Children follow their parent in stored order, indented one space deeper, so an expected dump
    // also pins the order of siblings.
    for (int i = 0; i < t->nchildren; i++) s += dump(t->children[i], depth + 1);
    return s;
}

struct LwsTest : ::testing::Test {
    testsupport::tempdir dir;
    fs::path old;
    // The tree of the latest load(); TearDown frees it unless a test has freed it and set this to
    // null.
    tree* root = nullptr;

    void SetUp() override {
        setfatalthrows(true);
        old = fs::current_path();
        // The marker bodies for nulls, lights and cameras take their texture from this file.
        dir.write("data/helperobj/maptest.tga", tga(8, 8));
        fs::create_directories(dir.path / "data/scn");
        setdataroot(dir.str().c_str());
        ASSERT_TRUE(dirstack_chdir(""));
        // From here a bare name such as "scene.lws" means data/scn/scene.lws, the folder that
        // file() writes to.
        dirstack_push("scn");
        lwslights = 0;
    }
    void TearDown() override {
        // The tree goes before the bodies, because its nodes refer to them by index. Tests that
        // load nothing pass null here.
        freetree(root);
        root = nullptr;
        while (dirstack_depth() > 0) dirstack_pop();
        // Comes after the pops, so the directory they leave behind does not matter.
        fs::current_path(old);
        clearbodymark();
        freebodies();
        // The ambient envelope and the globals after it outlive a tree, and without the reset the
        // next test would start with them.
        env_freekeys(&ambenv);
        ambtree = nullptr;
        ndirlights = 0;
        nlwscams = 0;
        lwslights = 0;
    }
    void file(const std::string& name, const std::string& bytes) { dir.write("data/scn/" + name, bytes); }
    tree* load(const std::string& name, const std::string& text) {
        file(name, text);
        freetree(root);
        // Cleared before the load, since loadlws may throw: root would otherwise still point at
        // the freed tree and TearDown would free it a second time.
        root = nullptr;
        root = loadlws(name.c_str());
        return root;
    }
    fatal_error refusal(const std::string& name, const std::string& text) {
        file(name, text);
        try {
            loadlws(name.c_str());
        } catch (const fatal_error& e) {
            return e;
        }
        // Returned when nothing was thrown. An expected message then fails against the word
        // "loaded", which says what went wrong.
        return fatal_error("", "loaded");
    }
};

// A null, a hidden object below it, a light and a camera below the null
// looking at it.
std::string smallscene() {
    // Parent numbers count the objects from 1, so both ParentObject 1 and TargetObject 1 mean the
    // null. The light stands between the object and the camera and ends with EndBehavior 2, so
    // settings that leak into the item before it would show.
    return std::string(header) + null("pivot") + object("Objects\\scn\\glow.lwo", 0) +
           "ParentObject 1\nObjDissolve 0.25\n" + "AmbientColor 10 20 30\nAmbIntensity 0.4\n" +
           "AddLight\nLightName lamp\nShowLight 0 7\nLightMotion (unnamed)\n  9\n  1\n  1 2 3 0 0 0 1 1 1\n"
           "  0 0 0 0 0\nEndBehavior 2\nLightColor 255 0 0\nLgtIntensity 0.5\nLightType 0\n" +
           camera("ParentObject 1\nTargetObject 1\nZoomFactor 3.2\n");
}

TEST_F(LwsTest, SmallSceneStructure) {
    // No colour in the scene gives -1, so finding it again shows that AmbientColor was not
    // applied.
    ambr = -1;
    load("scene.lws", smallscene());
    // ObjDissolve 0.25 appears as ENV 0.75, one minus the dissolve. For the camera ENV carries the
    // zoom.
    EXPECT_EQ(dump(root),
              "scene.lws 0x18 parent=- body=- nseq=0\n"
              " pivot 0x0c parent=scene.lws body=abuiltnull nseq=1 env=1.00\n"
              "  glow.lwo 0x88 parent=pivot body=- nseq=1 env=0.75\n"
              "  bcamera 0x0a parent=pivot body=bcamera nseq=1 env=3.20 zoom=3.20\n");
    tree* pivot = root->children[0];
    tree* cam = pivot->children[1];
    EXPECT_EQ(cam->target, pivot);
    ASSERT_EQ(nlwscams, 1);
    EXPECT_EQ(lwscams[0], cam);
    EXPECT_EQ(cam->chan[ENV][0].nkeys, 1);
    EXPECT_EQ(cam->chan[ENV][0].endbehavior, STOP);
    EXPECT_EQ(cam->motion, tree_evalmotion);
    // Lights off: nothing of the light or the ambient settings is kept, and
    // the light's EndBehavior does not reach the object before it.
    EXPECT_EQ(ndirlights, 0);
    EXPECT_EQ(ambr, -1);
    EXPECT_EQ(pivot->children[0]->chan[POSX][0].endbehavior, STOP);
    // The null, the object and the camera. The skipped light takes no number, so the camera is
    // item 3.
    EXPECT_EQ(nlwsitems, 3);
    EXPECT_EQ(lwsitems[2].seq, 3);
}

TEST_F(LwsTest, LightsOnKeepParents) {
    lwslights = 1;
    load("scene.lws", smallscene());
    EXPECT_EQ(dump(root),
              "scene.lws 0x18 parent=- body=- nseq=0\n"
              " pivot 0x0c parent=scene.lws body=abuiltnull nseq=1 env=1.00\n"
              "  glow.lwo 0x88 parent=pivot body=- nseq=1 env=0.75\n"
              "  bcamera 0x0a parent=pivot body=bcamera nseq=1 env=3.20 zoom=3.20\n"
              " lamp 0x28 parent=scene.lws body=blight nseq=1 env=1.00\n");
    // The light has no ParentObject line and therefore hangs on the root, after the null.
    tree* lamp = root->children[1];
    ASSERT_EQ(ndirlights, 1);
    EXPECT_EQ(lamp->litidx, 0);
    // Record and node point at each other, by owner and by litidx; both directions have to agree.
    EXPECT_EQ(dirlights[0].owner, lamp);
    EXPECT_EQ(dirlights[0].r, 255);
    EXPECT_EQ(dirlights[0].g, 0);
    EXPECT_FLOAT_EQ(dirlights[0].i, 0.5f);
    EXPECT_FLOAT_EQ(lamp->chan[POSZ][0].keys[0].val, 3);
    // The light's own block says EndBehavior 2, which is stored as REPEAT.
    EXPECT_EQ(lamp->chan[POSX][0].endbehavior, REPEAT);
    EXPECT_FLOAT_EQ(ambr, 10);
    EXPECT_FLOAT_EQ(ambb, 30);
    EXPECT_FLOAT_EQ(ambi, 0.4f);
    EXPECT_EQ(lwsitems[3].seq, 4);  // the camera comes after the light
    EXPECT_EQ(lwscams[0], root->children[0]->children[1]);
    freetree(root);
    // The tree is already freed, so root must be null or TearDown would free it again. The checks
    // below show that freeing the tree also removes its light and camera records.
    root = nullptr;
    EXPECT_EQ(ndirlights, 0);
    EXPECT_EQ(nlwscams, 0);
}

TEST_F(LwsTest, MarkerBodiesShareOneTexture) {
    lwslights = 1;
    load("scene.lws", smallscene());
    struct expect {
        const char* name;
        int nvert, nface;
        uint32_t flags;
    };
    int id = -1;
    // The scene contains a null, a camera and a light, so with lights on all three markers have
    // been built. Only the two masked flags are compared.
    for (const expect& e : {expect{"abuiltnull", 24, 36, USELIGHTS}, expect{"bcamera", 16, 24, HASTRANS | USELIGHTS},
                            expect{"blight", 24, 28, USELIGHTS}}) {
        int b = findbody(e.name);
        ASSERT_GE(b, 0) << e.name;
        EXPECT_EQ(bodies[b].nvert, e.nvert) << e.name;
        EXPECT_EQ(bodies[b].nface, e.nface) << e.name;
        EXPECT_EQ(bodies[b].mats[0].mhflags & (HASTRANS | USELIGHTS), e.flags) << e.name;
        EXPECT_STREQ(texname(bodies[b].mats[0].mid), "maptest.tga");
        // 3 is the power of two for the 8 x 8 picture that SetUp wrote.
        EXPECT_EQ(bodies[b].mats[0].mlogw, 3);
        // The first marker only supplies the id; the later ones must have the same.
        if (id >= 0) {
            EXPECT_EQ(bodies[b].mats[0].mid, id);
        }
        id = bodies[b].mats[0].mid;
    }
    // One reference for each marker body, all to the same texture.
    EXPECT_EQ(texrefs(id), 3);
    // A second load finds the markers again by name.
    int before = nbodies;
    // load() frees the old tree but not its bodies, so the markers are still there and nbodies
    // must not grow.
    load("scene.lws", smallscene());
    EXPECT_EQ(nbodies, before);
}

TEST_F(LwsTest, EachLightKeepsItsOwnRecord) {
    lwslights = 1;
    // One channel and two keys, 0.2 at frame 0 and 0.8 at frame 10, then EndBehavior 2 for REPEAT.
    std::string env = "LgtIntensity (envelope)\n  1\n  2\n  0.2\n  0 0 0 0 0\n  0.8\n  10 0 0 0 0\n  EndBehavior 2\n";
    load("l.lws", std::string(header) + null("n") + light("first", "LightColor 1 2 3\n") +
                      light("second", "LightColor 4 5 6\nLgtIntensity 0.7\n") + light("third", env));
    ASSERT_EQ(ndirlights, 3);
    EXPECT_EQ(dirlights[0].r, 1);
    // The first light has no LgtIntensity and must stay at 0; the second light's 0.7 may not reach
    // back into it.
    EXPECT_EQ(dirlights[0].i, 0);
    EXPECT_EQ(dirlights[1].r, 4);
    EXPECT_FLOAT_EQ(dirlights[1].i, 0.7f);
    EXPECT_EQ(dirlights[2].ienv.nkeys, 2);
    EXPECT_EQ(dirlights[2].ienv.endbehavior, REPEAT);
    EXPECT_EQ(dirlights[2].ienv.lastkeyframe, 10);
    // Checks that the links between nodes and records hold for the whole table, not only for its
    // first entry.
    for (int k = 0; k < 3; k++) {
        ASSERT_NE(dirlights[k].owner, nullptr);
        EXPECT_EQ(dirlights[k].owner->litidx, k);
    }
    EXPECT_STREQ(dirlights[2].owner->name, "third");
}

TEST_F(LwsTest, BonesOfTwoObjects) {
    // These objects are visible, so loading the scene loads their files, which have to exist.
    file("a.lwo", cube().bytes());
    file("b.lwo", cube().bytes());
    // Bone numbers start again for each object: parent 1 is a1 within a.lwo but b1 within b.lwo,
    // and b3's parent 2 is b2.
    std::string s = std::string(header) + object("a.lwo") + bone("a1") + bone("a2", 1, 1) + object("b.lwo") +
                    bone("b1") + bone("b2", 1, 1) + bone("b3", 1, 2);
    s += "AddBone\nBoneName rest\nBoneRestPosition 1 2 3\nBoneRestDirection 10 20 30\nBoneRestLength 2.5\n" +
         still("BoneMotion");
    load("bones.lws", s);
    // The three digits in the names run on through the whole scene, so the first bone of b.lwo is
    // 002. The last bone has no parent line and hangs on the object itself.
    EXPECT_EQ(dump(root),
              "bones.lws 0x18 parent=- body=- nseq=0\n"
              " a.lwo 0x08 parent=bones.lws body=a.lwo nseq=1 env=1.00\n"
              "  b_000_a1 0x09 parent=a.lwo body=b_000_a1 nseq=1 env=1.00\n"
              "   b_001_a2 0x09 parent=b_000_a1 body=b_001_a2 nseq=1 env=1.00\n"
              " b.lwo 0x08 parent=bones.lws body=b.lwo nseq=1 env=1.00\n"
              "  b_002_b1 0x09 parent=b.lwo body=b_002_b1 nseq=1 env=1.00\n"
              "   b_003_b2 0x09 parent=b_002_b1 body=b_003_b2 nseq=1 env=1.00\n"
              "    b_004_b3 0x09 parent=b_003_b2 body=b_004_b3 nseq=1 env=1.00\n"
              "  b_005_rest 0x09 parent=b.lwo body=b_005_rest nseq=1 env=1.00\n");
    tree* a = root->children[0];
    tree* b = root->children[1];
    // Counts bones at any depth: a2 lies below a1 and is still counted for a.lwo.
    EXPECT_EQ(a->hasbones, 2);
    EXPECT_EQ(b->hasbones, 4);
    EXPECT_EQ(bodies[a->bodyid].deformed, 2);
    EXPECT_NE(a->bonemats, nullptr);
    // Bones are numbered apart from objects, from 10001. So b.lwo, the fourth item, is still
    // object 2, as a ParentObject line would count it.
    EXPECT_EQ(lwsitems[1].seq, 10001);
    EXPECT_EQ(lwsitems[3].seq, 2);

    const tree* rest = b->children[1];
    EXPECT_FLOAT_EQ(rest->bonerestpos.z, 3);
    // The file gives heading, pitch and bank as 10 20 30, while the tree keeps pitch in x and
    // heading in y.
    EXPECT_FLOAT_EQ(rest->bonerestdir.x, 20);  // pitch
    EXPECT_FLOAT_EQ(rest->bonerestdir.y, 10);  // heading
    EXPECT_FLOAT_EQ(rest->bonerestdir.z, 30);
    EXPECT_FLOAT_EQ(rest->bonerestscale.x, 1);
    EXPECT_FLOAT_EQ(rest->bonerestlen, 2.5f);

    // The bone's shadow: two crossed quads with the shadow disc.
    const body& m = bodies[rest->bodyid];
    EXPECT_EQ(m.nvert, 8);
    EXPECT_EQ(m.nface, 8);
    // The bone is 2.5 long, and the shadow reaches 0.75 beyond it at either end.
    EXPECT_FLOAT_EQ(m.boxmin.z, -0.75f);
    EXPECT_FLOAT_EQ(m.boxmax.z, 3.25f);
    EXPECT_STREQ(texname(m.mats[0].mid), "shadow circle");
    EXPECT_EQ(m.mats[0].mtrans, 128);
    EXPECT_EQ(m.mats[0].mhflags, uint32_t(USELIGHTS));  // 555 on the software path
    const uint16_t* px = m.mats[0].mtexdata;
    // Packs three 8-bit values into 15 bits by dropping the low three bits of each: 255 becomes
    // 31, and red ends up at bits 10 to 14.
    uint16_t c = uint16_t(((shadowred >> 3) << 10) | ((shadowgreen >> 3) << 5) | (shadowblue >> 3));
    // Column 8 of row 8 in rows of 16, inside the disc; the first texel is a corner outside it and
    // stays 0.
    EXPECT_EQ(px[8 * 16 + 8], c);
    EXPECT_EQ(px[0], 0);
    // Two bones in a.lwo and four in b.lwo, all using one shadow texture.
    EXPECT_EQ(texrefs(m.mats[0].mid), 6);
    // The search takes the bone's own name, without the b_004_ in front of it.
    EXPECT_EQ(findtree_r(root, "b3"), b->children[0]->children[0]->children[0]);
}

TEST_F(LwsTest, BoneNames) {
    file("a.lwo", cube().bytes());
    // Everything up to the last slash or backslash goes, then the last extension. So "arm.l.001"
    // keeps "arm.l", and the dot in the folder "odd.name" does not cut "knee" short.
    load("names.lws", std::string(header) + object("a.lwo") + bone("C:\\Skater\\Bones\\L_Thigh.bone") + bone("spine") +
                          bone("rig/arm.l.001") + bone("D:\\odd.name\\knee"));
    const tree* a = root->children[0];
    ASSERT_EQ(a->nchildren, 4);
    EXPECT_STREQ(a->children[0]->name, "b_000_L_Thigh");
    EXPECT_STREQ(a->children[1]->name, "b_001_spine");
    EXPECT_STREQ(a->children[2]->name, "b_002_arm.l");
    EXPECT_STREQ(a->children[3]->name, "b_003_knee");
}

TEST_F(LwsTest, MotionKeysGoToTheirChannels) {
    // In the first key 40 50 60 are heading, pitch and bank. The line after it reads frame 10,
    // linear 1, tension 0.1, continuity 0.2 and bias 0.3.
    load("m.lws",
         "PreviewFirstFrame 5\nPreviewLastFrame 90\nAddNullObject n\nShowObject 6 7\n"
         "ObjectMotion (unnamed)\n  9\n  2\n  1 2 3 40 50 60 0.5 0.6 0.7\n  10 1 0.1 0.2 0.3\n"
         "  0 0 0 0 0 0 1 1 1\n  20 0 0 0 0\nEndBehavior 2\n");
    const tree* n = root->children[0];
    const float want[9] = {1, 2, 3, 50, 40, 60, 0.5f, 0.6f, 0.7f};  // ROTX is pitch, ROTY heading
    // A key's frame and spline settings appear once in the file but belong to all nine channels,
    // so each channel has to carry its own copy.
    for (int c = 0; c < 9; c++) {
        const envelope& e = n->chan[c][0];
        ASSERT_EQ(e.nkeys, 2) << c;
        EXPECT_FLOAT_EQ(e.keys[0].val, want[c]) << channelnames[c];
        EXPECT_EQ(e.keys[0].frm, 10);
        EXPECT_EQ(e.keys[0].linear, 1);
        EXPECT_FLOAT_EQ(e.keys[0].tension, 0.1f);
        EXPECT_FLOAT_EQ(e.keys[0].bias, 0.3f);
        // Start and end come from the two preview lines at the top, not from the frames of the
        // keys, which are 10 and 20.
        EXPECT_EQ(e.startframe, 5);
        EXPECT_EQ(e.endframe, 90);
        EXPECT_EQ(e.endbehavior, REPEAT);
        EXPECT_EQ(e.lastkeyframe, 20);
    }
    // No ZoomFactor or ObjDissolve: ENV holds 1.0.
    EXPECT_EQ(n->chan[ENV][0].nkeys, 1);
    EXPECT_FLOAT_EQ(envfirst(n, ENV), 1.0f);
}

// An item without a motion block, or with a block of no keys, stays where
// it is instead of playing from nothing.
TEST_F(LwsTest, ItemWithoutKeysHoldsStill) {
    // The first null has no motion block at all; the second has one that announces 0 keys.
    load("k.lws", std::string(header) + "AddNullObject bare\nShowObject 6 7\n" +
                      "AddNullObject empty\nShowObject 6 7\nObjectMotion (unnamed)\n  9\n  0\nEndBehavior 1\n");
    for (tree* t : {root->children[0], root->children[1]}) {
        // The loader fills in one key for each channel, ENV included, so evaluation has something
        // to read.
        for (int c = 0; c < numchannels; c++) EXPECT_EQ(t->chan[c][0].nkeys, 1) << t->name << c;
        // A position other than the default, so the zeros below can only come from the evaluation.
        t->pos = {5, 5, 5, 0};
        t->seq.curframe = 30;
        tree_evalmotion(t);
        EXPECT_EQ(t->pos.x, 0);
        EXPECT_EQ(t->ang.y, 0);
        EXPECT_EQ(t->scale.z, 1);
        EXPECT_EQ(t->opacity, 1);
    }
}

TEST_F(LwsTest, CameraZoomAndIndexPerScene) {
    // The four loads build on each other: this constant zoom of 5 is what the last scene falls
    // back to, so their order matters.
    load("a.lws", std::string(header) + null("n") + camera("ZoomFactor 5\n"));
    EXPECT_FLOAT_EQ(root->children[1]->zoom, 5);
    EXPECT_EQ(nlwscams, 1);

    load("b.lws",
         std::string(header) + null("n") +
             camera("ZoomFactor (envelope)\n  1\n  2\n  2.5\n  0 0 0 0 0\n  4\n  10 0 0 0 0\n  EndBehavior 1\n"));
    tree* cam = root->children[1];
    EXPECT_FLOAT_EQ(cam->zoom, 2.5f);  // its own envelope, not the last scene's constant
    EXPECT_EQ(cam->chan[ENV][0].nkeys, 2);
    EXPECT_EQ(nlwscams, 1);

    load("c.lws", std::string(header) + null("n") + null("m"));
    EXPECT_EQ(nlwscams, 0);  // no camera of an earlier scene comes back

    // A camera without ZoomFactor takes the 5 from the first scene, not the 2.5 that came from an
    // envelope in between. Its ENV channel holds the plain default of 1.
    load("d.lws", std::string(header) + null("n") + camera(""));
    EXPECT_FLOAT_EQ(root->children[1]->zoom, 5);  // the last constant
    EXPECT_FLOAT_EQ(envfirst(root->children[1], ENV), 1.0f);
}

TEST_F(LwsTest, NozbuffChildrenGoFirst) {
    dir.write("data/scn/$glow.tga", tga(4, 4));
    std::string plain = cube().bytes();
    // Only the z objects carry the $glow.tga picture, and they are the ones that tree_hasnozbuff
    // must report.
    std::string glow = cube(sub("CTEX", str("Planar Image Map")) + sub("TFLG", be16(4)) + sub("TSIZ", vec3(2, 2, 2)) +
                            sub("TIMG", str("$glow.tga")))
                           .bytes();
    for (const char* n : {"n1.lwo", "n2.lwo"}) file(n, plain);
    for (const char* n : {"z1.lwo", "z2.lwo"}) file(n, glow);
    struct tcase {
        std::vector<std::string> in, out;
    };
    // The results are those of swapping the first ordinary object with the last HASNOZBUFF one
    // until all of the latter stand in front. In the third row n1 and z2 change places and z1 is
    // already in front, giving z2 z1 n2 n1, so the order within each kind is not kept.
    const tcase cases[] = {
        {{"n1.lwo", "n2.lwo", "z1.lwo"}, {"z1.lwo", "n2.lwo", "n1.lwo"}},
        {{"z1.lwo", "n1.lwo", "z2.lwo"}, {"z1.lwo", "z2.lwo", "n1.lwo"}},
        {{"n1.lwo", "z1.lwo", "n2.lwo", "z2.lwo"}, {"z2.lwo", "z1.lwo", "n2.lwo", "n1.lwo"}},
        {{"z1.lwo", "z2.lwo", "n1.lwo"}, {"z1.lwo", "z2.lwo", "n1.lwo"}},
    };
    for (const tcase& c : cases) {
        std::string s = header;
        for (const std::string& n : c.in) s += object(n);
        load("z.lws", s);
        std::vector<std::string> got;
        for (int i = 0; i < root->nchildren; i++) {
            got.push_back(root->children[i]->name);
            // The first letter of the name tells which kind was loaded.
            EXPECT_EQ(tree_hasnozbuff(root->children[i]), got.back()[0] == 'z');
        }
        EXPECT_EQ(got, c.out);
    }
    // Children with the flag do not make their parent count as one.
    EXPECT_EQ(tree_hasnozbuff(root), 0);
}

TEST_F(LwsTest, MalformedScenesAreRefused) {
    struct tcase {
        const char* what;
        std::string text;
        const char* title;
        std::string message;
    };
    std::string h = header;
    // Each row is written as bad.lws, which is why that name stands in the messages. A count too
    // large for an int is read as 2147483647 and then refused like any other bad count. The last
    // loop closes over two nulls, each naming the other as its parent, and is reported for the
    // first.
    const tcase cases[] = {
        {"missing EndBehavior",
         h + null("n") + camera("ZoomFactor (envelope)\n  1\n  1\n  3\n  0 0 0 0 0\nRenderMode 2\n"), "err",
         "expected an endbehavior"},
        {"truncated key",
         h + "AddNullObject n\nShowObject 6 7\nObjectMotion (unnamed)\n  9\n  2\n  0 0 0 0 0 0 1 1 1\n  0 0", "err",
         "unexpected end of bad.lws"},
        {"truncated block", h + "AddNullObject n\nShowObject 6 7\nObjectMotion (unnamed)\n", "err",
         "unexpected end of bad.lws"},
        {"truncated value", h + null("n") + "ObjDissolve", "err", "unexpected end of bad.lws"},
        {"negative keys", h + "AddNullObject n\nShowObject 6 7\nObjectMotion (unnamed)\n  9\n  -1\n", "err",
         "bad key count -1 in bad.lws"},
        {"huge keys", h + "AddNullObject n\nShowObject 6 7\nObjectMotion (unnamed)\n  9\n  99999999999\n", "err",
         "bad key count 2147483647 in bad.lws"},
        {"huge envelope", h + null("n") + "ObjDissolve (envelope)\n 1\n 5000\n", "err",
         "bad key count 5000 in bad.lws"},
        {"bad frame", h + "PreviewLastFrame 2000000000\n", "err", "bad frame 2000000000 in bad.lws"},
        {"unknown parent", h + null("n") + "ParentObject 7\n", "err", "bad.lws: parent 7 of 'n' not found"},
        {"own parent", h + null("n") + "ParentObject 1\n", "err", "bad.lws: 'n' is its own parent"},
        {"parent loop", h + null("n") + "ParentObject 2\n" + null("m") + "ParentObject 1\n", "err",
         "bad.lws: 'n' is its own parent"},
        {"bone without object", h + bone("b"), "err", "bad.lws: parent 0 of 'b_000_b' not found"},
        {"object file", h + object("notanobject.txt"), "err", "no more nibs 'notanobject.txt'"},
    };
    for (const tcase& c : cases) {
        fatal_error e = refusal("bad.lws", c.text);
        EXPECT_EQ(e.title, c.title) << c.what;
        EXPECT_EQ(e.text, c.message) << c.what;
    }
    try {
        loadlws("nothere.lws");
        ADD_FAILURE() << "loaded a missing file";
    } catch (const fatal_error& m) {
        // A scene that cannot be opened has the title "Error", unlike the "err" of the rows above,
        // so it is checked on its own.
        EXPECT_EQ(m.title, "Error");
        EXPECT_EQ(m.text, "nothere.lws not found");
    }
    // A refusal leaves no light record or camera behind.
    EXPECT_EQ(ndirlights, 0);
    EXPECT_EQ(nlwscams, 0);
}

TEST_F(LwsTest, TablesAreBounded) {
    std::string many = header;
    // The loop includes the limit itself, so it writes one item more than the table holds.
    for (int i = 0; i <= maxlwsitems; i++) many += "AddNullObject n\n";
    fatal_error e = refusal("many.lws", many);
    EXPECT_EQ(e.text, "too many items in many.lws (at most 2048)");

    lwslights = 1;
    std::string lights = header;
    // Again one more than fits; the refusal comes when the table is already full of records.
    for (int i = 0; i <= maxdirlights; i++) lights += light("l" + std::to_string(i), "LgtIntensity 1\n");
    e = refusal("lights.lws", lights);
    EXPECT_EQ(e.text, "too many dirlights");
    EXPECT_EQ(ndirlights, 0);  // the records of the lights made so far went back
}

// The generated test scene loads into trees that play.
TEST(LwsSample, TestSceneAnimates) {
    // There is no fixture here, so the test sets up the data root and directory itself and has to
    // undo it all at the end.
    setfatalthrows(true);
    fs::path old = fs::current_path();
    setdataroot(testsupport::sampledata().parent_path().string().c_str());
    ASSERT_TRUE(dirstack_chdir(""));
    dirstack_push("testscene");
    // Needed only while loading: it decides whether the sun gets a node and a record.
    lwslights = 1;
    tree* root = loadlws("testscene.lws");
    dirstack_pop();
    lwslights = 0;
    EXPECT_EQ(dump(root),
              "testscene.lws 0x18 parent=- body=- nseq=0\n"
              " pivot 0x0c parent=testscene.lws body=abuiltnull nseq=1 env=1.00\n"
              "  arm.lwo 0x08 parent=pivot body=arm.lwo nseq=1 env=1.00\n"
              "   b_000_upperarm 0x09 parent=arm.lwo body=b_000_upperarm nseq=1 env=1.00\n"
              "    b_001_forearm 0x09 parent=b_000_upperarm body=b_001_forearm nseq=1 env=1.00\n"
              "  glow.lwo 0x88 parent=pivot body=- nseq=1 env=1.00\n"
              " sun 0x28 parent=testscene.lws body=blight nseq=1 env=1.00\n"
              " bcamera 0x0a parent=testscene.lws body=bcamera nseq=1 env=3.20 zoom=3.20\n");
    tree* pivot = root->children[0];
    tree* arm = pivot->children[0];
    tree* forearm = arm->children[0]->children[0];
    EXPECT_EQ(arm->hasbones, 2);
    EXPECT_EQ(root->children[2]->target, pivot);
    EXPECT_EQ(ndirlights, 1);

    // updateanim takes no tree, so the scene to play is handed over through this global. Freeing
    // the tree sets it back to null.
    sceneroot = root;
    seq_start(root);
    // Runs 31 updates, with f from 0 to 30. The values below are checked after the last of them.
    for (int f = 0; f <= 30; f++) updateanim();
    EXPECT_NEAR(pivot->ang.y, 180.0f, 1e-3f);
    EXPECT_NEAR(forearm->ang.x, 45.0f, 1e-3f);
    EXPECT_NEAR(arm->pos.y, 20.0f, 1e-5f);
    // The tree is freed before the bodies its nodes refer to, as in the fixture's TearDown.
    freetree(root);
    EXPECT_EQ(sceneroot, nullptr);
    EXPECT_EQ(ndirlights, 0);
    fs::current_path(old);
    clearbodymark();
    freebodies();
}

}  // namespace
