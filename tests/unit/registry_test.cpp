/*
 * Exercises the registry store through its public calls, with DORN_REGISTRY pointing each test at
 * a file in its own temporary folder. The fixture only names that file; createkey, or a test
 * writing it by hand, brings it into being. Lookups are checked for case, type and missing
 * entries, and key names for staying out of the file system. Forked children then show that values
 * travel through the file between processes and survive simultaneous writers. The last test feeds
 * in a damaged file and expects the good lines to remain usable.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/testsupport.h"

namespace reg = plat::registry;

namespace {

// Global so that the captureless lambdas run in child processes can use it.
const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Dorn\\Skate";

struct registry : testing::Test {
    testsupport::tempdir dir;
    std::string store;
    void SetUp() override {
        // The folder sub is deliberately not made here, so the first write has to create it.
        store = dir.str() + "/sub/registry";
        setenv("DORN_REGISTRY", store.c_str(), 1);
    }
    void TearDown() override { unsetenv("DORN_REGISTRY"); }
};

// Runs f in a child process and returns its exit status.
template <class F>
int inchild(F f) {
    pid_t pid = fork();
    // _exit skips the exit handlers and stdio flushing inherited from the test runner, which would
    // otherwise run a second time in the child.
    if (pid == 0) _exit(f() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal yields -1, which no caller can mistake for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(registry, storeplacefollowstheenvironment) {
    EXPECT_EQ(reg::storepath(), store);
    // The places are peeled away in order of precedence: DORN_REGISTRY, then XDG_CONFIG_HOME, then
    // .config under HOME.
    unsetenv("DORN_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    EXPECT_EQ(reg::storepath(), "/x/conf/dorn/registry");
    unsetenv("XDG_CONFIG_HOME");
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (!home.empty()) {
        EXPECT_EQ(reg::storepath(), home + "/.config/dorn/registry");
    }
}

TEST_F(registry, keysandvalues) {
    EXPECT_FALSE(reg::openkey(key));
    // Setting a value does not create its key; it fails until createkey has run.
    EXPECT_FALSE(reg::setstring(key, "InstallPath", "C:\\GAMES\\DORN"));
    ASSERT_TRUE(reg::createkey(key));
    // createkey also made the keys on the way down, and they open in any case.
    EXPECT_TRUE(reg::openkey("hkey_local_machine\\software\\halvorn"));
    EXPECT_TRUE(reg::setstring(key, "InstallPath", "C:\\GAMES\\DORN"));
    EXPECT_TRUE(reg::setstring(key, "CDDATADIR", ""));
    // Above 2147483647, so a signed 32-bit conversion anywhere on the way would spoil it.
    EXPECT_TRUE(reg::setdword(key, "Count", 4000000000u));
    // Keys and value names are matched without case; a value keeps one entry.
    std::string other = "HKEY_LOCAL_MACHINE\\Software\\HALVORN\\dorn\\skate";
    EXPECT_EQ(reg::querystring(other, "installpath"), "C:\\GAMES\\DORN");
    // The line feed must not break the line-based file, and the literal %20 must come back as
    // three characters, not decoded to a space.
    EXPECT_TRUE(reg::setstring(other, "INSTALLPATH", "D:\\two words\n%20"));
    EXPECT_EQ(reg::querystring(key, "InstallPath"), "D:\\two words\n%20");
    // An empty string is a stored value, distinct from the nullopt of a missing one.
    EXPECT_EQ(reg::querystring(key, "CDDATADIR"), "");
    EXPECT_EQ(reg::querydword(key, "count"), 4000000000u);
    // Asking for the wrong type gives nullopt instead of a conversion.
    EXPECT_EQ(reg::querystring(key, "Count"), std::nullopt);
    EXPECT_EQ(reg::querydword(key, "InstallPath"), std::nullopt);
    EXPECT_EQ(reg::querystring(key, "nothere"), std::nullopt);
    EXPECT_TRUE(reg::deletevalue(key, "cddatadir"));
    EXPECT_FALSE(reg::deletevalue(key, "cddatadir"));
    EXPECT_EQ(reg::querystring(key, "CDDATADIR"), std::nullopt);
    // Deleting a key takes the keys below it, not its neighbours.
    ASSERT_TRUE(reg::createkey("HKEY_LOCAL_MACHINE\\SOFTWARE\\HalvornX"));
    // HalvornX begins with the deleted name, so comparing bare prefixes without the separator
    // would remove it too.
    EXPECT_TRUE(reg::deletekey("HKEY_LOCAL_MACHINE\\SOFTWARE\\halvorn"));
    EXPECT_FALSE(reg::openkey(key));
    EXPECT_FALSE(reg::openkey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Dorn"));
    EXPECT_TRUE(reg::openkey("HKEY_LOCAL_MACHINE\\SOFTWARE\\HalvornX"));
    EXPECT_TRUE(reg::openkey("HKEY_LOCAL_MACHINE\\SOFTWARE"));
    EXPECT_FALSE(reg::deletekey(key));
}

TEST_F(registry, keypartsarenotfolders) {
    // Only backslashes separate parts here, so "..", "/etc/x" and "." are ordinary key names.
    std::string odd = "HKEY_LOCAL_MACHINE\\SOFTWARE\\..\\..\\/etc/x\\.";
    ASSERT_TRUE(reg::createkey(odd));
    ASSERT_TRUE(reg::setstring(odd, "../v", "w"));
    EXPECT_EQ(reg::querystring(odd, "../v"), "w");
    EXPECT_TRUE(reg::openkey("HKEY_LOCAL_MACHINE\\SOFTWARE\\.."));
    EXPECT_FALSE(reg::openkey("HKEY_LOCAL_MACHINE\\etc"));
    // The store is one file: nothing was made from the key's parts.
    std::vector<std::string> names;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir.path))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"registry", "registry.lock", "sub"}));
}

TEST_F(registry, writtenbyoneprocessreadbyanother) {
    // The child's memory ends with it, so the parent can get these values only from the file.
    ASSERT_EQ(inchild([] {
                  return reg::createkey(key) && reg::setstring(key, "InstallPath", "C:\\DORN") &&
                         reg::setdword(key, "Runs", 7);
              }),
              0);
    EXPECT_EQ(reg::querystring(key, "InstallPath"), "C:\\DORN");
    EXPECT_EQ(reg::querydword(key, "Runs"), 7u);
    EXPECT_TRUE(reg::setstring(key, "CDDATADIR", "E:\\"));
    EXPECT_EQ(inchild([] { return reg::querystring(key, "cddatadir") == "E:\\"; }), 0);
}

TEST_F(registry, concurrentwriterslosenothing) {
    ASSERT_TRUE(reg::createkey(key));
    constexpr int writers = 6, each = 15;
    std::vector<pid_t> pids;
    for (int w = 0; w < writers; w++) {
        pid_t pid = fork();
        if (pid == 0) {
            bool ok = true;
            // Names never collide, as each writer owns a block of 100: writer 2, step 3 writes
            // v203. The call stands before && ok so that a failure does not skip the later writes.
            for (int i = 0; i < each; i++) ok = reg::setdword(key, "v" + std::to_string(w * 100 + i), i) && ok;
            _exit(ok ? 0 : 1);
        }
        pids.push_back(pid);
    }
    // All writers are started before the first wait, so they overlap, and all have ended before
    // the values are read.
    for (pid_t p : pids) {
        int status = 0;
        waitpid(p, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // All 90 values must be there; a writer saving from a stale copy would drop another's.
    for (int w = 0; w < writers; w++)
        for (int i = 0; i < each; i++) EXPECT_EQ(reg::querydword(key, "v" + std::to_string(w * 100 + i)), i);
}

TEST_F(registry, damagedlinesareskipped) {
    std::filesystem::create_directories(dir.path / "sub");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // first query. It holds a value before any key, a cut-off escape, a number above 4294967295
    // and a line of no known kind.
    std::ofstream(store) << "dorn-registry 1\n"
                            "sz :orphan :x\n"
                            "key :HKEY_LOCAL_MACHINE\\A\n"
                            "sz :good :C:\\%20x\n"
                            "sz :bad :%4\n"
                            "dword :big 99999999999\n"
                            "dword :n 12\n"
                            "garbage\n";
    EXPECT_EQ(reg::querystring("HKEY_LOCAL_MACHINE\\A", "good"), "C:\\ x");
    EXPECT_EQ(reg::querystring("HKEY_LOCAL_MACHINE\\A", "bad"), std::nullopt);
    EXPECT_EQ(reg::querydword("HKEY_LOCAL_MACHINE\\A", "big"), std::nullopt);
    EXPECT_EQ(reg::querydword("HKEY_LOCAL_MACHINE\\A", "n"), 12u);
    // A write to the damaged store succeeds and keeps the values that were readable.
    EXPECT_TRUE(reg::setstring("HKEY_LOCAL_MACHINE\\A", "more", "y"));
    EXPECT_EQ(reg::querystring("HKEY_LOCAL_MACHINE\\A", "good"), "C:\\ x");
}
