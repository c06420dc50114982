// Writing below a folder without leaving it.
#include "platform/confined.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;
using made = plat::confinedfolder::made;
using path = std::vector<std::string>;

// Lays out a base folder and, beside it, an outside folder that stays empty unless something
// escapes through the link between them.
struct confined : testing::Test {
    testsupport::tempdir dir;
    fs::path base() const { return dir.path / "base"; }
    fs::path outside() const { return dir.path / "outside"; }
    void SetUp() override {
        // The capital S lets the cases show that names are matched whatever their case.
        fs::create_directories(base() / "Sub");
        fs::create_directories(outside());
        dir.write("src.txt", "source");
        dir.write("base/file", "f");
        // The link leads to a real folder, so an ordinary path lookup would pass straight through
        // it; a refusal must come from the class.
        fs::create_directory_symlink(outside(), base() / "link");
    }
};

TEST_F(confined, foldersaremadeonlybelowthebase) {
    plat::confinedfolder f(base().string());
    ASSERT_TRUE(f);
    struct makecase {
        // One element per folder level; an empty vector names the base itself.
        path p;
        made result;
    };
    // The order matters. "new" is made by the first case, so the later path through it and ".."
    // fails because of the "..", not for want of a parent. Missing parents are not created, and a
    // slash inside one element is refused.
    const makecase cases[] = {
        {{"new"}, made::created},
        {{"sub", "deeper"}, made::created},  // "sub" is found as "Sub"
        {{"SUB"}, made::existed},
        {{"file"}, made::failed},
        {{"link"}, made::failed},
        {{"link", "x"}, made::failed},
        {{"missing", "x"}, made::failed},
        {{".."}, made::failed},
        {{"new", "..", "x"}, made::failed},
        {{"a/b"}, made::failed},
        {{}, made::failed},
    };
    for (const makecase& c : cases) EXPECT_EQ(f.makedir(c.p), c.result) << (c.p.empty() ? "" : c.p[0]);
    // The new folder landed in the existing "Sub", though the path was spelled in lower case.
    EXPECT_TRUE(fs::is_directory(base() / "Sub/deeper"));
    EXPECT_TRUE(fs::is_empty(outside()));
}

TEST_F(confined, filesarriveintheirplace) {
    plat::confinedfolder f(base().string());
    // The link's target does not exist yet. A copy that opened the name for writing would follow
    // the link and create the victim outside.
    fs::create_symlink(outside() / "victim", base() / "Sub/planted");
    ASSERT_TRUE(f.copyin((dir.path / "src.txt").string(), {"sub", "planted"}));
    // symlink_status examines the entry itself, so a regular file here means the link was
    // replaced, not written through.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(base() / "Sub/planted")));
    EXPECT_FALSE(fs::exists(outside() / "victim"));
    EXPECT_EQ(testsupport::readfile(base() / "Sub/planted"), "source");
    ASSERT_TRUE(f.writefile({"FILE"}, "replaced"));
    EXPECT_EQ(testsupport::readfile(base() / "file"), "replaced");
    // Through a linked folder, from a folder or a missing file, onto a folder: no.
    EXPECT_FALSE(f.copyin((dir.path / "src.txt").string(), {"link", "x"}));
    // The source must be a regular file too: a folder or a missing source is refused.
    EXPECT_FALSE(f.copyin(dir.str(), {"copy"}));
    EXPECT_FALSE(f.copyin((dir.path / "nothing").string(), {"copy"}));
    EXPECT_FALSE(f.copyin((dir.path / "src.txt").string(), {"sub"}));
    EXPECT_TRUE(fs::is_empty(outside()));
    // No temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(base() / "Sub")) names.push_back(e.path().filename());
    // The whole listing is compared, so any stray name in Sub fails the check, including one from
    // the refused copies.
    EXPECT_EQ(names, (std::vector<std::string>{"planted"}));
}

TEST_F(confined, amissingbasewritesnothing) {
    // A missing base is not created. The object tests false, and calls on it report failure.
    plat::confinedfolder f((dir.path / "none").string());
    EXPECT_FALSE(f);
    EXPECT_EQ(f.makedir({"x"}), made::failed);
    EXPECT_FALSE(f.writefile({"x"}, "x"));
    EXPECT_FALSE(plat::confinedfolder(""));
}

TEST_F(confined, readingandremovingneverfollowalink) {
    dir.write("outside/victim", "v");
    dir.write("base/Sub/inner.txt", "inner");
    fs::create_directories(base() / "Sub/empty");
    fs::create_symlink(outside() / "victim", base() / "Sub/planted");
    plat::confinedfolder f(base().string());
    using kind = plat::confinedfolder::kind;
    struct whatcase {
        path p;
        kind k;
    };
    // A link at the end of a path is reported as a link, but one on the way there hides everything
    // behind it and gives none.
    const whatcase cases[] = {
        {{"FILE"}, kind::file},
        {{"sub"}, kind::folder},
        {{"link"}, kind::link},
        {{"sub", "planted"}, kind::link},
        {{"link", "victim"}, kind::none},
        {{"missing"}, kind::none},
        {{".."}, kind::none},
        {{}, kind::none},
    };
    // back() must not be called on an empty vector, hence the test for the empty path.
    for (const whatcase& c : cases) EXPECT_EQ(f.what(c.p), c.k) << (c.p.empty() ? "" : c.p.back());
    EXPECT_EQ(f.readfile({"sub", "INNER.TXT"}), "inner");
    // The second argument caps the bytes read: 3 of the 5 in "inner".
    EXPECT_EQ(f.readfile({"sub", "inner.txt"}, 3), "inn");
    // A refusal is nullopt, which keeps it distinct from a file that is empty.
    EXPECT_EQ(f.readfile({"sub", "planted"}), std::nullopt);
    EXPECT_EQ(f.readfile({"link", "victim"}), std::nullopt);
    EXPECT_EQ(f.readfile({"sub"}), std::nullopt);

    // Links and folders are not files, a link is not a folder, and a folder
    // goes only when empty.
    EXPECT_FALSE(f.removefile({"sub", "planted"}));
    EXPECT_FALSE(f.removefile({"link", "victim"}));
    EXPECT_FALSE(f.removefile({"sub"}));
    EXPECT_FALSE(f.removedir({"link"}));
    // Sub still holds the inner file, the empty folder and the planted link at this point.
    EXPECT_FALSE(f.removedir({"sub"}));
    EXPECT_TRUE(f.removedir({"sub", "empty"}));
    EXPECT_TRUE(f.removefile({"sub", "inner.txt"}));
    // The file went one line above, so a second removal reports false.
    EXPECT_FALSE(f.removefile({"sub", "inner.txt"}));
    EXPECT_EQ(testsupport::readfile(outside() / "victim"), "v");
    EXPECT_TRUE(fs::is_symlink(base() / "link"));
    EXPECT_TRUE(fs::is_symlink(base() / "Sub/planted"));
    EXPECT_FALSE(fs::exists(base() / "Sub/inner.txt"));
    EXPECT_FALSE(fs::exists(base() / "Sub/empty"));

    // The base itself can be refused when it is a link.
    EXPECT_TRUE(plat::confinedfolder((base() / "link").string()));
    EXPECT_FALSE(plat::confinedfolder((base() / "link").string(), false));
}

}  // namespace
