/*
 * Checks that fopendata looks first in the current folder under the data root and then in the
 * matching folder on the disc named by the registry value CDDATADIR, and that the path helpers
 * split and cut names correctly. The fixture builds a game tree and a disc tree in a temporary
 * folder, maps drive E to the disc and counts the calls of the sound reap hook, so the tests can
 * tell one open attempt from two. The folder stack, drive map and hook are shared by the whole
 * program, so the fixture sets them up and undoes them around its tests.
 */
#include "engine/datafile.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/dirstack.h"
#include "engine/identity.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/support/testsupport.h"

namespace {

std::string readall(FILE* f) {
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF) s += static_cast<char>(c);
    std::fclose(f);
    return s;
}

// Kept outside the fixture because the hook is a plain function with no object to count in; SetUp
// zeroes it for each test.
int reaps = 0;
void countreap() { reaps++; }

const char* key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Dorn\\Skate";

struct fallback : testing::Test {
    testsupport::tempdir dir;
    void SetUp() override {
        // Set before the first registry call, so that the key and values go under the temporary
        // folder.
        setenv("DORN_REGISTRY", (dir.str() + "/registry").c_str(), 1);
        setupcompany = "Halvorn";
        setupproduct = "Dorn";
        setupthird = "Skate";
        dir.write("game/data/sound/here.wav", "local");
        dir.write("disc/Data/Sound/X.WAV", "disc x");
        // The disc path is CDDATADIR, then Data, then the last part of the current folder. At the
        // root that part is data, hence Data/DATA. The case differs from the names asked for on
        // purpose.
        dir.write("disc/Data/DATA/top.txt", "disc top");
        plat::cleardrives();
        plat::setdrive('E', dir.str() + "/disc");
        ASSERT_TRUE(plat::registry::createkey(key));
        ASSERT_TRUE(plat::registry::setstring(key, "CDDATADIR", "E:\\"));
        // The root must be known before dirstack_chdir, whose empty name stands for the root
        // itself.
        setdataroot((dir.str() + "/game").c_str());
        dirstack_chdir("");
        setsoundreaphook(countreap);
        reaps = 0;
    }
    void TearDown() override {
        while (dirstack_depth() > 0) dirstack_pop();
        setsoundreaphook(nullptr);
        plat::cleardrives();
        unsetenv("DORN_REGISTRY");
    }
};

}  // namespace

TEST_F(fallback, amissingfileistriedonthedisc) {
    dirstack_push("sound");
    FILE* f = fopendata("here.wav", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), "local");
    EXPECT_EQ(reaps, 1);
    f = fopendata("x.wav", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), "disc x");
    // A local miss followed by the disc costs two attempts with one hook call for each: 1 + 2 = 3.
    EXPECT_EQ(reaps, 3);
    EXPECT_EQ(fopendata("nothere.wav", "rb"), nullptr);
    // Failing in both places also costs two, so 3 + 2 = 5.
    EXPECT_EQ(reaps, 5);
    dirstack_pop();
    // At the root the last folder part is the root's own "data".
    f = fopendata("top.txt", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), "disc top");
}

TEST_F(fallback, nodiscfoldermeansnoretry) {
    dirstack_push("sound");
    ASSERT_TRUE(plat::registry::setstring(key, "CDDATADIR", ""));
    EXPECT_EQ(fopendata("x.wav", "rb"), nullptr);
    // One call shows that the disc was not tried at all, rather than tried and missed.
    EXPECT_EQ(reaps, 1);
    ASSERT_TRUE(plat::registry::deletevalue(key, "CDDATADIR"));
    EXPECT_EQ(fopendata("x.wav", "rb"), nullptr);
    // A value longer than 255 characters counts as missing.
    ASSERT_TRUE(plat::registry::setstring(key, "CDDATADIR", "E:\\" + std::string(300, 'x')));
    EXPECT_EQ(fopendata("x.wav", "rb"), nullptr);
    EXPECT_EQ(reaps, 3);
    dirstack_pop();
}

TEST(names, helpers) {
    struct {
        const char* path;
        const char* base;
        const char* stem;
        const char* ext;
    } cases[] = {
        {"dir/sub\\name.old.lwo", "name.old.lwo", "name.old", ".lwo"},
        {"pic.TGA", "pic.TGA", "pic", ".TGA"},
        {"c:\\x\\noext", "noext", "noext", ""},
        {"dot.", "dot.", "dot", ""},
        {"dir.d/file", "file", "file", ""},
        {"trailing\\", "", "", ""},
        {"", "", "", ""},
    };
    // Both separators end a folder, the last dot in the base name splits it, and a dot in a folder
    // name does not count. A lone final dot is dropped from the stem and gives no extension.
    for (auto& c : cases) {
        std::string b, s, e;
        basename(b, c.path);
        stemname(s, c.path);
        extname(e, c.path);
        EXPECT_EQ(b, c.base) << c.path;
        EXPECT_EQ(s, c.stem) << c.path;
        EXPECT_EQ(e, c.ext) << c.path;
    }
    // Five bytes hold four characters and the terminator, so longname is cut to long.
    char small[5];
    stemname(small, "folder\\longname.lwo");
    EXPECT_STREQ(small, "long");
    // Only a backslash separates here. Without one the result is null and not the whole name, so a
    // caller has to test for it.
    EXPECT_EQ(lastpathpart("a\\b/c\\d.x"), std::string("d.x"));
    EXPECT_EQ(lastpathpart("a/b"), nullptr);
}

TEST(names, strncpyz) {
    // Filled with z so that a missing terminator would leave extra letters in the result.
    char buf[8] = "zzzzzzz";
    // The size counts the terminator: 4 leaves room for three characters, and 1 for none.
    strncpyz(buf, "abcdef", 4);
    EXPECT_STREQ(buf, "abc");
    strncpyz(buf, "abcdef", 1);
    EXPECT_STREQ(buf, "");
    strncpyz(buf, "ab", 8);
    EXPECT_STREQ(buf, "ab");
}
