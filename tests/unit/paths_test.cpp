/*
 * Checks how drive-letter and backslash paths turn into host paths and back, on real files in a
 * temporary folder. Opening, mapping and changing folder share one rule: parts are matched without
 * regard to case, an exact name first. Text reading and safe replacing of files are tested on top
 * of that. Drives live in a global table, which the fixture empties before and after each test.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/testsupport.h"

namespace {

// Reads to the end and closes the file, so callers must not use f afterwards.
std::string readall(FILE* f) {
    std::string s;
    // An int, because a char could not tell a 0xFF byte from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) s += static_cast<char>(c);
    std::fclose(f);
    return s;
}

struct paths : testing::Test {
    testsupport::tempdir dir;
    void SetUp() override { plat::cleardrives(); }
    void TearDown() override { plat::cleardrives(); }
};

}  // namespace

TEST_F(paths, componentsarematchedwithoutcase) {
    dir.write("Sound/SOUND.TAG", "tag");
    // Two names that differ only in case, so this test needs a file system that keeps them apart.
    dir.write("Sound/exact.wav", "lower");
    dir.write("Sound/EXACT.wav", "upper");
    std::string base = dir.str() + "\\";
    FILE* f = plat::openfile((base + "sound\\sound.tag").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), "tag");
    // An exact name wins over a case-blind one.
    f = plat::openfile((base + "Sound/EXACT.wav").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), "upper");
    // Parts that exist take their spelling on disk, so SOUND becomes Sound. From the first missing
    // part on, the caller's spelling stays.
    EXPECT_EQ(plat::mappath(base + "SOUND\\missing\\x.wav"), dir.str() + "/Sound/missing/x.wav");
    EXPECT_EQ(plat::openfile((base + "sound\\nothere.tag").c_str(), "rb"), nullptr);
}

TEST_F(paths, drivelettersmaptoconfiguredfolders) {
    dir.write("disc/DATA/Sound/x.wav", "wave");
    // Set with a small letter and used with a capital: drive letters ignore case as well.
    plat::setdrive('e', dir.str() + "/disc");
    FILE* f = plat::openfile("E:\\data\\sound\\x.wav", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), "wave");
    EXPECT_EQ(plat::mappath("e:\\"), dir.str() + "/disc/");
    // A drive nobody configured opens nothing.
    EXPECT_EQ(plat::mappath("Q:\\data\\x.wav"), "");
    EXPECT_EQ(plat::openfile("Q:\\data\\x.wav", "rb"), nullptr);
    // An empty folder takes the drive away again.
    plat::setdrive('E', "");
    EXPECT_EQ(plat::openfile("E:\\data\\sound\\x.wav", "rb"), nullptr);
}

TEST_F(paths, textreadsdropthecrbeforelf) {
    // Holds two CR LF pairs and two lone CRs, one before a letter and one at the very end. Only a
    // CR directly before LF may go.
    auto p = dir.write("t.txt", "one\r\ntwo\r\n\rthree\r").string();
    struct {
        const char* mode;
        const char* want;
    } cases[] = {
        {"rt", "one\ntwo\n\rthree\r"},
        {"r", "one\ntwo\n\rthree\r"},
        {"rb", "one\r\ntwo\r\n\rthree\r"},
    };
    for (auto& c : cases) {
        FILE* f = plat::openfile(p.c_str(), c.mode);
        ASSERT_NE(f, nullptr) << c.mode;
        EXPECT_EQ(readall(f), c.want) << c.mode;
    }
    FILE* f = plat::openfile(p.c_str(), "rt");
    ASSERT_NE(f, nullptr);
    // The offset counts characters of the converted text: "one" and LF make 4, so reading goes on
    // at "two". In the raw file, offset 4 is the LF itself.
    ASSERT_EQ(std::fseek(f, 4, SEEK_SET), 0);
    EXPECT_EQ(readall(f), "two\n\rthree\r");
}

TEST_F(paths, changedirandcurrentdir) {
    dir.write("Data/Config/x", "");
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end.
    std::string was = plat::currentdir();
    ASSERT_TRUE(plat::changedir((dir.str() + "\\data\\config").c_str()));
    EXPECT_EQ(plat::currentdir(), std::filesystem::canonical(dir.path / "Data/Config").string());
    EXPECT_FALSE(plat::changedir((dir.str() + "\\nothere").c_str()));
    ASSERT_TRUE(plat::changedir(was.c_str()));
}

TEST_F(paths, replacefilekeepsthetargetuntilcommit) {
    auto target = dir.write("Book1.scr", "old\n");
    {
        // Opened under another spelling than the file on disk, which must still be the one
        // replaced.
        plat::replacefile out((dir.str() + "\\book1.scr").c_str());
        ASSERT_TRUE(out);
        std::fputs("new\n", out.get());
        EXPECT_EQ(testsupport::readfile(target), "old\n");
    }
    // Leaving the scope without commit() throws the new text away.
    EXPECT_EQ(testsupport::readfile(target), "old\n");
    {
        plat::replacefile out((dir.str() + "\\book1.scr").c_str());
        std::fputs("new\n", out.get());
        EXPECT_TRUE(out.commit());
    }
    EXPECT_EQ(testsupport::readfile(target), "new\n");
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
    // Neither a temporary file nor a second file spelled book1.scr may remain.
    EXPECT_EQ(files, 1);
}

TEST_F(paths, hostpathsturnbackintodrivepaths) {
    plat::setdrive('C', dir.str() + "/c");
    // This drive lies inside the other one's folder and is given with a closing slash; neither may
    // confuse the mapping.
    plat::setdrive('D', dir.str() + "/c/deep/");
    struct {
        std::string host, windows;
    } cases[] = {
        {dir.str() + "/c", "C:\\"},
        {dir.str() + "/c/games/dorn", "C:\\games\\dorn"},
        {dir.str() + "/c/games/dorn/", "C:\\games\\dorn"},
        {dir.str() + "/c/deep/x", "D:\\x"},  // the drive of the longest folder
        {dir.str() + "/cx/y", ""},           // a name that merely begins alike
        {"/usr/share", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::windowspath(c.host), c.windows) << c.host;
    // The root folder as a drive covers host paths that no other drive holds.
    plat::setdrive('R', "/");
    EXPECT_EQ(plat::windowspath("/usr/share"), "R:\\usr\\share");
}
