// The sample disc installed into a folder on a drive of the test's own, as
// the autorun installs it: the tree, the registry values, the manifest and
// the menu entries; then the installed game starts from there and reaches
// its home screen, reading the texture movies that stayed on the disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/screen.h"
#include "game/states.h"
#include "platform/desktopentry.h"
#include "platform/progman.h"
#include "platform/registry.h"
#include "platform/xdg.h"
#include "tests/e2e/runner.h"
#include "tests/unit/installfolders.h"
#include "tools/installer/toolconfig.h"

namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

// Matches on the end of the path, case and all. The strict size test wants something before the
// extension: "home/glam.565" matches, a bare ".565" does not.
bool disconly(const std::string& rel) {
    for (const char* ext : {".555", ".565", ".1ba", ".4ba", ".mpg", ".kbt"})
        if (rel.size() > std::string(ext).size() && rel.compare(rel.size() - std::string(ext).size(), std::string::npos, ext) == 0)
            return true;
    return false;
}

// Blank lines are dropped, and a file that can't be opened gives an empty list, so callers check
// for emptiness themselves.
strings lines(const fs::path& p) {
    std::ifstream f(p);
    strings out;
    for (std::string l; std::getline(f, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

// Works on its own copy, so the caller's path keeps its slashes: "data/home" comes back as
// "data\home".
std::string windows(std::string s) {
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

TEST(e2einstall, thesamplediscinstallsagamethatstarts) {
    e2e::game g;
    testsupport::tempdir user;
    // Registry, home and XDG folders all point into the temporary folder before any installer step
    // runs, so the entries written below stay out of the real user's.
    setenv("DORN_REGISTRY", (user.str() + "/registry").c_str(), 1);
    setenv("HOME", user.str().c_str(), 1);
    setenv("XDG_DATA_HOME", (user.str() + "/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (user.str() + "/config").c_str(), 1);
    unsetenv("XDG_DESKTOP_DIR");
    const fs::path disc = testsupport::sampledisc(), folder = g.dir.path;
    // C: stands for the parent of the game's folder, so "C:\" plus the folder's name is the very
    // folder the game later starts from.
    plat::setdrive('C', folder.parent_path().string());
    plat::transcript_msgbox boxes;
    plat::set_msgbox(&boxes);
    settoolfatalthrows(true);

    // The autorun's steps: identity, config.scr, the install path, the copy.
    std::string start = plat::currentdir();
    ASSERT_TRUE(plat::changedir(disc.c_str()));
    ins = installstate{};
    ASSERT_TRUE(readconfigtxt(ins.company, ins.product, ins.third));
    EXPECT_EQ(ins.product, "Dorn Skating");
    ASSERT_EQ(InitProgMan(), 1);
    // Emptied after the start-up call, so that the exact comparison with pm_log() below sees only
    // what the install sends.
    pm_clearlog();
    runconfigscr();
    EXPECT_EQ(ins.installpath, "C:\\GAMES\\DORN");
    // Replaced only after config.scr has run, since the script sets its own default path.
    ins.installpath = "C:\\" + folder.filename().string();
    startinstall();
    while (ins.copying && !ins.done) copystep();
    plat::changedir(start.c_str());
    settoolfatalthrows(false);
    // The loop also ends when copying stops without finishing; only done tells the two apart.
    ASSERT_EQ(ins.done, 1);
    EXPECT_TRUE(boxes.shown.empty());

    // Every file the generator wrote is installed except those that stay on
    // the disc, with the programs, the identity, the readme and the scripts.
    std::set<std::string> expected = {"dorn.exe",   "config.exe", "uninstall.exe", "config.txt",
                                      "readme.txt", "setup.scr",  "finish.scr",    "manifest.txt"};
    std::set<std::string> datafolders;
    int ondisc = 0;
    for (const std::string& rel : lines(testsupport::sampledata() / ".manifest")) {
        // Recorded before the disc-only test, so a folder is expected even when files in it stay
        // on the disc.
        datafolders.insert("data/" + fs::path(rel).parent_path().string());
        if (disconly(rel))
            ondisc++;
        else
            expected.insert("data/" + rel);
    }
    // Without a disc-only file in the sample, the check that such files are left out would prove
    // nothing.
    EXPECT_GT(ondisc, 0);
    std::set<std::string> installed;
    for (const std::string& rel : installfolders::listing(folder)) {
        if (fs::is_regular_file(folder / rel))
            installed.insert(rel);
        else {
            EXPECT_TRUE(rel == "data" || datafolders.count(rel)) << rel;
        }
    }
    EXPECT_EQ(installed, expected);
    for (const std::string& rel : installed) {
        // The manifest has its own checks below.
        if (rel == "manifest.txt") continue;
        EXPECT_EQ(testsupport::readfile(folder / rel), testsupport::readfile(disc / rel)) << rel;
    }
    EXPECT_TRUE(fs::is_directory(folder / "data/home"));
    EXPECT_FALSE(fs::exists(folder / "data/home/glam.565"));
    EXPECT_EQ(fs::status(folder / "dorn.exe").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

    // The manifest: the folders, then the files, as the scripts made them.
    strings manifest = lines(folder / "manifest.txt");
    ASSERT_FALSE(manifest.empty());
    // The first line is neither a file nor a folder record, so it goes before the comparison.
    manifest.erase(manifest.begin());
    std::set<std::string> recorded;
    // The size serves as "none found yet", which lets only the first file record set the index.
    size_t firstfile = manifest.size();
    for (size_t i = 0; i < manifest.size(); i++) {
        if (manifest[i].rfind("file ", 0) == 0 && firstfile == manifest.size()) firstfile = i;
        recorded.insert(manifest[i]);
    }
    std::set<std::string> wanted;
    // The manifest lists everything installed but itself.
    for (const std::string& rel : installed)
        if (rel != "manifest.txt") wanted.insert("file " + windows(rel));
    wanted.insert("folder data");
    for (const std::string& f : datafolders) wanted.insert("folder " + windows(f));
    EXPECT_EQ(recorded, wanted);
    // The sets above hide order and repeats; this index does not. With two data folders, "folder
    // data" makes three records, so the first file must be at index 3.
    EXPECT_EQ(firstfile, datafolders.size() + 1);
    EXPECT_EQ(manifest[firstfile], "file dorn.exe");

    // The registry values the game reads, and the menu entries.
    std::string key = installkey("Zeb Games", "Dorn Skating", "Version1");
    EXPECT_EQ(plat::registry::querystring(key, "InstallPath"), folder.string());
    EXPECT_EQ(plat::registry::querystring(key, "CDDATADIR"), disc.string() + "/");
    EXPECT_EQ(pm_log(), (strings{"[CreateGroup(\"Dorn Skating\",1)]",
                                 "[AddItem(\"" + ins.installpath + "\\dorn.exe\",Dorn Skating,,,,," + ins.installpath + ")]",
                                 "[AddItem(\"" + ins.installpath + "\\config.exe\",Dorn Skating Setup,,,,," +
                                     ins.installpath + ")]",
                                 "[AddItem(\"" + ins.installpath + "\\uninstall.exe\",Uninstall Dorn Skating,,,,," +
                                     ins.installpath + ")]"}));
    using dm = plat::progman::desktopmenu;
    fs::path entry = dm::itemfile("Dorn Skating", "Dorn Skating"), link = plat::shortcutfile(desktoplinkname);
    // A "missing" verdict ends only this loop. The remaining checks still run, and the test is
    // marked skipped at its very end.
    bool validated = true;
    for (const fs::path& f : {fs::path(dm::directoryfile("Dorn Skating")), entry, link}) {
        std::string verdict = desktopvalidate(f);
        validated = verdict != "missing";
        if (!validated) break;
        EXPECT_EQ(verdict, "") << f;
    }
    for (const fs::path& f : {entry, link}) {
        std::string text = testsupport::readfile(f);
        // The newlines on both sides pin the whole line, so an added argument or a longer path
        // fails.
        EXPECT_NE(text.find("\nExec=" + (folder / "dorn.exe").string() + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\nPath=" + folder.string() + "\n"), std::string::npos) << text;
    }
    EXPECT_NE(testsupport::readfile(dm::menufile("Dorn Skating")).find("<Filename>" + entry.filename().string()),
              std::string::npos);

    // The game starts from the install folder and reaches its home screen.
    plat::set_msgbox(nullptr);
    // With the drive mapping gone, the game has to manage with the host paths stored in the
    // registry.
    plat::cleardrives();
    g.start();
    ASSERT_TRUE(g.rununtil(0, 200));
    // Runs while the predicate holds, so it stops at the first interactive frame or after 400
    // frames; the next line tells which.
    g.run(400, [](int) { return screenphase != phase_interactive; });
    EXPECT_EQ(screenphase, phase_interactive);
    // The message is evaluated only on failure, when shown has a first element.
    EXPECT_TRUE(g.boxes.shown.empty()) << g.boxes.shown[0].text;
    if (!validated) GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup.sh installs it): entries not validated";
}

}  // namespace
