// A journey through Create Skater on the sample data, by mouse: from the
// activities into the screen, dressing her, a face loaded, cropped, turned
// and coloured from, another body type, the skater saved, restored, loaded
// back and scanned, and back to the activities, where she looks the same.
// Pictures go to <build>/e2e-shots/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw2d.h"
#include "game/costume.h"
#include "game/costumefile.h"
#include "game/crskater.h"
#include "game/face.h"
#include "game/printing.h"
#include "game/screen.h"
#include "game/states.h"
#include "platform/filedialog.h"
#include "platform/printer.h"
#include "scene/body.h"
#include "scene/tree.h"
#include "tests/e2e/runner.h"
#include "tests/support/sanetest.h"

namespace {

namespace fs = std::filesystem;

fs::path shots() {
    fs::path p = fs::path(DORN_BUILD_DIR) / "e2e-shots";
    fs::create_directories(p);
    return p;
}

struct journey : testing::Test {
    e2e::game g;
    plat::scripted_filedialog dialog;

    void SetUp() override {
        g.copyalldata();
        plat::set_filedialog(&dialog);
        g.start();
    }
    void TearDown() override { plat::set_filedialog(nullptr); }

    void waitfor(int s, int limit = 500) {
        ASSERT_TRUE(g.rununtil(s, limit)) << "state " << s << " not entered";
        g.run(limit, [](int) { return screenphase != phase_interactive; });
        ASSERT_EQ(screenphase, phase_interactive) << "state " << s;
        g.run(2);
    }
    bool where(const char* object, int* x, int* y) { return e2e::screenpos(object, x, y); }
    // A click on an object: held for a frame, or a tap whose press and
    // release come in the same frame.
    bool clickon(const char* object, int button = 0, bool tap = false) {
        int x = 0, y = 0;
        if (!where(object, &x, &y)) return false;
        int f = g.frame() + 2;
        if (tap) {
            g.mouseto(f - 1, x, y);
            g.press(f, button);
            g.release(f, button);
        } else {
            g.click(f, x, y, button);
        }
        g.run(40);
        return true;
    }
    void shot(const char* name) { EXPECT_TRUE(g.savepng((shots() / name).string())) << name; }
    fs::path data(const std::string& rel) const { return g.dir.path / "data" / rel; }
};

TEST_F(journey, createaskaterandseeheronthemenus) {
    waitfor(0);
    ASSERT_TRUE(clickon("butactvy.lwo"));
    waitfor(1);
    ASSERT_TRUE(clickon("butcsktr.lwo"));
    waitfor(2);
    EXPECT_EQ(movebuts[11].node->visible, 0);  // no face yet: no board
    shot("crskater.png");

    // dress her: a tap for the next leotard design, the right button for
    // the previous skirt, the next boots
    ASSERT_TRUE(clickon("butleot.lwo", 0, true));
    ASSERT_TRUE(clickon("butskirt.lwo", 1));
    ASSERT_TRUE(clickon("butskate.lwo"));
    EXPECT_EQ(costumegroups[grp_leotard].current, 4u);
    EXPECT_EQ(costumegroups[grp_skirt].current, 4u);
    EXPECT_EQ(costumegroups[grp_boots].current, 1u);

    // a face from the faces folder
    dialog.answers.push_back(data("faces/mia.jpg").string());
    ASSERT_TRUE(clickon("butloadfce.lwo"));
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].title, "Load a File");
    EXPECT_EQ(dialog.shown[0].filters.size(), 2u);
    EXPECT_EQ(dialog.shown[0].defaultext, "jpg");
    ASSERT_NE(facepicture.pixels, nullptr);
    ASSERT_EQ(movebuts[11].node->visible, 1);
    g.run(30);
    shot("crskater-face.png");

    // crop: the top left handle dragged in, the mouse moving while held
    int x = 0, y = 0;
    ASSERT_TRUE(where("movelefttop.lwo", &x, &y));
    int f = g.frame() + 2;
    g.mouseto(f - 1, x, y);
    g.press(f);
    for (int k = 1; k <= 10; k++) g.mouseto(f + k, x + 3 * k, y + 2 * k);
    g.release(f + 12);
    g.run(20);
    EXPECT_GT(cropsx0, 10);
    EXPECT_GT(cropsy0, 5);
    EXPECT_EQ(cropsx1, 127);

    // turn it: the arrow held down turns a degree a frame
    ASSERT_TRUE(where("moverotright.lwo", &x, &y));
    f = g.frame() + 2;
    g.click(f, x, y, 0, 15);
    g.run(25);
    EXPECT_GE(curfacerot, 10);
    EXPECT_LE(curfacerot, 17);

    // the skin colour picked from her cheek in the preview
    ASSERT_TRUE(clickon("butskin.lwo"));
    int px = cropdx0 + (cropdx1 - cropdx0) * 3 / 10, py = cropdy0 + (cropdy1 - cropdy0) * 62 / 100;
    g.click(g.frame() + 2, px, py);
    g.run(5);
    int tx = int(lerprange(float(cropdx0), float(cropdx1), float(px), 0, 63));
    int ty = int(lerprange(float(cropdy0), float(cropdy1), float(py), 0, 63));
    const uint8_t* picked = facetexpicture.pixels + (size_t(ty) * facetexsize + size_t(tx)) * 3;
    EXPECT_EQ(skinred, picked[2]);
    EXPECT_EQ(skingreen, picked[1]);
    EXPECT_EQ(skinblue, picked[0]);

    // another body type
    ASSERT_TRUE(clickon("butbody.lwo"));
    EXPECT_EQ(bodytype, 1);
    g.run(40);
    shot("crskater-dressed.png");

    // save her, restore the default skater, load her back
    dialog.answers.push_back(data("costume/journey").string());
    ASSERT_TRUE(clickon("butsave.lwo"));
    ASSERT_TRUE(fs::exists(data("costume/journey.cos")));
    std::string saved = g.file("data/costume/journey.cos");
    ASSERT_TRUE(clickon("butvelm.lwo"));
    EXPECT_EQ(bodytype, 0);
    EXPECT_EQ(facepicture.pixels, nullptr);
    EXPECT_EQ(movebuts[11].node->visible, 0);
    dialog.answers.push_back(data("costume/journey.cos").string());
    ASSERT_TRUE(clickon("butload.lwo"));
    EXPECT_EQ(bodytype, 1);
    ASSERT_NE(facepicture.pixels, nullptr);
    EXPECT_GT(cropsx0, 10);
    EXPECT_EQ(cos_header(currentcostume()), std::vector<uint8_t>(saved.begin(), saved.begin() + 50));

    // a scan from SANE's test device, then her own face again
    testsupport::sanetestdevice();
    ASSERT_TRUE(clickon("butscan.lwo"));
    EXPECT_GT(facepicture.height, 400);
    g.run(30);
    shot("crskater-scan.png");
    dialog.answers.push_back(data("costume/journey.cos").string());
    ASSERT_TRUE(clickon("butload.lwo"));
    EXPECT_EQ(facepicture.width, 240);
    g.run(30);

    // her picture printed as the scrapbook prints its photos
    plat::recording_printer printer;
    plat::set_printer(&printer);
    const plat::frame& frame = plat::lastframe();
    std::vector<uint8_t> bgr(size_t(frame.width) * size_t(frame.height) * 3);
    for (size_t i = 0; i < frame.pixels.size(); i++) {
        uint16_t p = frame.pixels[i];
        bgr[i * 3] = uint8_t((p & 0x1F) << 3);
        bgr[i * 3 + 1] = uint8_t(((p >> 5) & 0x3F) << 2);
        bgr[i * 3 + 2] = uint8_t((p >> 11) << 3);
    }
    printpicture(bgr.data(), frame.width, frame.height);
    plat::set_printer(nullptr);
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].job.name, "dorn.prt");

    // back to the activities: the same skater
    std::vector<uint8_t> leotard(reinterpret_cast<uint8_t*>(costumegroups[grp_leotard].targets[1].pixels),
                                 reinterpret_cast<uint8_t*>(costumegroups[grp_leotard].targets[1].pixels) +
                                     size_t(costumegroups[grp_leotard].targets[1].width) *
                                         size_t(costumegroups[grp_leotard].targets[1].height) * 2);
    ASSERT_TRUE(clickon("butbka.lwo"));
    waitfor(1);
    EXPECT_EQ(g.file("data/costume/default.cos"), saved);
    tree* skater = findtreebody("skater2.lwo");
    EXPECT_EQ(skater->bodyid, bodyids[1]);
    int w = 0, h = 0;
    const uint16_t* body = matinfo(findmat(skater, "body"), &w, &h, nullptr);
    ASSERT_EQ(size_t(w) * size_t(h) * 2, leotard.size());
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(body),
                                   reinterpret_cast<const uint8_t*>(body) + leotard.size()),
              leotard);
    shot("activities-after.png");
    EXPECT_TRUE(g.boxes.shown.empty());
}

}  // namespace
