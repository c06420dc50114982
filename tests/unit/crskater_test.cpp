// The create-skater screen on the sample data: the costume buttons and the
// textures they build, body types, the face (loaded, scanned, cropped,
// turned), the eyedropper, Restore, and .cos files saved and loaded.
#include "game/crskater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input.h"
#include "game/costume.h"
#include "game/costumefile.h"
#include "game/face.h"
#include "game/gamemain.h"
#include "game/screen.h"
#include "platform/filedialog.h"
#include "platform/scanner.h"
#include "scene/body.h"
#include "scene/tree.h"
#include "tests/e2e/runner.h"
#include "tests/support/sanetest.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

// One running game serves the whole test program, so whatever a test changes in globals or in its
// data folder is there for the next one. Stays null until the environment's SetUp has run.
e2e::game* g = nullptr;
plat::scripted_filedialog* dialog = nullptr;

// Runs once around all the tests, because starting the game for each of them would mean copying
// the data and loading the screen again. An ASSERT that fails here is a failure of the
// environment, not of a single test.
struct crskaterenv : testing::Environment {
    void SetUp() override {
        g = new e2e::game;
        g->copyalldata();
        g->write("data/config/config3.txt", "state 2\n");
        g->startstate = -1;  // the state named in config3.txt
        dialog = new plat::scripted_filedialog;
        plat::set_filedialog(dialog);
        g->start();
        ASSERT_TRUE(g->rununtil(2, 20));
        // Runs at most 300 frames while the screen is still coming up. The check after it catches
        // the case where the frames run out first.
        g->run(300, [](int) { return screenphase != phase_interactive; });
        ASSERT_EQ(screenphase, phase_interactive);
    }
    void TearDown() override {
        delete g;
        g = nullptr;
        // The platform layer holds a plain pointer to the dialog, so it is cleared before the
        // dialog is deleted.
        plat::set_filedialog(nullptr);
        delete dialog;
    }
};
// Registered while statics are initialised, before any test runs. GoogleTest takes ownership of
// the environment and deletes it, so nothing here may.
const auto* env = testing::AddGlobalTestEnvironment(new crskaterenv);

fs::path data(const std::string& rel) { return g->dir.path / "data" / rel; }

// The texels of a surface of the skater in the current scene.
bytes texels(const char* object, const char* surface) {
    // Two bytes to a texel. The result is a copy, so a test can keep it and compare after a button
    // has rebuilt the texture in place.
    int w = 0, h = 0;
    const uint16_t* p = matinfo(findmat(findtreebody(object), surface), &w, &h, nullptr);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
    return bytes(b, b + size_t(w) * size_t(h) * 2);
}

bytes targetpixels(const globaltexture& t) {
    // A target without pixels gives an empty vector, which cannot equal the texels of a real
    // surface.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(t.pixels);
    return t.pixels ? bytes(b, b + size_t(t.width) * size_t(t.height) * 2) : bytes();
}

bytes u32bytes(std::initializer_list<uint32_t> v) {
    // Lowest byte first, as the numbers stand in a costume file: 99 becomes 99, 0, 0, 0.
    bytes out;
    for (uint32_t x : v)
        for (int i = 0; i < 4; i++) out.push_back(uint8_t(x >> (8 * i)));
    return out;
}

globaltexture& target(int group, int k = 0) { return costumegroups[group].targets[k]; }

// Back to the default skater with the first choices.
void fresh() {
    // Restore with button 1 keeps the costume choices, as a test below checks, so they are zeroed
    // beforehand and the textures are then built from entry 0.
    for (int grp = 0; grp < 3; grp++) costumegroups[grp].current = 0;
    restoredefaultskater(3, nullptr);
    // Both corners are inclusive, so 0 to 127 covers the full 128 texels each way.
    cropsx0 = cropsy0 = 0, cropsx1 = cropsy1 = 127;
    g->boxes.shown.clear();
}

void loadface(const std::string& name) {
    // The answer has to be queued before the button is pressed, since the dialog is asked during
    // the call. With no answer queued, the dialog counts as cancelled.
    dialog->answers.push_back(data("faces/" + name).string());
    but_loadfce(1, nullptr);
}

// Puts the shared game back to a known skater before each test, so the tests can run in any order.
// It first checks that the game is still on this screen.
struct screen : testing::Test {
    void SetUp() override {
        ASSERT_EQ(curstate, 2);
        fresh();
    }
};

TEST_F(screen, entersfromdefaultcoswiththelists) {
    EXPECT_EQ(bodytype, 0);
    EXPECT_EQ(facepicture.pixels, nullptr);
    // Tests below lean on these counts: with 12 leotards the last entry is 11, with 5 pairs of
    // boots it is 4, and stepping back from 0 lands there.
    EXPECT_EQ(costumegroups[grp_leotard].numtgas, 12u);
    EXPECT_EQ(costumegroups[grp_skirt].numtgas, 5u);
    EXPECT_EQ(costumegroups[grp_boots].numtgas, 5u);
    EXPECT_EQ(costumegroups[grp_head].numtgas, 0u);
    // the editor objects wait for a face
    for (int row = 0; row < numeditorobjects; row++) EXPECT_EQ(movebuts[row].node->visible, 0) << movebuts[row].object;
    // every built texture is on the skater
    for (int grp : {grp_leotard, grp_boots, grp_limbs, grp_hair})
        for (globaltexture* t = costumegroups[grp].targets; t->surface; t++)
            EXPECT_EQ(texels(t->object, t->surface), targetpixels(*t)) << t->surface;
    EXPECT_TRUE(g->boxes.shown.empty());
}

TEST_F(screen, partbuttonscyclethechoicesandbuildtheirtextures) {
    bytes before = texels("skater2.lwo", "body");
    but_leot(1, nullptr);  // the next design
    // Entries 0 to 3 are variants of the first design, so one step by design goes from 0 to 4. The
    // variant button then goes 4, 5, 6 and back to 5.
    EXPECT_EQ(costumegroups[grp_leotard].current, 4u);
    EXPECT_NE(texels("skater2.lwo", "body"), before);
    EXPECT_EQ(texels("skater2.lwo", "body"), targetpixels(target(grp_leotard, 1)));
    but_acess(1, nullptr);  // the next variant
    but_acess(1, nullptr);
    but_acess(2, nullptr);
    EXPECT_EQ(costumegroups[grp_leotard].current, 5u);
    EXPECT_EQ(curcost, 5);
    but_leot(2, nullptr);  // the previous design
    // Going back from entry 5 lands on the first entry of the previous design, not on the variant
    // with the same position.
    EXPECT_EQ(costumegroups[grp_leotard].current, 0u);

    // "!" names make the skirt half transparent
    but_skirt(1, nullptr);
    EXPECT_EQ(skirttrans, 128);
    EXPECT_EQ(findmat(findtreebody("skirt.lwo"), "skirt")->mtrans, 128);
    but_skirt(1, nullptr);
    // The second press reaches an opaque skirt, so this also shows that the half transparency of
    // the one before does not stick to the material.
    EXPECT_EQ(findmat(findtreebody("skirt.lwo"), "skirt")->mtrans, 255);
    EXPECT_EQ(texels("skirt.lwo", "skirt"), targetpixels(target(grp_skirt)));

    but_skate(2, nullptr);  // the previous boots, round to the last
    EXPECT_EQ(costumegroups[grp_boots].current, 4u);
    for (globaltexture* t = costumegroups[grp_boots].targets; t->surface; t++)
        EXPECT_EQ(texels(t->object, t->surface), targetpixels(*t)) << t->surface;

    // the key that shows the previous leotard
    g->key(g->frame() + 1, 38);
    // The key is put on the next frame, so the game has to run past that frame before the choice
    // can change.
    g->run(3);
    // Back from 0 wraps to 11, the last of the 12 leotards.
    EXPECT_EQ(costumegroups[grp_leotard].current, 11u);
}

TEST_F(screen, bodytypesroundintheirfour) {
    // Button 1 steps up and button 2 steps down. Two rows are plain steps, and two cross the ends:
    // 3 goes up to 0, and 0 goes down to 3.
    struct row {
        int from, button, to;
    } rows[] = {{0, 1, 1}, {3, 1, 0}, {3, 2, 2}, {0, 2, 3}};
    for (const row& r : rows) {
        bodytype = r.from;
        but_body(r.button, nullptr);
        EXPECT_EQ(bodytype, r.to);
        EXPECT_EQ(findtreebody("skater2.lwo")->bodyid, bodyids[r.to]);
    }
}

TEST_F(screen, afaceshowsontheboardandbecomesthehead) {
    bytes head = texels("skater2.lwo", "head");
    bytes board = texels("movemain.lwo", "movemain");
    // Any value but 0 would do; it makes the reset to 0 after loading visible.
    curfacerot = 30;
    loadface("mia.jpg");
    ASSERT_NE(facepicture.pixels, nullptr);
    EXPECT_EQ(facepicture.width, 240);
    EXPECT_EQ(curfacerot, 0);
    EXPECT_NE(texels("skater2.lwo", "head"), head);
    EXPECT_NE(texels("movemain.lwo", "movemain"), board);
    for (int row = 0; row < numeditorobjects; row++) EXPECT_EQ(movebuts[row].node->visible, 1) << movebuts[row].object;

    // a cancelled dialog keeps the face and its rotation
    curfacerot = 45;
    // The address is enough to tell whether the picture was replaced, as nothing has to look at
    // its pixels.
    uint8_t* face = facepicture.pixels;
    but_loadfce(1, nullptr);
    EXPECT_EQ(facepicture.pixels, face);
    EXPECT_EQ(curfacerot, 45);

    // a picture that cannot be read is a message; the face stays
    g->write("data/faces/broken.tga", "not a picture");
    loadface("broken.tga");
    EXPECT_EQ(facepicture.pixels, face);
    ASSERT_FALSE(g->boxes.shown.empty());
    EXPECT_NE(g->boxes.shown.back().text.find("broken.tga"), std::string::npos);

    // the other drawn faces load too, in both formats and any case
    fs::copy_file(data("faces/zoe.tga"), data("faces/ZOE.TGA"));
    for (const char* name : {"ruby.jpg", "ZOE.TGA"}) {
        loadface(name);
        // Compares addresses, so it counts on the new picture being allocated while the old one
        // still exists. Released first, the old block could be handed out again.
        EXPECT_NE(facepicture.pixels, face) << name;
        face = facepicture.pixels;
    }
    EXPECT_EQ(facepicture.width, 256);
}

TEST_F(screen, rotationstartsfromthesavedcoordinates) {
    tree* skater = findtreebody("skater2.lwo");
    body& b = bodies[skater->bodyid];
    mat* m = findmat(skater, "head");
    // Groups run parallel to materials, so the index of the head material also finds the run of
    // texture coordinates that belongs to it.
    const group& grp = b.groups[m - b.mats];
    // Copied before this test turns anything, as the reference for every angle below.
    std::vector<texel> flat(b.texels + grp.vert, b.texels + grp.vert + grp.nvert);
    ASSERT_GT(flat.size(), 4u);
    ASSERT_LE(flat.size(), 100u);

    // Each angle is measured from the saved coordinates, not from the last result. If turns added
    // up, 200 after 90 would come out as 290 and fail. At 90 degrees the point (1, 0.5) has du 0.5
    // and dv 0, and moves to (0.5, 0).
    for (int turn : {90, 200, 0}) {
        curfacerot = turn;
        rotatefaceuvs();
        float a = float(turn) * 0.017453292f;
        for (size_t i = 0; i < flat.size(); i++) {
            float du = flat[i].u - 0.5f, dv = flat[i].v - 0.5f;
            EXPECT_NEAR(b.texels[grp.vert + i].u, du * std::cos(a) + dv * std::sin(a) + 0.5f, 1e-5) << turn;
            EXPECT_NEAR(b.texels[grp.vert + i].v, dv * std::cos(a) - du * std::sin(a) + 0.5f, 1e-5) << turn;
        }
    }
    // back at 0 the coordinates are the saved ones exactly
    for (size_t i = 0; i < flat.size(); i++) EXPECT_EQ(b.texels[grp.vert + i].u, flat[i].u);

    curfacerot = 0;
    but_rotleft(1, nullptr);
    // One degree left of 0 wraps to 359, so the angle never goes negative here, and one step right
    // wraps back to 0.
    EXPECT_EQ(curfacerot, 359);
    but_rotright(1, nullptr);
    EXPECT_EQ(curfacerot, 0);
    EXPECT_EQ(skaterspin, 0.0f);
}

TEST_F(screen, eyedropperpicksfromthecroppedface) {
    loadface("mia.jpg");
    // Row 30, column 63, three bytes to a pixel. The bytes are stored blue, green, red, which is
    // why 33, written last, comes back as the red value.
    uint8_t* p = facetexpicture.pixels + (size_t(30) * facetexsize + 63) * 3;
    p[0] = 11, p[1] = 22, p[2] = 33;
    // Turns picture row 30 into a screen row within the preview. The extra 0.4 aims inside the
    // row, so that rounding to a whole screen row still leads back to 30.
    int y = int(std::lround(cropdy0 + (cropdy1 - cropdy0) * 30.4 / 63));
    but_skin(1, nullptr);
    eyedropper(cropdx1, y);
    EXPECT_EQ(cropx, 63);
    EXPECT_EQ(cropy, 30);
    EXPECT_EQ(skinred, 33);
    EXPECT_EQ(skingreen, 22);
    EXPECT_EQ(skinblue, 11);
    EXPECT_EQ(cursorsprite, eyedropskin);
    but_hair(1, nullptr);
    eyedropper(cropdx1, y);
    EXPECT_EQ(hairred, 33);
    EXPECT_EQ(cursorsprite, eyedrophair);
    // outside the preview nothing is picked
    skinred = 1;
    but_skin(1, nullptr);
    // cropdx1 itself is the last column that counts and gives 63 above; one further is already
    // outside.
    eyedropper(cropdx1 + 1, y);
    EXPECT_EQ(skinred, 1);
}

TEST_F(screen, dragginghandlesfollowsthemouse) {
    loadface("mia.jpg");
    tree* lefttop = movebuts[0].node;
    // the board's top left corner in screen units
    globalmx640 = int(movebutcentx - 64 / (cropratx * movebutratx));
    globalmy480 = int(movebutcenty - 64 / (cropraty * movebutraty));
    but_move(1, lefttop);
    EXPECT_LE(cropsx0, 1);
    EXPECT_LE(cropsy0, 1);
    globalmx640 = int(movebutcentx);
    globalmy480 = int(movebutcenty);
    but_move(1, lefttop);
    EXPECT_NEAR(cropsx0, 64, 1);
    EXPECT_NEAR(cropsy0, 64, 1);
    EXPECT_EQ(facetexcountdown, 50);  // a quick texture now, a fine one soon
}

TEST_F(screen, restorekeepsthecostumechoices) {
    costumegroups[grp_leotard].current = 7;
    costumegroups[grp_skirt].current = 3;
    loadface("mia.jpg");
    bodytype = 2;
    skinred = 9;
    restoredefaultskater(1, nullptr);
    EXPECT_EQ(costumegroups[grp_leotard].current, 7u);
    EXPECT_EQ(costumegroups[grp_skirt].current, 3u);
    EXPECT_EQ(bodytype, 0);
    EXPECT_EQ(facepicture.pixels, nullptr);
    EXPECT_NE(skinred, 9);
    EXPECT_EQ(movebuts[11].node->visible, 0);
}

// The skater as the fields of a costume file, and her face's size.
std::string state() {
    // Covers the header only. What a costume file holds beyond it is compared through the bytes of
    // a file saved again.
    cosfile c = currentcostume();
    return testing::PrintToString(cos_header(c));
}

TEST_F(screen, cosfilesroundtripexactly) {
    // without a face: 20 bytes
    costumegroups[grp_leotard].current = 6;
    costumegroups[grp_boots].current = 2;
    bodytype = 1;
    dialog->answers.push_back(data("costume/plain").string());
    savecostume(1, nullptr);
    // Five 32-bit numbers, lowest byte first: leotard 6, skirt 0, boots 2, body type 1 and a face
    // width of 0, which means no face.
    bytes plain = bytes{6, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    std::string file = g->file("data/costume/plain.cos");
    EXPECT_EQ(bytes(file.begin(), file.end()), plain);

    // with a face, turned and cropped, in colours picked from it
    loadface("ruby.jpg");
    cropsx0 = 10, cropsy0 = 12, cropsx1 = 100, cropsy1 = 90, curfacerot = 33;
    skinred = 201, hairblue = 17;
    std::string before = state();
    dialog->answers.push_back(data("costume/ruby.cos").string());
    savecostume(1, nullptr);
    std::string saved = g->file("data/costume/ruby.cos");
    ASSERT_GT(saved.size(), 50u);
    // The same five numbers, now with 0xdc, the 220 pixels of the face's width. The length is
    // passed because the literal contains zero bytes and would otherwise end at the first.
    EXPECT_EQ(saved.substr(0, 20), std::string("\x06\0\0\0\0\0\0\0\x02\0\0\0\x01\0\0\0\xdc\0\0\0", 20));

    // Wipes the skater first, so that a matching state can only come from the file.
    fresh();
    dialog->answers.push_back(data("costume/ruby.cos").string());
    loadcostume(1, nullptr);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(facepicture.width, 220);
    EXPECT_EQ(findtreebody("skater2.lwo")->bodyid, bodyids[1]);
    // saved again, the same bytes
    dialog->answers.push_back(data("costume/again.cos").string());
    savecostume(1, nullptr);
    EXPECT_EQ(g->file("data/costume/again.cos"), saved);

    // upper-case names load, and keep their name when saved
    fs::copy_file(data("costume/ruby.cos"), data("costume/RUBY2.COS"));
    fresh();
    dialog->answers.push_back(data("costume/RUBY2.COS").string());
    loadcostume(1, nullptr);
    EXPECT_EQ(state(), before);
    dialog->answers.push_back(data("costume/SHOUT.COS").string());
    savecostume(1, nullptr);
    EXPECT_EQ(g->file("data/costume/SHOUT.COS"), saved);
    // The extension is recognised in any case, so no second one is added, whereas the bare name
    // "plain" above did get one.
    EXPECT_FALSE(fs::exists(data("costume/SHOUT.COS.cos")));
    EXPECT_TRUE(g->boxes.shown.empty());
}

TEST_F(screen, abadcosfileleavestheskaterandsaysso) {
    loadface("mia.jpg");
    dialog->answers.push_back(data("costume/good.cos").string());
    savecostume(1, nullptr);
    std::string good = g->file("data/costume/good.cos");
    // Has the right length for a file without a face, so only the leotard number, 99 in a list of
    // 12, can be what gets it refused. The other two files break off inside the face's data.
    bytes outofrange = u32bytes({99, 0, 0, 0, 0});
    g->write("data/costume/cut.cos", good.substr(0, good.size() / 2));
    g->write("data/costume/short.cos", good.substr(0, 30));
    g->write("data/costume/leotard99.cos", std::string(outofrange.begin(), outofrange.end()));

    // Set after saving, so the skater differs from the broken files. A load that applied the
    // header before finding the fault would change the state.
    bodytype = 2;
    costumegroups[grp_skirt].current = 3;
    std::string before = state();
    uint8_t* face = facepicture.pixels;
    for (const char* name : {"cut.cos", "short.cos", "leotard99.cos"}) {
        g->boxes.shown.clear();
        dialog->answers.push_back(data(std::string("costume/") + name).string());
        loadcostume(1, nullptr);
        EXPECT_EQ(state(), before) << name;
        EXPECT_EQ(facepicture.pixels, face) << name;
        ASSERT_EQ(g->boxes.shown.size(), 1u) << name;
        EXPECT_NE(g->boxes.shown[0].text.find("cannot be loaded"), std::string::npos) << g->boxes.shown[0].text;
    }
    // a file that is not there changes nothing and says nothing
    g->boxes.shown.clear();
    dialog->answers.push_back(data("costume/none.cos").string());
    loadcostume(1, nullptr);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(g->boxes.shown.empty());
}

TEST_F(screen, scanningfromsanestestdevice) {
    testsupport::sanetestdevice();
    but_scan(1, nullptr);
    ASSERT_NE(facepicture.pixels, nullptr);
    // the device's whole square area, fitted to the 480 rows of the screen
    EXPECT_GT(facepicture.height, 400);
    EXPECT_LE(facepicture.height, 480);
    EXPECT_NE(facepicture.width, 320);
    EXPECT_EQ(movebuts[11].node->visible, 1);

    // a scanner that gives grey pictures gives the white face
    plat::scripted_scanner grey;
    bytes rows(8 * 8, 100);
    grey.picture = plat::packdib(8, 8, 8, rows.data());
    plat::set_scanner(&grey);
    but_scan(1, nullptr);
    // The scanner is a local object, so the platform has to let go of it before the test returns.
    plat::set_scanner(nullptr);
    EXPECT_EQ(facepicture.width, 320);
    EXPECT_EQ(facepicture.height, 200);
    EXPECT_EQ(facepicture.pixels[0], 255);
}

TEST_F(screen, acostumepicturethatcannotbereadisamessage) {
    g->write("data/costume/skirt3.tga", "no picture here");
    fs::remove(data("costume/skirt5.jpg"));
    // From entry 1 the button goes to entry 2, which is skirt3.tga, as file numbers are one above
    // the entries. In the same way entry 3 leads to skirt5.jpg below.
    costumegroups[grp_skirt].current = 1;
    but_skirt(1, nullptr);
    ASSERT_EQ(g->boxes.shown.size(), 1u);
    EXPECT_EQ(g->boxes.shown[0].text, "can't read the costume picture 'skirt3.tga'");
    costumegroups[grp_skirt].current = 3;
    but_skirt(1, nullptr);
    ASSERT_EQ(g->boxes.shown.size(), 2u);
    EXPECT_EQ(g->boxes.shown[1].text, "can't find the costume picture 'skirt5.jpg'");
    // the game goes on
    g->run(3);
    EXPECT_EQ(curstate, 2);
    // The data folder is shared by all the tests, so the damaged picture and the removed one are
    // put back.
    for (const char* name : {"skirt3.tga", "skirt5.jpg"})
        fs::copy_file(testsupport::sampledata() / "costume" / name, data(std::string("costume/") + name),
                      fs::copy_options::overwrite_existing);
}

}  // namespace
