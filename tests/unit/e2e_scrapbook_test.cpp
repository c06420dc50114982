// A journey through the scrapbook on the sample data, by mouse: costume
// snapshots taken on Create Skater, the book opened from the activities,
// leafed through at two speed classes, a photo magnified, printed and
// exported twice, pages deleted. Pictures go to <build>/e2e-shots/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/book.h"
#include "game/configvars.h"
#include "game/gamemain.h"
#include "game/scrapbook.h"
#include "game/screen.h"
#include "game/snapshot.h"
#include "platform/printer.h"
#include "platform/registry.h"
#include "scene/tree.h"
#include "tests/e2e/runner.h"
#include "tests/unit/e2e_scrapbook.h"

namespace {

namespace fs = std::filesystem;

struct journey : testing::Test {
    e2e::game g;
    plat::recording_printer printer;

    void SetUp() override {
        setenv("DORN_REGISTRY", (g.dir.str() + "/registry").c_str(), 1);
        g.copyalldata();
        plat::set_printer(&printer);
        g.start();
    }
    void TearDown() override {
        plat::set_printer(nullptr);
        unsetenv("DORN_REGISTRY");
    }

    void waitfor(int s, int limit = 500) {
        ASSERT_TRUE(g.rununtilinteractive(s, limit)) << "state " << s;
    }
    // Presses the object and runs until its handler has been called (the
    // row's press time) and a few frames more.
    bool clickon(const char* object, int frames = 30) {
        int x = 0, y = 0;
        if (!e2e::screenpos(object, &x, &y)) return false;
        g.click(g.frame() + 2, x, y);
        g.run(frames);
        return true;
    }
    void shot(const char* name) { EXPECT_TRUE(g.savepng((e2e::shotsfolder() / name).string())) << name; }
    fs::path data(const std::string& rel) const { return g.dir.path / "data" / rel; }
    std::string book() const { return g.file("data/scrapbook/book1.scr"); }

    // Runs frames until the file exists; the frame it was captured from is
    // then the last one presented.
    bool rununtilwritten(const fs::path& p, int limit) {
        g.run(limit, [&](int) { return !fs::exists(p); });
        return fs::exists(p);
    }
    // One page turn started by a press on the object, at a speed class:
    // the leaf's angle offset in each frame until the turn ends.
    std::vector<float> turn(const char* object, int speed, const char* midway = nullptr) {
        std::vector<float> angles;
        autospeed = 0;
        compspeed = speed;
        int x = 0, y = 0;
        if (!e2e::screenpos(object, &x, &y)) return angles;
        g.click(g.frame() + 2, x, y);
        g.run(60, [](int) { return turncounter == 0; });
        tree* leaf = findtree(leafobject);
        while (turncounter > 0 && angles.size() < 100) {
            angles.push_back(leaf->spin.z);
            if (midway && turncounter == leafturnframes[speed] / 2) shot(midway);
            g.run(1);
        }
        angles.push_back(leaf->spin.z);
        g.run(3);
        return angles;
    }
};

TEST_F(journey, snapshotsleafprintexportanddelete) {
    ASSERT_EQ(book(), "cos00001.jpg\nska00001.jpg\n");
    waitfor(0);
    ASSERT_TRUE(clickon("butactvy.lwo"));
    waitfor(1);
    ASSERT_TRUE(clickon("butcsktr.lwo"));
    waitfor(2);

    // a costume snapshot: a new page in the book at once, its photo the
    // costume rectangle of the frame it was taken from
    int x = 0, y = 0;
    ASSERT_TRUE(e2e::screenpos("butbook.lwo", &x, &y));
    g.click(g.frame() + 2, x, y);
    ASSERT_TRUE(rununtilwritten(data("scrapbook/cos00002.jpg"), 60));
    EXPECT_EQ(book(), "cos00001.jpg\nska00001.jpg\ncos00002.jpg\n");
    EXPECT_TRUE(pendingsnaps.empty());
    e2e::photo photo = e2e::readphoto(g.file("data/scrapbook/cos00002.jpg"));
    ASSERT_FALSE(photo.rgb.empty());
    EXPECT_EQ(photo.w, (snapcosx1 - snapcosx0 + 1) / 4 * 4);
    EXPECT_EQ(photo.h, snapcosy1 - snapcosy0 + 1);
    const plat::frame& frame = plat::lastframe();
    double same = e2e::meandiff(photo, frame, snapcosx0, snapcosy0);
    EXPECT_LT(same, 3.0);
    EXPECT_GT(e2e::meandiff(photo, frame, snapcosx0 - 40, snapcosy0 + 6), same * 3);
    g.run(20);
    ASSERT_TRUE(clickon("butbook.lwo"));
    EXPECT_EQ(book(), "cos00001.jpg\nska00001.jpg\ncos00002.jpg\ncos00003.jpg\n");
    EXPECT_TRUE(fs::exists(data("scrapbook/cos00003.jpg")));

    // the scrapbook from the activities: the first spread
    ASSERT_TRUE(clickon("butbka.lwo"));
    waitfor(1);
    ASSERT_TRUE(clickon("butscpbk.lwo"));
    waitfor(4);
    EXPECT_EQ(pagecount, 4);
    EXPECT_EQ(curpage, 0);
    shot("scrapbook.png");

    // forward at speed class 3 (15 frames), the leaf swinging over smoothly
    std::vector<float> a = turn(leafobject, 3, "scrapbook-turn.png");
    EXPECT_EQ(curpage, 2);
    ASSERT_EQ(a.size(), size_t(leafturnframes[3]) + 1);
    for (size_t i = 1; i + 1 < a.size(); i++) EXPECT_GT(a[i], a[i - 1]) << i;
    EXPECT_NEAR(a[a.size() - 2], 177.0f, 4.0f);
    EXPECT_EQ(a.back(), 0.0f);
    EXPECT_EQ(findtree(leafobject)->visible, 1);
    EXPECT_EQ(findtree(underobject)->visible, 0);
    shot("scrapbook-spread2.png");
    // no spread after the last one
    EXPECT_TRUE(turn(leafobject, 3).size() <= 1);
    EXPECT_EQ(curpage, 2);

    // back at speed class 1 (7 frames)
    a = turn(leftobject, 1, "scrapbook-turnback.png");
    EXPECT_EQ(curpage, 0);
    ASSERT_EQ(a.size(), size_t(leafturnframes[1]) + 1);
    for (size_t i = 1; i + 1 < a.size(); i++) EXPECT_LT(a[i], a[i - 1]) << i;
    EXPECT_NEAR(a[0], 175.0f, 30.0f);
    EXPECT_EQ(a.back(), 0.0f);
    // no spread before the first
    EXPECT_TRUE(turn(leftobject, 1).size() <= 1);
    autospeed = 1;

    // magnified until the next click
    ASSERT_TRUE(clickon("butzoomr.lwo"));
    EXPECT_EQ(findtree(viewercamera)->spin.y, magnifyheading);
    shot("scrapbook-magnify.png");
    {
        // the right page's photo in the middle of the frame, on black
        e2e::photo big = e2e::readphoto(g.file("data/scrapbook/" + std::string(pagelist[curpage + 1])));
        ASSERT_FALSE(big.rgb.empty());
        ASSERT_LE(big.w, 640);
        ASSERT_LE(big.h, 480);
        const plat::frame& f = plat::lastframe();
        EXPECT_LT(e2e::meandiff(big, f, 320 - big.w / 2, 240 - big.h / 2), 5.0);
        for (int y = 0; y < 480; y += 40) EXPECT_EQ(f.pixels[size_t(y) * size_t(f.width)], 0) << y;
    }
    g.click(g.frame() + 2, 320, 240);
    g.run(5);
    EXPECT_EQ(findtree(viewercamera)->spin.y, 0.0f);
    EXPECT_NE(plat::lastframe().pixels[0], 0);  // the backdrop again

    // printed: one job
    ASSERT_TRUE(clickon("butprnt.lwo"));
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].job.name, "dorn.prt");

    // exported twice: two files, each announced after it was written
    fs::path install = g.dir.path / "installed";
    fs::create_directories(install / "data");
    std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Zeb Games\\Dorn Skating\\Version1";
    ASSERT_TRUE(plat::registry::createkey(key));
    ASSERT_TRUE(plat::registry::setstring(key, "InstallPath", install.string()));
    size_t boxes = g.boxes.shown.size();
    ASSERT_TRUE(clickon("butemail.lwo"));
    ASSERT_TRUE(clickon("butemail.lwo"));
    ASSERT_EQ(g.boxes.shown.size(), boxes + 2);
    EXPECT_EQ(g.boxes.shown[boxes].title, "Email Saved");
    EXPECT_NE(g.boxes.shown[boxes].text.find("export000.jpg"), std::string::npos);
    EXPECT_NE(g.boxes.shown[boxes + 1].text.find("export001.jpg"), std::string::npos);
    EXPECT_EQ(g.file("installed/data/export/export000.jpg"), g.file("data/scrapbook/cos00001.jpg"));
    EXPECT_EQ(g.file("installed/data/export/export001.jpg"), g.file("data/scrapbook/cos00001.jpg"));

    // deleted: the first spread stays; on the second the right page, then
    // the left, which steps back a spread
    ASSERT_TRUE(clickon("butcut.lwo"));
    EXPECT_EQ(pagecount, 4);
    turn(leafobject, 3);
    ASSERT_EQ(curpage, 2);
    ASSERT_TRUE(clickon("butcutr.lwo"));
    EXPECT_EQ(book(), "cos00001.jpg\nska00001.jpg\ncos00002.jpg\n");
    EXPECT_FALSE(fs::exists(data("scrapbook/cos00003.jpg")));
    EXPECT_EQ(curpage, 2);
    EXPECT_EQ(findtree(leafobject)->visible, 0);
    ASSERT_TRUE(clickon("butcut.lwo"));
    EXPECT_EQ(book(), "cos00001.jpg\nska00001.jpg\n");
    EXPECT_FALSE(fs::exists(data("scrapbook/cos00002.jpg")));
    EXPECT_EQ(curpage, 0);
    EXPECT_EQ(findtree(leafobject)->visible, 1);

    ASSERT_TRUE(clickon("butbka.lwo"));
    waitfor(1);

    // a book of hostile names and a page whose photo is gone: empty pages
    // that no operation turns into a file
    g.write("data/x.jpg", "outside");
    g.write("outside.jpg", "outside");
    g.write("data/scrapbook/book1.scr", "../x.jpg\n" + (g.dir.path / "outside.jpg").string() + "\n" +
                                            std::string(400, 'z') + ".jpg\ncos00042.jpg\nska00001.jpg\n..\\..\\x.jpg\n");
    boxes = g.boxes.shown.size();
    size_t jobs = printer.jobs.size();
    ASSERT_TRUE(clickon("butscpbk.lwo"));
    waitfor(4);
    EXPECT_EQ(pagecount, 7);
    for (const char* op : {"butzoom.lwo", "butprnt.lwo", "butemail.lwo", "butzoomr.lwo", "butprntr.lwo",
                           "butemailr.lwo"})
        ASSERT_TRUE(clickon(op)) << op;
    EXPECT_EQ(findtree(viewercamera)->spin.y, 0.0f);
    turn(leafobject, 3);
    ASSERT_EQ(curpage, 2);
    shot("scrapbook-emptypages.png");
    for (const char* op : {"butzoom.lwo", "butprnt.lwo", "butemail.lwo", "butcut.lwo", "butcutr.lwo"})
        ASSERT_TRUE(clickon(op)) << op;
    EXPECT_EQ(g.boxes.shown.size(), boxes);
    EXPECT_EQ(printer.jobs.size(), jobs);
    EXPECT_EQ(book(), "../x.jpg\n" + (g.dir.path / "outside.jpg").string() + "\n" + std::string(101, 'z') +
                          ".jpg\nska00001.jpg\n..\\..\\x.jpg\n");
    EXPECT_EQ(g.file("data/x.jpg"), "outside");
    EXPECT_EQ(g.file("outside.jpg"), "outside");
    EXPECT_EQ(std::distance(fs::directory_iterator(install / "data/export"), fs::directory_iterator()), 2);
    ASSERT_TRUE(clickon("butbka.lwo"));
    waitfor(1);
}

}  // namespace
