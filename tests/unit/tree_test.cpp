// Scene nodes: linking, copies, kills, bones, searches, transforms,
// materials and the hit test.
#include "scene/tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/memory.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "scene/body.h"
#include "scene/lights.h"
#include "scene/scenedraw.h"
#include "tests/support/testsupport.h"

namespace {

// Serves as a vertex in makebody and as a key in setkeys, where x is the frame, y the value and z
// is ignored.
struct point {
    float x, y, z;
};

// Builds a body straight from a vertex list and returns the index endbody gives it, which is both
// the bodyid for newtree and the subscript into bodies. The 3 and 2 are powers of two for the
// texture size: MaterialsByName reads them back as 8 x 4.
int makebody(const char* name, std::initializer_list<point> pts) {
    beginbody(static_cast<int>(pts.size()), 0, 3, 2, nullptr, name, 0);
    for (const point& p : pts) addbodyvertex(p.x, p.y, p.z, 0, 0);
    return endbody();
}

// Makes an unlinked node; the caller links it or frees it. The default bodyid of -1 gives a node
// without a body, and snprintf cuts a name too long for the field.
tree* named(int capacity, const char* name, int bodyid = -1) {
    tree* t = newtree(capacity, bodyid);
    std::snprintf(t->name, sizeof t->name, "%s", name);
    return t;
}

// One sequence of keys {frame, value} in channel ch.
void setkeys(tree* t, int ch, std::initializer_list<point> keys) {
    // A channel holds one envelope for each of maxseq sequences, so the whole array is allocated
    // the first time a channel is used. Only sequence 0 is filled here.
    if (!t->chan[ch]) t->chan[ch] = static_cast<envelope*>(memcalloc(maxseq * sizeof(envelope)));
    envelope& e = t->chan[ch][0];
    e.nkeys = static_cast<int>(keys.size());
    e.keys = static_cast<envkey*>(memcalloc(e.nkeys * static_cast<int>(sizeof(envkey))));
    int i = 0;
    // The frame is cut to an integer while the value stays a float: {10, 2} becomes frame 10,
    // value 2.
    for (const point& k : keys) e.keys[i++] = envkey{static_cast<int>(k.x), k.y};
    // Has to follow the loop, since it works on the finished key array and its count.
    env_prepare(&e);
    t->seq.nseq = 1;
}

using testsupport::fataltext;

// Gives each test an empty root with 16 child slots and puts the shared scene tables back
// afterwards. The tables are globals, so a record left behind would shift the indices and counts
// the next test expects.
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Turns a fatal box into an exception, which lets fataltext return its title and text
        // instead of the process ending.
        setfatalthrows(true);
        sceneroot = named(16, "root");
    }
    void TearDown() override {
        // Frees what is still linked below the root. A test may have freed the root already, as
        // KillingTwiceFreesOnceAndLeavesNoReference does, so this call can receive null.
        freetree(sceneroot);
        sceneroot = nullptr;
        freebodies();
        nlwscams = 0;
        // Walks the whole table and not just the first ndirlights entries, because tests set that
        // count by hand. The keys go first: overwriting the record would lose the only pointer to
        // them.
        for (auto& d : dirlights) {
            env_freekeys(&d.ienv);
            d = dirlight{};
        }
        ndirlights = 0;
        movesceneattached = 0;
    }
};

// Each refusal must leave the nodes as they were, because the later steps build on it: b is
// refused by a, and so still has no parent when unlinkchild is tried on it.
TEST_F(TreeTest, LinkingAndItsFatalBoxes) {
    tree* a = named(0, "a");
    tree* b = named(0, "b");
    // a was made with a capacity of 0, so even its first child is one too many.
    EXPECT_EQ(fataltext([&] { linkchildtoparent(b, a); }), "err|not enough children for linkchildtoparent");
    linkchildtoparent(a, sceneroot);
    EXPECT_EQ(a->parent, sceneroot);
    EXPECT_EQ(fataltext([&] { linkchildtoparent(a, sceneroot); }), "err|child already linked");
    EXPECT_EQ(fataltext([&] { unlinkchild(b); }), "err|no parent");
    b->parent = a;  // claims a parent that does not hold it
    EXPECT_EQ(fataltext([&] { unlinkchild(b); }), "err|can't find child");
    // Withdraws the false claim so that b is a plain loose node again. It was never linked below
    // the root, so it needs its own freetree.
    b->parent = nullptr;
    freetree(b);
}

// Child order is not kept by unlinkchild: {c0, c1, c2} without c0 becomes {c2, c1}. Code that
// walks the children while unlinking has to allow for the last one arriving in the current slot.
TEST_F(TreeTest, UnlinkMovesTheLastChildIntoTheGap) {
    tree* c[3];
    for (int i = 0; i < 3; i++) linkchildtoparent(c[i] = named(0, "c"), sceneroot);
    unlinkchild(c[0]);
    ASSERT_EQ(sceneroot->nchildren, 2);
    EXPECT_EQ(sceneroot->children[0], c[2]);
    EXPECT_EQ(sceneroot->children[1], c[1]);
    EXPECT_EQ(c[0]->parent, nullptr);
    // Once unlinked, the node is out of reach of the root's freetree and belongs to the caller.
    freetree(c[0]);
}

// The body has three vertices and the colour buffer one word for each, after the spare words at
// negative indices. A node without a body gets no colour buffer at all.
TEST_F(TreeTest, NewNodeDefaultsAndBuffers) {
    int b = makebody("box.lwo", {{0, 0, 0}, {1, 1, 1}, {2, 0, 1}});
    tree* t = newtree(2, b);
    EXPECT_EQ(t->visible, 1);
    EXPECT_EQ(t->buttonrow, -1);
    EXPECT_FLOAT_EQ(t->zoom, 2.0f);
    EXPECT_FLOAT_EQ(t->opacity, 1.0f);
    EXPECT_FLOAT_EQ(t->scale.y, 1.0f);
    EXPECT_FLOAT_EQ(t->scalestep.z, 1.0f);
    ASSERT_NE(t->colours, nullptr);
    // The spare words in front of the colours belong to the buffer.
    for (int i = -colourspare; i < 3; i++) EXPECT_EQ(t->colours[i], 0u);
    EXPECT_NE(t->w0, nullptr);
    EXPECT_NE(t->w3, nullptr);
    tree* none = newtree(0, -1);
    EXPECT_EQ(none->colours, nullptr);
    freetree(t);
    freetree(none);
}

// A bone name such as b_004_spine is compared from behind its six-character prefix, so it answers
// to "spine" in either case. The fourth character decides whether there is such a prefix: '0' in
// b_004_spine is a digit, 'b' in b_ab_spine is not.
TEST_F(TreeTest, SearchesByTreeNameWithBoneNames) {
    tree* arm = named(2, "Arm");
    tree* spine = named(0, "b_004_spine");
    tree* other = named(0, "b_ab_spine");
    linkchildtoparent(arm, sceneroot);
    linkchildtoparent(spine, arm);
    linkchildtoparent(other, arm);
    EXPECT_EQ(findtree("spine"), spine);
    EXPECT_EQ(findtree("SPINE"), spine);
    EXPECT_EQ(findtree("arm"), arm);
    EXPECT_EQ(findtree("b_ab_spine"), other);
    EXPECT_EQ(findtree_r(other, "ab_spine"), nullptr);  // fourth character no digit: whole name
    // A bone answers to its short name only; the full name with the prefix finds nothing.
    EXPECT_EQ(findtree_r(arm, "b_004_spine"), nullptr);
    EXPECT_EQ(fataltext([] { findtree("leg"); }), "Err|can't find treename 'leg'");
    // Short names that start like a bone name compare safely.
    tree* shortname = named(0, "b_1");
    linkchildtoparent(shortname, sceneroot);
    // The fourth character of "b_1" is the terminator, which is no digit, so the whole name is
    // compared and nothing past its end is read.
    EXPECT_EQ(findtree("b_1"), shortname);
}

// The first node has a body called abuiltnull but is found as "skaternull", its node name. The
// body's own name is therefore not the only thing the search looks at.
TEST_F(TreeTest, SearchesByBodyName) {
    int nullmarker = makebody("abuiltnull", {{0, 0, 0}});
    int skater = makebody("skaterroo.lwo", {{0, 0, 0}});
    tree* null = named(0, "skaternull", nullmarker);
    tree* sk = named(0, "skaterroo.lwo", skater);
    linkchildtoparent(null, sceneroot);
    linkchildtoparent(sk, sceneroot);
    EXPECT_EQ(findtreebody("skaternull"), null);
    EXPECT_EQ(findtreebody("SKATERROO.LWO"), sk);
    EXPECT_EQ(fataltext([] { findtreebody("skater2.lwo"); }), "Err|can't find treebodyname 'skater2.lwo'");
    // With this flag set, a request for exactly "skater2.lwo" is answered with the skaterroo.lwo
    // node. TearDown clears the flag again.
    movesceneattached = 1;
    EXPECT_EQ(findtreebody("skater2.lwo"), sk);
    // The swap is for the exact name only.
    EXPECT_EQ(fataltext([] { findtreebody("Skater2.lwo"); }), "Err|can't find treebodyname 'Skater2.lwo'");
    // The node itself matches by its body.
    EXPECT_EQ(findtreebody_r(null, "abuiltnull"), null);
}

// Killing has two stages: killtree only marks a linked node, and reapkilled later unlinks and
// frees it with everything below. Pointers from outside into the dead subtree have to be cleared
// at that point, here a's target and the camera list entry.
TEST_F(TreeTest, KillingTwiceFreesOnceAndLeavesNoReference) {
    tree* a = named(0, "a");
    tree* b = named(1, "b");
    tree* c = named(0, "c");
    tree* cam = named(0, "cam");
    cam->treeflags = TF_CAMERA | TF_LWS;
    linkchildtoparent(a, sceneroot);
    linkchildtoparent(b, sceneroot);
    linkchildtoparent(c, sceneroot);
    // The camera hangs below b and is never killed itself, so the checks on target and nlwscams
    // show that descendants are cleaned up too.
    linkchildtoparent(cam, b);
    addlwscam(cam);
    a->target = cam;
    killtree(b);
    // The second call must change nothing; a node entered twice would be freed twice by the
    // reaper.
    killtree(b);
    EXPECT_EQ(sceneroot->nchildren, 3);  // still linked until the reaper runs
    reapkilled();
    ASSERT_EQ(sceneroot->nchildren, 2);
    EXPECT_EQ(sceneroot->children[0], a);
    EXPECT_EQ(sceneroot->children[1], c);
    // The slot vacated at the end is nulled, so no stale pointer remains past nchildren.
    EXPECT_EQ(sceneroot->children[2], nullptr);
    EXPECT_EQ(a->target, nullptr);
    EXPECT_EQ(nlwscams, 0);
    reapkilled();  // nothing left to free
    EXPECT_EQ(sceneroot->nchildren, 2);

    tree* loose = named(0, "loose");
    killtree(loose);  // no parent: freed at once (ASan would see a leak otherwise)
    // Freeing the scene root also clears the global that points at it.
    freetree(sceneroot);
    EXPECT_EQ(sceneroot, nullptr);
}

// A scene camera in use (or a copy of one) that is killed is no longer the
// camera: the same frame's camera matrices use the free camera.
TEST_F(TreeTest, AKilledCameraInUseIsForgotten) {
    // The second round uses a copy, which duptree enters in the camera list by itself; the
    // original is still listed after the copy has gone.
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "a copy" : "the scene's camera");
        tree* cam = named(0, "cam");
        cam->treeflags = TF_CAMERA | TF_LWS;
        // The node's zoom of 7 differs from the free camera's 3, so camzoom shows which of the two
        // setworld used.
        cam->zoom = 7;
        addlwscam(cam);
        linkchildtoparent(cam, sceneroot);
        tree* used = cam;
        if (copy) {
            used = duptree(cam);
            linkchildtoparent(used, sceneroot);
        }
        camnode = used;
        // Zero means the view follows camnode, the state in which a freed camera would still be
        // read.
        camdetached = 0;
        camzoom = 3;
        killtree(used);
        reapkilled();
        EXPECT_EQ(camnode, nullptr);
        zbscale[0] = 0.01f;
        setworld();
        EXPECT_EQ(camzoom, 3.0f);
        // In the copy round the original is still linked and listed, and has to go as well before
        // the list can be empty.
        if (copy) killtree(cam), reapkilled();
        EXPECT_EQ(nlwscams, 0);
    }
    // TearDown does not restore this one, so the test leaves the camera detached for those that
    // follow.
    camdetached = 1;
}

// Light records and camera entries sit in packed tables. Removing one moves the later ones down in
// order, and each moved light needs its litidx lowered to match, or it would address its
// neighbour's record.
TEST_F(TreeTest, FreeingHandsBackTheNodesOwnRecords) {
    tree* l[3];
    tree* cams[2];
    for (int i = 0; i < 3; i++) {
        l[i] = named(0, "light");
        l[i]->treeflags = TF_LIGHT | TF_LWS;
        // The table starts empty, so newdirlight returns i here and the next lines can address the
        // record by i.
        l[i]->litidx = newdirlight();
        dirlights[i].owner = l[i];
        // Brightness 0, 10 and 20 marks the records: after the first is removed, slot 1 must hold
        // 20, which proves that the contents moved and not just the owner.
        dirlights[i].r = static_cast<float>(10 * i);
        linkchildtoparent(l[i], sceneroot);
    }
    // The record about to be removed owns a key array, so its removal has memory to release as
    // well.
    dirlights[0].ienv.nkeys = 1;
    dirlights[0].ienv.keys = static_cast<envkey*>(memcalloc(sizeof(envkey)));
    for (auto& c : cams) {
        c = named(0, "cam");
        c->treeflags = TF_CAMERA | TF_LWS;
        addlwscam(c);
        linkchildtoparent(c, sceneroot);
    }
    ambtree = l[0];
    killtree(l[0]);
    killtree(cams[0]);
    reapkilled();
    ASSERT_EQ(ndirlights, 2);
    EXPECT_EQ(dirlights[0].owner, l[1]);
    EXPECT_EQ(dirlights[1].owner, l[2]);
    EXPECT_FLOAT_EQ(dirlights[1].r, 20.0f);
    EXPECT_EQ(l[1]->litidx, 0);
    EXPECT_EQ(l[2]->litidx, 1);
    // The slot that fell free at the end is cleared, so no pointer to a node lingers there.
    EXPECT_EQ(dirlights[2].owner, nullptr);
    EXPECT_EQ(ambtree, nullptr);
    ASSERT_EQ(nlwscams, 1);
    EXPECT_EQ(lwscams[0], cams[1]);
}

// Everything a node owns must be duplicated: children, keys, colours and light record. The checks
// pair equal contents with unequal pointers, since a shared buffer would be freed by both trees.
TEST_F(TreeTest, DuptreeIsADeepCopy) {
    int b = makebody("thing.lwo", {{0, 0, 0}, {1, 0, 0}});
    tree* src = named(2, "src", b);
    tree* kid = named(1, "kid");
    linkchildtoparent(kid, src);
    linkchildtoparent(src, sceneroot);
    setkeys(src, POSX, {{0, 1}, {10, 2}});
    src->colours[1] = 0x123456;
    // This camera is deliberately not passed to addlwscam, so the single list entry found after
    // the copy can only be the one duptree made.
    tree* cam = named(0, "cam");
    cam->treeflags = TF_CAMERA | TF_LWS;
    linkchildtoparent(cam, src);
    tree* light = named(0, "lamp");
    light->treeflags = TF_LIGHT | TF_LWS;
    linkchildtoparent(light, kid);
    light->litidx = newdirlight();
    dirlights[0].owner = light;
    dirlights[0].ienv.nkeys = 1;
    dirlights[0].ienv.keys = static_cast<envkey*>(memcalloc(sizeof(envkey)));

    tree* copy = duptree(src);
    // The copy comes back unlinked, even though src has a parent; the caller decides where it
    // goes.
    EXPECT_EQ(copy->parent, nullptr);
    ASSERT_EQ(copy->nchildren, 2);
    EXPECT_NE(copy->children[0], kid);
    EXPECT_EQ(copy->children[0]->parent, copy);
    EXPECT_STREQ(copy->children[0]->name, "kid");
    EXPECT_EQ(copy->seq.nseq, 1);
    ASSERT_NE(copy->chan[POSX], src->chan[POSX]);
    EXPECT_NE(copy->chan[POSX][0].keys, src->chan[POSX][0].keys);
    EXPECT_FLOAT_EQ(copy->chan[POSX][0].keys[1].val, 2.0f);
    EXPECT_NE(copy->colours, src->colours);
    EXPECT_EQ(copy->colours[1], 0x123456u);
    EXPECT_EQ(nlwscams, 1);
    EXPECT_EQ(lwscams[0], copy->children[1]);
    ASSERT_EQ(ndirlights, 2);
    // The lamp was linked below kid, so its copy is reached two levels down. It owns record 1,
    // while the original keeps record 0.
    tree* lampcopy = copy->children[0]->children[0];
    EXPECT_EQ(lampcopy->litidx, 1);
    EXPECT_EQ(dirlights[1].owner, lampcopy);
    EXPECT_NE(dirlights[1].ienv.keys, dirlights[0].ienv.keys);

    freetree(copy);  // hands back the copies' records only
    EXPECT_EQ(ndirlights, 1);
    EXPECT_EQ(dirlights[0].owner, light);
    EXPECT_EQ(nlwscams, 0);
}

// The counts are set to their limits by hand in place of filling the tables, and return to zero
// before the light is freed.
TEST_F(TreeTest, LightAndCameraTablesAreBounded) {
    tree* light = named(0, "lamp");
    light->treeflags = TF_LIGHT | TF_LWS;
    ndirlights = maxdirlights;
    // Copying a light asks for a record of its own, so the box comes up inside duptree and
    // freetree is never entered.
    EXPECT_EQ(fataltext([&] { freetree(duptree(light)); }), "err|too many dirlights");
    ndirlights = 0;
    nlwscams = maxlwscams;
    EXPECT_EQ(fataltext([&] { addlwscam(light); }), "err|too many scene cameras");
    nlwscams = 0;
    freetree(light);
}

// The segment runs along z from 0 to 10, and the nearest point is held within it. For z 14 it is
// b, leaving (0, 3, 4) and a distance of 5; for z 6 it is beside the point, leaving (3, 4) and
// again 5.
TEST(PointSegDist, EndsMiddleAndZeroLength) {
    vec a = {0, 0, 0, 0}, b = {0, 0, 10, 0};
    EXPECT_FLOAT_EQ(pointsegdist(a, b, {3, 4, -5, 0}), std::sqrt(9.0f + 16.0f + 25.0f));  // before a
    EXPECT_FLOAT_EQ(pointsegdist(a, b, {0, 3, 14, 0}), 5.0f);                             // past b
    EXPECT_FLOAT_EQ(pointsegdist(a, b, {3, 4, 6, 0}), 5.0f);                              // beside
    // With both ends equal the squared length is 0, and dividing by it would give no number; the
    // answer has to be the plain distance to a.
    float d = pointsegdist(a, a, {3, 4, 0, 0});  // a bone of no length
    EXPECT_FLOAT_EQ(d, 5.0f);
}

// An object with bone b1 (rest at the origin, length 10) and below it bone
// b2 (rest 10 along z, length 10).
struct bonedobject {
    tree* obj;
    tree* b1;
    tree* b2;
};

// Returns the object unlinked, and freeing obj frees both bones. The bones have spare child slots
// so that ConflictingBoneStructuresAreFatal can hang further ones below them.
bonedobject makeboned(int body) {
    bonedobject o;
    o.obj = named(2, "obj", body);
    o.b1 = named(2, "b_000_b1");
    o.b2 = named(1, "b_001_b2");
    for (tree* b : {o.b1, o.b2}) {
        b->treeflags = TF_BONE | TF_LWS;
        b->bonerestscale = {1, 1, 1, 0};
        b->bonerestlen = 10;
    }
    o.b2->bonerestpos = {0, 0, 10, 0};
    linkchildtoparent(o.b1, o.obj);
    linkchildtoparent(o.b2, o.b1);
    return o;
}

// bindbones lists the bones from the parent down, gives each vertex to the bone whose segment is
// nearest, and rewrites the vertex relative to that bone. Bone 0 covers z 0 to 10 and bone 1
// covers z 10 to 20.
TEST_F(TreeTest, BindingATwoBoneBody) {
    int b = makebody("arm.lwo", {{1, 0, 2}, {0, 1, 15}, {0, 0, 10}});
    bonedobject o = makeboned(b);
    linkchildtoparent(o.obj, sceneroot);
    bindbones(o.obj);
    const body& bd = bodies[b];
    EXPECT_EQ(o.obj->hasbones, 2);
    EXPECT_EQ(bd.deformed, 2);
    ASSERT_EQ(nbones, 2);
    EXPECT_FLOAT_EQ(bonelist[1].start.z, 10.0f);
    // The tip is the start plus the rest length along z: 10 + 10 = 20.
    EXPECT_FLOAT_EQ(bonelist[1].tip.z, 20.0f);
    // The child count of each bone is stored with the body; later bindings are compared against
    // it.
    EXPECT_EQ(bd.bonenchild[0], 1);
    EXPECT_EQ(bd.bonenchild[1], 0);
    // (1, 0, 2) lies 1 from bone 0; (0, 1, 15) 1 from bone 1; (0, 0, 10) is
    // on both, and the first bone wins the tie.
    EXPECT_EQ(bd.vertbone[0], 0);
    EXPECT_EQ(bd.vertbone[1], 1);
    EXPECT_EQ(bd.vertbone[2], 0);
    EXPECT_EQ(bonelist[0].nverts, 2);
    EXPECT_EQ(bonelist[1].nverts, 1);
    // Vertices now live in their bone's rest space.
    EXPECT_FLOAT_EQ(bd.verts[0][1].z, 5.0f);
    EXPECT_FLOAT_EQ(bd.verts[0][1].y, 1.0f);
    EXPECT_FLOAT_EQ(bd.verts[0][0].z, 2.0f);
    // The matrices are reached through pointers kept in the object, not in the body, so several
    // objects can share one body and each follow its own bones.
    EXPECT_EQ(o.obj->bonemats[0], &o.b1->finalmat);
    EXPECT_EQ(o.obj->bonemats[1], &o.b2->finalmat);
    EXPECT_NO_THROW(dumpbodies());

    // A copy re-uses the body's binding and points at its own bones.
    tree* copy = duptree(o.obj);
    EXPECT_EQ(copy->hasbones, 2);
    EXPECT_EQ(copy->bonemats[1], &copy->children[0]->children[0]->finalmat);
    EXPECT_EQ(o.obj->bonemats[1], &o.b2->finalmat);
    // The vertices belong to the shared body. Converting them again for the copy would turn 5 into
    // -5.
    EXPECT_FLOAT_EQ(bd.verts[0][1].z, 5.0f);  // not rewritten twice
    freetree(copy);
}

// The first binding fixes the bone structure of a body, because its vertices are rewritten for it.
// Any later object with the same body must match in bone count first, then in the child count of
// each bone.
TEST_F(TreeTest, ConflictingBoneStructuresAreFatal) {
    int b = makebody("arm.lwo", {{1, 0, 2}});
    bonedobject o = makeboned(b);
    tree* b3 = named(0, "b_002_b3");
    b3->treeflags = TF_BONE;
    linkchildtoparent(b3, o.b1);
    // Records child counts 2, 0, 0: b1 holds both b2 and b3.
    bindbones(o.obj);  // three bones
    tree* two = makeboned(b).obj;
    EXPECT_EQ(fataltext([&] { bindbones(two); }),
              "bone err|conflicting bone structures in 'arm.lwo', nchild orig 3, nchildnew 2");
    // Same count, other shape: b2 now has the child.
    tree* shape = makeboned(b).obj;
    tree* extra = named(0, "b_003_b4");
    extra->treeflags = TF_BONE;
    linkchildtoparent(extra, shape->children[0]->children[0]);
    // This chain of b1, b2 and b4 has child counts 1, 1, 0. The total of three agrees with the
    // body, so the mismatch shows only at entry 0, 2 against 1.
    EXPECT_EQ(fataltext([&] { bindbones(shape); }),
              "bone err|conflicting heirarchy 'arm.lwo' at [0] nchild orig 2, nchildnew 1");
    // None of the three objects was linked to the scene, so TearDown would not reach them.
    freetree(o.obj);
    freetree(two);
    freetree(shape);
}

// A child counts as a bone by its flag. Without one, the object gets no matrix list and the body's
// vertices stay as they were loaded.
TEST_F(TreeTest, BindingWithoutBonesBindsNothing) {
    int b = makebody("plain.lwo", {{1, 2, 3}});
    tree* t = named(1, "plain", b);
    linkchildtoparent(named(0, "notabone"), t);
    bindbones(t);
    EXPECT_EQ(t->hasbones, 0);
    EXPECT_EQ(t->bonemats, nullptr);
    EXPECT_EQ(bodies[b].deformed, 0);
    EXPECT_FLOAT_EQ(bodies[b].verts[0][0].z, 3.0f);
    freetree(t);
}

TEST_F(TreeTest, TheBoneTableIsBounded) {
    int b = makebody("many.lwo", {{0, 0, 0}});
    tree* t = named(maxbones + 1, "many", b);
    // Runs one past the limit on purpose, making 301 bones for a table of 300. They share one
    // name, which does not matter to the count.
    for (int i = 0; i <= maxbones; i++) {
        tree* bn = named(0, "b_000_x");
        bn->treeflags = TF_BONE;
        linkchildtoparent(bn, t);
    }
    EXPECT_EQ(fataltext([&] { bindbones(t); }), "bone err|too many bones in 'many.lwo' (at most 300)");
    freetree(t);
}

TEST_F(TreeTest, ChainTransformsSkipTheRoot) {
    // The root's own position must not enter the result; if it did, x would come out as 112 and
    // not 12.
    sceneroot->pos = {100, 100, 100, 0};
    int b = makebody("cube.lwo", {{-1, -1, -1}, {3, 1, 5}});
    tree* a = named(1, "a");
    a->pos = {10, 0, 0, 0};
    a->scale = {2, 2, 2, 0};
    tree* c = named(0, "c", b);
    c->pos = {1, 2, 3, 0};
    linkchildtoparent(a, sceneroot);
    linkchildtoparent(c, a);
    vec out;
    localtoworld(&out, c, {0, 0, 0, 0});
    // a's T S applied to c's position: (10 + 2, 2 x 2, 2 x 3).
    EXPECT_FLOAT_EQ(out.x, 12.0f);
    EXPECT_FLOAT_EQ(out.y, 4.0f);
    EXPECT_FLOAT_EQ(out.z, 6.0f);
    // Box centre (1, 0, 2) in c: (10 + 2 x (1 + 1), 2 x (2 + 0), 2 x (3 + 2)).
    treeeyepos(&out, c);
    EXPECT_FLOAT_EQ(out.x, 14.0f);
    EXPECT_FLOAT_EQ(out.y, 4.0f);
    EXPECT_FLOAT_EQ(out.z, 10.0f);
}

// treeeyepos answers in camera space only when the camera is attached and camnode is set. The
// first two cases each lack one of these and must give the plain world position.
TEST_F(TreeTest, EyePositionInTheAttachedCameraSpace) {
    int b = makebody("cube.lwo", {{-1, -1, -1}, {3, 1, 5}});
    tree* cam = named(0, "bcamera");
    cam->pos = {0, 0, -10, 0};
    cam->ang = {0, 90, 0, 0};  // looking along +x
    tree* c = named(0, "c", b);
    c->pos = {5, 0, -10, 0};
    linkchildtoparent(cam, sceneroot);
    linkchildtoparent(c, sceneroot);
    struct eyecase {
        int detached;
        tree* node;
    };
    for (eyecase k : {eyecase{1, cam}, {0, nullptr}, {0, cam}}) {
        camdetached = k.detached;
        camnode = k.node;
        vec out, world;
        treeeyepos(&out, c);
        // The extents of the box put its centre at (1, 0, 2), which c's position moves to (6, 0,
        // -8).
        localtoworld(&world, c, {1, 0, 2, 0});
        if (k.detached || !k.node) {
            EXPECT_FLOAT_EQ(out.x, world.x);
            EXPECT_FLOAT_EQ(out.y, world.y);
            EXPECT_FLOAT_EQ(out.z, world.z);
            continue;
        }
        // The box centre (6, 0, -8) from the camera at (0, 0, -10) turned to
        // +x: 6 ahead, 2 to the left.
        mat34 camchain;
        // Builds the camera's own matrix from its angle in radians and its position. It leads from
        // camera space back to the world, so applying it to the result must restore the world
        // point.
        buildmatrix({0, 90 * 0.017453292f, 0, 0}, cam->pos, camchain);
        vec back = out;
        xformpoint(camchain, out, back);
        EXPECT_NEAR(back.x, world.x, 1e-4);
        EXPECT_NEAR(back.y, world.y, 1e-4);
        EXPECT_NEAR(back.z, world.z, 1e-4);
        // The absolute values leave the signs of the camera axes open; the round trip above has
        // already settled them.
        EXPECT_NEAR(std::fabs(out.z), 6.0f, 1e-4);
        EXPECT_NEAR(std::fabs(out.x), 2.0f, 1e-4);
    }
    camdetached = 1;
    camnode = nullptr;
}

// The single material of a body made here carries the body's name, and findmat ignores case. A
// missing surface and a missing body are reported by different boxes.
TEST_F(TreeTest, MaterialsByName) {
    int b = makebody("thing.lwo", {{0, 0, 0}});
    tree* t = named(0, "thing", b);
    tree* none = named(0, "empty");
    bodies[b].mats[0].mid = 7;
    EXPECT_EQ(findmat(t, "THING.LWO"), &bodies[b].mats[0]);
    EXPECT_EQ(fataltext([&] { findmat(t, "skin"); }), "err|tree thing has no mat surf named 'skin'");
    EXPECT_EQ(fataltext([&] { findmat(none, "skin"); }), "err|tree empty has no body, surf 'skin'");
    int w = -1, h = -1, slot = -1;
    EXPECT_EQ(matinfo(&bodies[b].mats[0], &w, &h, &slot), bodies[b].mats[0].mpixels);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(slot, 7);
    w = -1;
    // A null material gives null and leaves the outputs untouched, hence the -1 still in w.
    // Outputs that are not wanted may be null.
    EXPECT_EQ(matinfo(nullptr, &w, nullptr, nullptr), nullptr);
    EXPECT_EQ(w, -1);
    freetree(t);
    freetree(none);
}

// Keeps the screen size from before the test, since the tests here set xres and yres to get round
// numbers.
class TreeHit : public TreeTest {
protected:
    // These initialisers run when the fixture is constructed, before a test body can change the
    // size.
    int savex = xres, savey = yres;
    void TearDown() override {
        xres = savex;
        yres = savey;
        TreeTest::TearDown();
    }
    // Two opposite corners are enough to span the body's box. The final matrix is written
    // directly, so no frame has to be drawn first; element 11 is the shift along z.
    tree* boxat(const char* name, point lo, point hi, float tz) {
        int b = makebody(name, {{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}});
        tree* t = named(0, name, b);
        t->finalmat = matidentity;
        t->finalmat.m[11] = tz;
        linkchildtoparent(t, sceneroot);
        return t;
    }
};

TEST_F(TreeHit, ProjectedBoxArea) {
    xres = 640, yres = 480;
    tree* t = boxat("cube.lwo", {-1, -1, -1}, {1, 1, 1}, 10);
    // Corners at z 9 and 11: px = 320 x / z + 320 spans 284.4 .. 355.6 and
    // py = 240 y / z + 240 spans 213.3 .. 266.7, truncated 284..355, 213..266:
    // (355 - 284 + 1) x (266 - 213 + 1) = 72 x 54.
    EXPECT_EQ(treehit(320, 240, t), 72 * 54);
    // The columns end at 355, so 400 lies outside. In the next check the rows begin at 213, and
    // 100 lies above them.
    EXPECT_EQ(treehit(400, 240, t), 0);  // no corner right of the mouse
    EXPECT_EQ(treehit(320, 100, t), 0);
    tree* behind = boxat("behind.lwo", {-1, -1, -1}, {1, 1, 1}, -10);
    // Every corner has a z between -11 and -9, behind the eye, so there is nothing to hit.
    EXPECT_EQ(treehit(320, 240, behind), 0);
    tree* nobody = named(0, "nobody");
    linkchildtoparent(nobody, sceneroot);
    EXPECT_EQ(treehit(320, 240, nobody), 0);
}

TEST_F(TreeHit, WideScreenAndNearCorners) {
    xres = 2000, yres = 1000;
    tree* t = boxat("right.lwo", {4, -1, -1}, {6, 1, 1}, 10);
    // px = 1000 x / z + 1000: 1363.6 (x 4, z 11) .. 1666.7 (x 6, z 9) -> 304
    // columns; py = 500 y / z + 500: 444.4 .. 555.6 -> 112 rows.
    EXPECT_EQ(treehit(1500, 500, t), 304 * 112);
    // A corner just in front of the eye projects far off screen: the
    // rectangle is kept to +-16384 pixels each way.
    tree* near = boxat("near.lwo", {-1e30f, -1, 0.00011f}, {1e30f, 1, 1}, 0);
    // From -16384 to 16384 there are 32769 pixels, both ends included. The square, 1073807361,
    // still fits a 32-bit int, which the unlimited projection of 1e30 would not.
    EXPECT_EQ(treehit(1000, 500, near), 32769 * 32769);
}

}  // namespace
