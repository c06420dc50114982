// Install, play, uninstall: the sample disc installed into a folder on a
// drive of the test's own, the installed game played to its home screen,
// a file of the user's and a link to a folder elsewhere put into the install
// folder; then the menu's "Uninstall Dorn Skating" entry is started as the
// desktop starts it (the real uninstall.exe, which starts the real
// uninstaller copied into the Windows folder) while an autorun window is
// open. Afterwards the drive holds what it held before and the user's two
// things, the key and the menu entries are gone, and the autorun was asked
// to close.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktopentry.h"
#include "platform/progman.h"
#include "platform/registry.h"
#include "platform/spawn.h"
#include "platform/windowname.h"
#include "platform/xdg.h"
#include "tests/e2e/runner.h"
#include "tests/unit/installfolders.h"
#include "tools/installer/toolconfig.h"
#include "tools/xtvun99/xtvun99.h"

namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;
using dm = plat::progman::desktopmenu;

// A value of a desktop entry's line "name=value".
std::string entryvalue(const fs::path& file, const std::string& name) {
    std::ifstream f(file);
    for (std::string l; std::getline(f, l);)
        if (l.rfind(name + "=", 0) == 0) return l.substr(name.size() + 1);
    return {};
}

// Starts a program with its standard error going to a file, as a desktop
// starts a menu entry: the program's id.
int startlogged(const std::vector<std::string>& argv, const std::string& folder, const fs::path& log) {
    int saved = dup(2);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(out, 2);
    int pid = plat::spawnprogram(argv, folder);
    dup2(saved, 2);
    close(saved);
    close(out);
    return pid;
}

intptr_t autorunproc(void*, unsigned, uintptr_t, intptr_t) { return 0; }

TEST(e2euninstall, installplayanduninstallleavethedriveasitwas) {
    testsupport::tempdir user, drive, elsewhere;
    setenv("DORN_REGISTRY", (user.str() + "/registry").c_str(), 1);
    setenv("HOME", user.str().c_str(), 1);
    setenv("XDG_DATA_HOME", (user.str() + "/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (user.str() + "/config").c_str(), 1);
    setenv("DORN_LOCKDIR", user.str().c_str(), 1);
    unsetenv("XDG_DESKTOP_DIR");
    elsewhere.write("keep/photo.txt", "a photo");

    // The game's start folder is made on the test's drive: it is the folder
    // the game is installed into.
    std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", drive.str().c_str(), 1);
    auto g = std::make_unique<e2e::game>();
    if (tmp.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", tmp.c_str(), 1);
    const fs::path folder = g->dir.path;
    ASSERT_EQ(folder.parent_path(), drive.path);
    const strings before = installfolders::listing(drive.path);

    // The install, as the autorun runs it.
    plat::setdrive('C', drive.str());
    plat::transcript_msgbox boxes;
    plat::set_msgbox(&boxes);
    std::string start = plat::currentdir();
    ASSERT_TRUE(plat::changedir(testsupport::sampledisc().c_str()));
    ins = installstate{};
    ASSERT_TRUE(readconfigtxt(ins.company, ins.product, ins.third));
    ASSERT_EQ(InitProgMan(), 1);
    runconfigscr();
    ins.installpath = "C:\\" + folder.filename().string();
    startinstall();
    while (ins.copying && !ins.done) copystep();
    plat::changedir(start.c_str());
    plat::set_msgbox(nullptr);
    plat::cleardrives();
    ASSERT_EQ(ins.done, 1);
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    const std::string key = installkey(ins.company, ins.product, ins.third);
    ASSERT_TRUE(plat::registry::openkey(key));
    ASSERT_TRUE(fs::exists(plat::windowsfolder() + "/xtvun99.exe"));

    // Play: the installed game reaches its home screen.
    g->start();
    ASSERT_TRUE(g->rununtil(0, 200));
    g->run(400, [](int) { return screenphase != phase_interactive; });
    EXPECT_EQ(screenphase, phase_interactive);
    g->stop();

    // The user's own file and a link to a folder elsewhere.
    std::ofstream(folder / "My scores.txt") << "42";
    fs::create_directory_symlink(elsewhere.path / "keep", folder / "photos");

    // The autorun is open.
    ASSERT_TRUE(plat::registerclass(autorunclass, autorunproc));
    plat::windowparams p;
    p.classname = p.title = autorunclass;
    void* autorun = plat::createwindow(p);
    plat::announcewindow({autorunclass});
    plat::message m{};
    while (plat::peekmessage(m)) plat::getmessage(m);

    // The menu entry starts uninstall.exe in the install folder, which starts
    // the uninstaller and ends; the uninstaller is waited for as its last
    // ancestor left.
    const fs::path entry = dm::itemfile("Dorn Skating", "Uninstall Dorn Skating");
    const std::string exec = entryvalue(entry, "Exec"), path = entryvalue(entry, "Path");
    EXPECT_EQ(exec, (folder / "uninstall.exe").string());
    EXPECT_EQ(path, folder.string());
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const fs::path log = user.path / "boxes.log";
    int starter = startlogged({exec}, path, log);
    ASSERT_GT(starter, 0);
    EXPECT_EQ(plat::waitprogram(starter), 0);
    int status = 0;
    pid_t uninstaller = waitpid(-1, &status, 0);
    ASSERT_GT(uninstaller, 0) << "the uninstaller did not start";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(waitpid(-1, &status, 0), -1);
    EXPECT_EQ(errno, ECHILD);
    prctl(PR_SET_CHILD_SUBREAPER, 0);

    // It asked and was answered Yes, and all went.
    const std::string said = testsupport::readfile(log);
    EXPECT_NE(said.find("[box yes/no] Warning: You are about to uninstall Velmiria Dorn Figure Skating"), std::string::npos)
        << said;
    EXPECT_NE(said.find("[box ok] Success: Velmiria Dorn Figure Skating has been successfully removed"), std::string::npos)
        << said;
    strings after = before;
    for (const char* mine : {"My scores.txt", "photos"})
        after.push_back((fs::path(folder.filename()) / mine).string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(installfolders::listing(drive.path), after);
    EXPECT_EQ(testsupport::readfile(folder / "My scores.txt"), "42");
    EXPECT_EQ(installfolders::listing(elsewhere.path), (strings{"keep", "keep/photo.txt"}));
    EXPECT_EQ(testsupport::readfile(elsewhere.path / "keep/photo.txt"), "a photo");
    EXPECT_FALSE(plat::registry::openkey(key));
    for (const std::string& f : {dm::itemfile("Dorn Skating", "Dorn Skating"),
                                 dm::itemfile("Dorn Skating", "Dorn Skating Setup"), entry.string(),
                                 dm::directoryfile("Dorn Skating"), dm::menufile("Dorn Skating"),
                                 plat::shortcutfile(desktoplinkname)})
        EXPECT_FALSE(fs::exists(f)) << f;

    // The autorun was told to close.
    plat::receivewindowmessages(autorun);
    ASSERT_TRUE(plat::peekmessage(m));
    EXPECT_EQ(m.msg, plat::wm_destroy);
    EXPECT_EQ(m.wparam, 1u);
    plat::withdrawwindow();
    plat::destroywindow();
}

}  // namespace
