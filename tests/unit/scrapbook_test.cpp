// The scrapbook's book, snapshots, picture operations, print and export,
// in a data tree of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/dirstack.h"
#include "engine/identity.h"
#include "engine/memory.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "game/book.h"
#include "game/menus.h"
#include "game/scrapbook.h"
#include "game/snapshot.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/registry.h"
#include "scene/jpeg.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

// Boxes, each seen by a callback as it is shown.
struct watchedbox final : plat::msgbox_backend {
    // The box kind is not kept, so a test can tell an error from a notice only by its title and
    // text.
    struct record {
        std::string title, text;
    };
    std::vector<record> shown;
    // Runs inside show, after the record is added, so a callback can look at the disk as it stands
    // at the moment the box comes up.
    std::function<void()> onshow;
    plat::box_answer show(const std::string& title, const std::string& text, plat::box_kind) override {
        shown.push_back({title, text});
        if (onshow) onshow();
        return plat::box_answer::ok;
    }
};

// Makes a one-coloured JPEG by writing it to a temporary folder and reading the bytes back, so the
// caller can place the photo under whatever name it needs.
std::string solidjpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    // The commas join three assignments into one loop body, and i steps by whole pixels, so
    // rgb.size() must be a multiple of 3.
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
    testsupport::tempdir t;
    std::string path = t.str() + "/p.jpg";
    writejpeg(path.c_str(), 90, rgb.data(), w, h, 0, nullptr);
    return testsupport::readfile(path);
}

// The book's state lives in globals (pagelist, pagecount, pendingsnaps, the directory stack), so
// the fixture gives each test its own data tree and clears those globals again afterwards.
struct scrapbook : testing::Test {
    testsupport::tempdir dir;
    watchedbox boxes;

    void SetUp() override {
        // Points the registry into the temporary folder, so keys made by one test neither touch
        // the user's own nor reach the next test.
        setenv("DORN_REGISTRY", (dir.str() + "/registry").c_str(), 1);
        fs::create_directories(dir.path / "data/scrapbook");
        setdataroot(dir.str().c_str());
        // These three strings form the registry key under which the export tests store
        // InstallPath; the tests build the same path from them.
        setupcompany = "Zeb Games", setupproduct = "Dorn Skating", setupthird = "Version1";
        dirstack_chdir("");
        plat::set_msgbox(&boxes);
        // Fatal errors become exceptions, which lets a test read their text and go on.
        setfatalthrows(true);
        pendingsnaps.clear();
    }
    // A failed ASSERT leaves its test at once, skipping that test's own dirstack_pop, so whatever
    // is still on the stack is popped here. The box backend is a member of the fixture and must be
    // unset before it is destroyed.
    void TearDown() override {
        book_free();
        pendingsnaps.clear();
        while (dirstack_depth() > 0) dirstack_pop();
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
        unsetenv("DORN_REGISTRY");
    }
    fs::path page(const std::string& name) const { return dir.path / "data/scrapbook" / name; }
    void writebook(const std::string& text) const { dir.write("data/scrapbook/book1.scr", text); }
    std::string readbook() const { return testsupport::readfile(page("book1.scr")); }
    // Copies the C strings into a vector so that pages compare by text and not by pointer. An
    // empty book, with a null pagelist and a count of 0, gives an empty vector.
    std::vector<std::string> pages() const { return std::vector<std::string>(pagelist, pagelist + pagecount); }
};

// A page name is three letters, exactly five digits and a lower-case ".jpg". The prefix is matched
// without regard to case, so SKA00012.jpg is page 12 of "ska", but the extension is not, so
// ska00001.JPG is no page.
TEST_F(scrapbook, pagenamesofthegamesownform) {
    struct row {
        const char* name;
        const char* prefix;
        int number;  // -1: not a page of that prefix
        bool page;
    };
    const row rows[] = {
        {"ska00001.jpg", "ska", 1, true},   {"cos99999.jpg", "cos", 99999, true}, {"SKA00012.jpg", "ska", 12, true},
        {"ska00001.jpg", "cos", -1, true},  {"ska0001.jpg", "ska", -1, false},    {"ska000001.jpg", "ska", -1, false},
        {"ska00001.JPG", "ska", -1, false}, {"sk100001.jpg", "sk1", -1, false},   {"ska0000a.jpg", "ska", -1, false},
        {"../x.jpg", "../", -1, false},     {"/etc/pass", "/et", -1, false},      {"ska/0001.jpg", "ska", -1, false},
        {"", "ska", -1, false},
    };
    for (const row& r : rows) {
        // The two functions are checked apart because they can differ: ska00001.jpg is a page
        // name, yet under the prefix "cos" it has no number and gives -1.
        EXPECT_EQ(ispagename(r.name), r.page) << r.name;
        EXPECT_EQ(pagenumber(r.name, r.prefix), r.number) << r.name << " " << r.prefix;
    }
}

TEST_F(scrapbook, newpagesarenumberedperprefix) {
    // ska00009x.jpg is not of the page form, so it must not count: the next "ska" page is 4, after
    // ska00003.jpg, and not 10. The odd line still stays in the book.
    writebook("ska00001.jpg\ncos00007.jpg\nska00003.jpg\nska00009x.jpg\n");
    struct row {
        const char* prefix;
        const char* name;
    };
    // The rows depend on their order. Each call adds its name to the book, so the second "ska" row
    // gets 5 only because the first one took 4.
    const row rows[] = {{"ska", "ska00004.jpg"}, {"cos", "cos00008.jpg"}, {"awa", "awa00001.jpg"}, {"ska", "ska00005.jpg"}};
    for (const row& r : rows) EXPECT_EQ(book_newpagename(bookfile, r.prefix), r.name);
    EXPECT_EQ(readbook(), "ska00001.jpg\ncos00007.jpg\nska00003.jpg\nska00009x.jpg\nska00004.jpg\ncos00008.jpg\n"
                          "awa00001.jpg\nska00005.jpg\n");
    EXPECT_EQ(dirstack_depth(), 0);
    // past the last number of the form, the first one free
    writebook("kis99999.jpg\nkis00001.jpg\n");
    // One more than 99999 would need a sixth digit, so the search starts again from the bottom: 1
    // is taken and 2 is the first free number.
    EXPECT_EQ(book_newpagename(bookfile, "kis"), "kis00002.jpg");
}

// A first run has no book file, and that must look the same as an empty one: no pages, no box. The
// file comes into being when the first page is named.
TEST_F(scrapbook, amissingoremptybookisanemptyone) {
    book_load(bookfile);
    EXPECT_EQ(pagecount, 0);
    EXPECT_EQ(pagelist, nullptr);
    writebook("");
    book_load(bookfile);
    EXPECT_EQ(pagecount, 0);
    fs::remove(page("book1.scr"));
    EXPECT_EQ(book_newpagename(bookfile, "cos"), "cos00001.jpg");
    EXPECT_EQ(readbook(), "cos00001.jpg\n");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(scrapbook, deletingapage) {
    writebook("aaa00001.jpg\nbbb00001.jpg\nccc00001.jpg\nddd00001.jpg\n");
    for (const char* p : {"aaa", "bbb", "ccc", "ddd"}) dir.write("data/scrapbook/" + std::string(p) + "00001.jpg", "x");
    book_load(bookfile);
    // Photos are deleted by their bare page names, so the book's folder is made current first.
    dirstack_push(bookfolder);
    // The function returns the list to use from now on and lowers the count through the pointer,
    // so both globals have to be taken over together.
    pagelist = book_deletepage(bookfile, pagelist, "bbb00001.jpg", &pagecount);
    EXPECT_EQ(pages(), (std::vector<std::string>{"aaa00001.jpg", "ccc00001.jpg", "ddd00001.jpg"}));
    EXPECT_EQ(readbook(), "aaa00001.jpg\nccc00001.jpg\nddd00001.jpg\n");
    EXPECT_FALSE(fs::exists(page("bbb00001.jpg")));
    // a page whose photo is gone leaves the book all the same
    fs::remove(page("ddd00001.jpg"));
    pagelist = book_deletepage(bookfile, pagelist, "ddd00001.jpg", &pagecount);
    EXPECT_EQ(readbook(), "aaa00001.jpg\nccc00001.jpg\n");
    // Asking for a page that the book does not hold is a fatal error. fataltext gives it as title
    // and text joined by a bar.
    EXPECT_EQ(testsupport::fataltext([&] { pagelist = book_deletepage(bookfile, pagelist, "zzz00001.jpg", &pagecount); }),
              "err|can't delete scrapbook page 'zzz00001.jpg', not in scrapbook");
    dirstack_pop();
}

// Lines of the book end up as file names, so names with parent folders, absolute paths, drive
// letters, quotes or excessive length must not reach the disk. Even keep.jpg, a real file in the
// right folder, is refused because it lacks the page form.
TEST_F(scrapbook, hostilenamesnevernameafile) {
    dir.write("data/x.jpg", "outside");
    dir.write("data/scrapbook/keep.jpg", "inside");
    std::string longline(700, 'q');
    writebook("../x.jpg\n" + dir.str() + "/data/x.jpg\nC:\\x.jpg\nkeep.jpg\n" + longline + ".jpg\n'..\\ x.jpg'\n");
    book_load(bookfile);
    // Six lines give at least six items. The count is a lower bound because how an odd line splits
    // into items is not what is tested here.
    ASSERT_GE(pagecount, 6);
    for (int i = 0; i < pagecount; i++) EXPECT_FALSE(ispagename(pagelist[i])) << pagelist[i];
    // export and delete go by the name: nothing is copied, nothing removed
    fs::path install = dir.path / "installed";
    // Only data is made, not data/export, so an export folder appearing later would show that a
    // name had been accepted.
    fs::create_directories(install / "data");
    std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\" + setupcompany + "\\" + setupproduct + "\\" + setupthird;
    ASSERT_TRUE(plat::registry::createkey(key));
    ASSERT_TRUE(plat::registry::setstring(key, "InstallPath", install.string()));
    dirstack_push(bookfolder);
    for (int i = 0; i < pagecount; i++) scrapbook_exportpage(pagelist[i], i);
    while (pagecount > 0) pagelist = book_deletepage(bookfile, pagelist, pagelist[0], &pagecount);
    dirstack_pop();
    // Both files survive and no export folder exists, yet the book ends up empty: deleting takes a
    // bad name out of the list while leaving the disk alone.
    EXPECT_FALSE(fs::exists(install / "data/export"));
    EXPECT_EQ(testsupport::readfile(dir.path / "data/x.jpg"), "outside");
    EXPECT_EQ(testsupport::readfile(page("keep.jpg")), "inside");
    EXPECT_EQ(readbook(), "");
    EXPECT_TRUE(boxes.shown.empty());
    // an item that would not read back as itself cannot swallow a new page
    writebook("''x y'\nska00001.jpg\n");
    // The badly quoted line is dropped when the book is written again. Were it kept, its open
    // quote could take in the names after it when the book is next read.
    EXPECT_EQ(book_newpagename(bookfile, "ska"), "ska00002.jpg");
    EXPECT_EQ(readbook(), "ska00001.jpg\nska00002.jpg\n");
}

TEST_F(scrapbook, snapshotrectanglesinaframe) {
    struct row {
        int x0, y0, x1, y1, width, height;
        snaprect want;
    };
    // Corners are given on a 640 x 480 screen and both belong to the rectangle. For the second
    // row, x runs from 148 * 1.25 = 185 to 507 * 1.25 = 633, which is 449 pixels, cut to 448; y
    // runs from 18 to 398, which is 381 rows.
    const row rows[] = {
        {240, 140, 505, 433, 640, 480, {240, 140, 264, 294}},   // width cut to a multiple of 4
        {148, 15, 507, 319, 800, 600, {185, 18, 448, 381}},     // scaled by 800/640 and 600/480
        {0, 0, 639, 479, 1024, 768, {0, 0, 1020, 767}},         // rounded toward zero
        {-50, -10, 9000, 479, 640, 480, {0, 0, 640, 480}},      // clamped to the frame
        {505, 433, 240, 140, 640, 480, {240, 140, 264, 294}},   // corners in either order
        {700, 500, 900, 600, 640, 480, {639, 479, 1, 1}},       // wholly outside: the corner pixel
        {10, 10, 11, 10, 640, 480, {10, 10, 2, 1}},             // too narrow to cut
    };
    for (const row& r : rows) {
        // The last row spans two pixels. Cutting that to a multiple of 4 would leave no width at
        // all, so it stays 2.
        snaprect got = snapshot_framerect({"", r.x0, r.y0, r.x1, r.y1}, r.width, r.height);
        EXPECT_EQ(got.x, r.want.x) << r.x0;
        EXPECT_EQ(got.y, r.want.y) << r.y0;
        EXPECT_EQ(got.w, r.want.w) << r.x1;
        EXPECT_EQ(got.h, r.want.h) << r.y1;
    }
}

// An 800 x 600 frame in 565 whose pixels tell where they are.
std::vector<uint16_t> testframe(int w, int h) {
    // Red steps up every 25 columns and green every 10 rows, which keeps both within their 5 and 6
    // bits at 800 x 600 (at most 31 and 59). Blue stays at 12.
    std::vector<uint16_t> f(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) f[size_t(y) * w + x] = uint16_t(((x / 25) & 31) << 11 | ((y / 10) & 63) << 5 | 12);
    return f;
}

TEST_F(scrapbook, snapshotsarmedtogetherareallcaptured) {
    // Makes the capture read the frame as 565, the layout that testframe writes.
    bitmode = 1;
    writebook("ska00001.jpg\n");
    // Taking a snapshot only enters the page name in the book and queues the rectangle. The photo
    // itself is written when a frame is captured, so two can wait for the same one.
    snapshot_take(bookfile, snapskate);
    snapshot_take(bookfile, snapkissncry);
    ASSERT_EQ(pendingsnaps.size(), 2u);
    EXPECT_EQ(readbook(), "ska00001.jpg\nska00002.jpg\nkis00001.jpg\n");
    EXPECT_EQ(pendingsnaps[0].x0, snapjsx0);
    EXPECT_EQ(pendingsnaps[1].x1, 639);
    // a frame without pixels keeps them waiting
    snapshot_capture(nullptr, 800, 800, 600);
    EXPECT_EQ(pendingsnaps.size(), 2u);
    std::vector<uint16_t> frame = testframe(800, 600);
    snapshot_capture(frame.data(), 800, 800, 600);
    EXPECT_TRUE(pendingsnaps.empty());
    struct row {
        const char* name;
        snaprect r;
    };
    // The second snapshot covers the whole screen: 639 * 1.25 = 798 gives 799 columns, cut to 796,
    // and 479 * 1.25 = 598 gives 599 rows.
    const row rows[] = {{"ska00002.jpg", snapshot_framerect({"", snapjsx0, snapjsy0, snapjsx1, snapjsy1}, 800, 600)},
                        {"kis00001.jpg", {0, 0, 796, 599}}};
    for (const row& r : rows) {
        std::string bytes = testsupport::readfile(page(r.name));
        int w = 0, h = 0;
        uint8_t* px = decodejpegbytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &w, &h);
        ASSERT_NE(px, nullptr) << r.name;
        EXPECT_EQ(w, r.r.w);
        EXPECT_EQ(h, r.r.h);
        double sum = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint16_t p = frame[size_t(r.r.y + y) * 800 + size_t(r.r.x + x)];
                // Shifts the 5 bits of red, and below the 6 bits of green, to the top of a byte,
                // the scale the decoded JPEG uses.
                sum += std::abs(px[(size_t(y) * w + x) * 3] - ((p >> 8) & 0xF8));
                sum += std::abs(px[(size_t(y) * w + x) * 3 + 1] - ((p >> 3) & 0xFC));
            }
        // JPEG loses detail, so the mean error is compared and not each pixel. The divisor counts
        // two channels per pixel, as blue is left out of the sum.
        EXPECT_LT(sum / (2.0 * w * h), 3.0) << r.name;
        std::free(px);
    }
    EXPECT_EQ(dirstack_depth(), 0);
}

TEST_F(scrapbook, asnapshotmakesthebooksfolderorrefuses) {
    // With the folder gone, taking a snapshot has to make it again before the book can be written.
    fs::remove_all(dir.path / "data/scrapbook");
    snapshot_take(bookfile, snapcostume);
    EXPECT_EQ(readbook(), "cos00001.jpg\n");
    ASSERT_EQ(pendingsnaps.size(), 1u);
    pendingsnaps.clear();
    // a file where the folder should be: a box, no page, nothing written
    fs::remove_all(dir.path / "data/scrapbook");
    dir.write("data/scrapbook", "a file");
    snapshot_take(bookfile, snapcostume);
    EXPECT_TRUE(pendingsnaps.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Error");
    // If the book were written in spite of the missing folder, a relative name could land one
    // level up, in data itself.
    EXPECT_FALSE(fs::exists(dir.path / "data" / bookfile));
    EXPECT_EQ(testsupport::readfile(dir.path / "data/scrapbook"), "a file");
}

TEST_F(scrapbook, fillandblitclip) {
    struct row {
        int x, y;
        int inside;  // source pixels that land in the 6 x 4 destination
    };
    // The source is 3 x 2. At x = -2 one column of two rows remains, so 2 pixels land; at (4, 2)
    // two columns and two rows fit, giving 4; at y = -1 one row of 3. The last three rows lie just
    // outside on one side each.
    const row rows[] = {{1, 1, 6}, {-2, 0, 2}, {4, 2, 4}, {0, -1, 3}, {6, 0, 0}, {-3, 0, 0}, {0, 4, 0}};
    for (const row& r : rows) {
        std::vector<uint8_t> dst(6 * 4 * 3), src(3 * 2 * 3);
        rgb24fill(dst.data(), 6, 4, 1, 2, 3);
        rgb24fill(src.data(), 3, 2, 9, 8, 7);
        rgb24blit(r.x, r.y, 3, 2, 6, 4, src.data(), dst.data());
        int copied = 0, filled = 0;
        for (size_t i = 0; i < dst.size(); i += 3) {
            if (dst[i] == 9 && dst[i + 1] == 8 && dst[i + 2] == 7) copied++;
            if (dst[i] == 1 && dst[i + 1] == 2 && dst[i + 2] == 3) filled++;
        }
        EXPECT_EQ(copied, r.inside) << r.x << "," << r.y;
        // Each of the 24 pixels must hold one colour or the other whole, so a blit that is off by
        // a byte shows up even when its count is right.
        EXPECT_EQ(copied + filled, 24) << r.x << "," << r.y;
    }
}

TEST_F(scrapbook, printsthephotoonawhitecanvasbytheprintformat) {
    // the photo: red on its left half, blue on its right; then one wider
    // than the canvas
    std::vector<uint8_t> rgb(200 * 100 * 3);
    // Only the red or the blue byte is set; the others stay 0 from the vector's construction.
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 200; x++) rgb[(size_t(y) * 200 + x) * 3 + (x < 100 ? 0 : 2)] = 255;
    std::string p = page("ska00001.jpg").string();
    writejpeg(p.c_str(), 90, rgb.data(), 200, 100, 0, nullptr);
    dir.write("data/scrapbook/ska00002.jpg", solidjpeg(800, 60, 0, 255, 0));
    writebook("ska00001.jpg\nska00002.jpg\n");
    book_load(bookfile);
    plat::recording_printer printer;
    plat::set_printer(&printer);
    curpage = 0;
    // Format 1 is landscape and 0 portrait, so jobs 0 and 1 are the same photo in both. The format
    // is still 0 for the right-hand page, which becomes job 2.
    for (int format : {1, 0}) {
        printformat = format;
        scrapbook_printleft(3, nullptr);
    }
    scrapbook_printright(3, nullptr);
    // The book has two pages, 0 and 1, so an index of 2 must add no job; the count of three below
    // depends on that.
    curpage = 2;
    scrapbook_printleft(3, nullptr);  // no page there
    plat::set_printer(nullptr);
    ASSERT_EQ(printer.jobs.size(), 3u);
    // Picks a pixel by fractions of the canvas, so the checks hold for whatever size the print
    // canvas has. The job's pixels lie in blue, green, red order and are turned round here.
    auto at = [&](size_t job, double fx, double fy) {
        const auto& j = printer.jobs[job];
        size_t i = (size_t(fy * j.job.height) * size_t(j.job.width) + size_t(fx * j.job.width)) * 3;
        return std::vector<int>{j.pixels[i + 2], j.pixels[i + 1], j.pixels[i]};  // red, green, blue
    };
    // The tolerance of 40 per channel allows for JPEG loss while still telling the pure colours
    // and white apart.
    auto near = [](std::vector<int> got, std::vector<int> want) {
        for (int c = 0; c < 3; c++)
            if (std::abs(got[c] - want[c]) > 40) return false;
        return true;
    };
    const std::vector<int> red{255, 0, 0}, blue{0, 0, 255}, white{255, 255, 255}, green{0, 255, 0};
    // landscape: as it is, in the middle
    EXPECT_TRUE(near(at(0, 0.45, 0.5), red));
    EXPECT_TRUE(near(at(0, 0.55, 0.5), blue));
    EXPECT_TRUE(near(at(0, 0.1, 0.5), white));
    // portrait: a quarter turn clockwise, the left half on top
    EXPECT_TRUE(near(at(1, 0.5, 0.45), red));
    EXPECT_TRUE(near(at(1, 0.5, 0.55), blue));
    EXPECT_TRUE(near(at(1, 0.5, 0.1), white));
    // the wide one is clipped to the canvas from edge to edge
    EXPECT_TRUE(near(at(2, 0.5, 0.02), green));
    EXPECT_TRUE(near(at(2, 0.5, 0.98), green));
    // Turned upright, the 60-pixel side of the photo runs across the page, so the canvas beside it
    // stays white.
    EXPECT_TRUE(near(at(2, 0.2, 0.5), white));
}

TEST_F(scrapbook, exportcopiesneveroverwriteandsaysso) {
    dir.write("data/scrapbook/cos00001.jpg", solidjpeg(16, 16, 250, 100, 40));
    dirstack_push(bookfolder);
    // no install folder: nothing
    scrapbook_exportpage("cos00001.jpg", 3);
    // Without an InstallPath in the registry there is nowhere to copy to, and the export ends
    // without a box.
    EXPECT_TRUE(boxes.shown.empty());
    fs::path install = dir.path / "installed";
    fs::create_directories(install / "data/export");
    std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\" + setupcompany + "\\" + setupproduct + "\\" + setupthird;
    ASSERT_TRUE(plat::registry::createkey(key));
    ASSERT_TRUE(plat::registry::setstring(key, "InstallPath", install.string()));
    // which copies exist as each box is shown
    std::vector<std::vector<bool>> therewhenshown;
    // Looks at the disk while the box is up, which is the only way to prove that the copy is
    // finished before the player is told of it.
    boxes.onshow = [&] {
        therewhenshown.push_back({fs::exists(install / "data/export/export003.jpg"),
                                  fs::exists(install / "data/export/export004.jpg")});
    };
    // Both calls ask for number 3. The first copy takes export003.jpg, so the second moves on to
    // export004.jpg instead of writing over it.
    scrapbook_exportpage("cos00001.jpg", 3);
    scrapbook_exportpage("cos00001.jpg", 3);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].title, "Email Saved");
    EXPECT_EQ(boxes.shown[0].text, "The portrait export003.jpg has been saved to\n " + install.string() +
                                       "/data/export directory.");
    EXPECT_NE(boxes.shown[1].text.find("export004.jpg"), std::string::npos);
    EXPECT_EQ(therewhenshown, (std::vector<std::vector<bool>>{{true, false}, {true, true}}));
    std::string photo = testsupport::readfile(page("cos00001.jpg"));
    EXPECT_EQ(testsupport::readfile(install / "data/export/export003.jpg"), photo);
    EXPECT_EQ(testsupport::readfile(install / "data/export/export004.jpg"), photo);
    // an install folder in Windows form, on a mapped drive
    plat::setdrive('G', dir.str());
    ASSERT_TRUE(plat::registry::setstring(key, "InstallPath", "G:\\INSTALLED"));
    boxes.onshow = nullptr;
    scrapbook_exportpage("cos00001.jpg", 7);
    plat::setdrive('G', "");
    ASSERT_TRUE(plat::registry::setstring(key, "InstallPath", install.string()));
    EXPECT_EQ(testsupport::readfile(install / "data/export/export007.jpg"), photo);
    ASSERT_EQ(boxes.shown.size(), 3u);
    // Drops the box of the drive export, so the two failures below land at indexes 2 and 3.
    boxes.shown.pop_back();
    // a page whose photo is gone, and an install folder without its data
    // folder: a box that says it failed
    scrapbook_exportpage("cos00009.jpg", 0);
    fs::remove_all(install / "data");
    scrapbook_exportpage("cos00001.jpg", 0);
    dirstack_pop();
    ASSERT_EQ(boxes.shown.size(), 4u);
    for (size_t i : {2u, 3u}) {
        EXPECT_EQ(boxes.shown[i].title, "Error");
        EXPECT_NE(boxes.shown[i].text.find("could not be saved"), std::string::npos);
    }
    // A failed export must not build the missing data folder on its way.
    EXPECT_FALSE(fs::exists(install / "data"));
}

}  // namespace
