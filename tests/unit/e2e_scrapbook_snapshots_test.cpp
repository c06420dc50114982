// Snapshots from the competition's screens on the sample data: the skate's
// snapshot key, the kiss-and-cry's and the awards' Snapshot buttons. Each
// names the next page of its kind in the book at once, and its photo is its
// rectangle of the frame it was taken from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "engine/input.h"
#include "game/book.h"
#include "game/snapshot.h"
#include "game/states.h"
#include "tests/e2e/runner.h"
#include "tests/unit/e2e_scrapbook.h"

namespace {

namespace fs = std::filesystem;

constexpr int skatestate = 9, kissandcry = 10, awardsstate = 11;

struct snapshots : testing::Test {
    e2e::game g;

    void SetUp() override {
        g.copyalldata();
        g.start();
    }
    // Runs frames until the page's photo exists; the frame it was captured
    // from is then the last one presented.
    bool rununtilwritten(const fs::path& p, int limit) {
        g.run(limit, [&](int) { return !fs::exists(p); });
        return fs::exists(p);
    }
};

TEST_F(snapshots, eachscreenssnapshotholdsitsrectangle) {
    ASSERT_TRUE(g.rununtilinteractive(0, 200));
    struct row {
        int state;
        const char* button;  // null: the snapshot key
        const char* page;
        int x0, y0, x1, y1;  // the rectangle in the 640 x 480 frame
    };
    const row rows[] = {
        {skatestate, nullptr, "ska00002.jpg", snapjsx0, snapjsy0, snapjsx1, snapjsy1},
        {kissandcry, "butbook.lwo", "kis00001.jpg", 0, 0, 639, 479},
        {awardsstate, "butbook.lwo", "awa00001.jpg", 140, 48, 555, 453},
    };
    std::string book = "cos00001.jpg\nska00001.jpg\n";
    for (const row& r : rows) {
        SCOPED_TRACE(r.page);
        state = r.state;
        ASSERT_TRUE(g.rununtilinteractive(r.state, 600));
        if (r.button) {
            int x = 0, y = 0;
            ASSERT_TRUE(e2e::screenpos(r.button, &x, &y));
            g.click(g.frame() + 2, x, y);
        } else {
            g.key(g.frame() + 2, key_c);
        }
        fs::path file = g.dir.path / "data" / bookfolder / r.page;
        ASSERT_TRUE(rununtilwritten(file, 60));
        EXPECT_EQ(curstate, r.state);
        book += std::string(r.page) + "\n";
        EXPECT_EQ(g.file("data/scrapbook/book1.scr"), book);
        EXPECT_TRUE(pendingsnaps.empty());

        e2e::photo photo = e2e::readphoto(g.file("data/scrapbook/" + std::string(r.page)));
        ASSERT_FALSE(photo.rgb.empty());
        EXPECT_EQ(photo.w, (r.x1 - r.x0 + 1) / 4 * 4);
        EXPECT_EQ(photo.h, r.y1 - r.y0 + 1);
        const plat::frame& frame = plat::lastframe();
        ASSERT_EQ(frame.width, 640);
        double same = e2e::meandiff(photo, frame, r.x0, r.y0);
        // within JPEG tolerance of busy pictures (crowds, sparkles), and
        // laid one pixel to any side it matches worse
        EXPECT_LT(same, 8.0);
        const int w = photo.w - 2, h = photo.h - 2;
        double inner = e2e::meandiff(photo, 1, 1, frame, r.x0 + 1, r.y0 + 1, w, h);
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
            EXPECT_GT(e2e::meandiff(photo, 1, 1, frame, r.x0 + 1 + dx, r.y0 + 1 + dy, w, h), inner * 1.4)
                << dx << "," << dy;
        g.run(10);
    }
}

}  // namespace
