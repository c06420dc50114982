// The install copy: a file a step with its percent, the re-insert box with
// Retry and Cancel, the completion (finish.scr, registry values, the
// uninstaller, the desktop link, the manifest), and folders or links planted
// in the install folder that must not lead the copy out of it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/identity.h"
#include "platform/desktopentry.h"
#include "platform/xdg.h"
#include "tests/unit/installfolders.h"

namespace {

namespace fs = std::filesystem;

// Adds a ready-made disc and a bounded way to run the copy to the install folders. The tests
// change the disc or the target first, then call startinstall, then step.
struct copying : installfolders {
    // The scripts of a small install: three files, a folder, a group.
    void smalldisc() {
        // Each line names a source on the disc and a destination. B.DAT is written as b.dat, so a
        // test can tell which of the two names the copy takes.
        ondisc("files.scr", "!copy prog.exe,prog.exe\n!copy data\\a.dat,data\\a.dat\n!copy data\\B.DAT,data\\b.dat\n");
        ondisc("setup.scr", "!makedir \\data\n");
        ondisc("finish.scr", "!pm->addgroup Dorn Skating\n!pm->additem Dorn Skating,prog.exe\n");
        ondisc("prog.exe", "#!/bin/sh\n");
        // Read-only on the disc, so that the copy has to gain the owner's write permission.
        fs::permissions(disc() / "prog.exe", fs::perms(0555));
        ondisc("data/a.dat", "aaa");
        ondisc("data/B.DAT", "bbb");
    }
    // Returns how many steps ran. The limit keeps a copy that is stuck on a missing file from
    // looping for ever, and a finished or cancelled copy ends the loop early.
    int steps(int n) {
        int i = 0;
        for (; i < n && ins.copying && !ins.done; i++) copystep();
        return i;
    }
    static mode_t modeof(const fs::path& p) {
        struct stat st;
        // lstat looks at a link itself and not at its target. A missing path gives 0, and the file
        // type is part of the result, so callers mask with 0777.
        return lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
    }
};

// The hooks capture nothing and record here. These outlive a test, so each test that checks one
// resets it first.
int donecalls = 0, stoppedcalls = 0;
std::string wave;

TEST_F(copying, aninstallcopiesafileastepandcompletes) {
    smalldisc();
    ondisc("xtvun99.e__", "uninstaller");
    fs::permissions(disc() / "xtvun99.e__", fs::perms(0755));
    donecalls = 0;
    wave.clear();
    insthooks.done = [] { donecalls++; };
    insthooks.playwave = [](const char* f) { wave = f; };
    ins.installpath = "C:\\GAMES\\DORN\\";
    startinstall();
    // startinstall drops the trailing backslash, so paths built on it later get a single one.
    EXPECT_EQ(ins.installpath, "C:\\GAMES\\DORN");
    EXPECT_EQ(ins.copying, 1);
    std::vector<int> percents;
    for (int i = 0; i < 3; i++) {
        copystep();
        percents.push_back(ins.percent);
    }
    // The percentage is rounded down: one of three files is 33 and two are 66. The third step also
    // completes the install, with no extra step after the last file.
    EXPECT_EQ(percents, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(ins.done, 1);
    EXPECT_EQ(ins.copying, 0);
    EXPECT_EQ(donecalls, 1);
    EXPECT_EQ(wave, "autodata\\winter22.wav");
    // Each step moves the clock by 2000, and completing adds nothing to that.
    EXPECT_EQ(clock.now, 3 * 2000u);
    EXPECT_TRUE(boxes.shown.empty());

    EXPECT_EQ(listing(target()), (std::vector<std::string>{"data", "data/a.dat", "data/b.dat", manifestname, "prog.exe"}));
    EXPECT_EQ(testsupport::readfile(target() / "data/b.dat"), "bbb");
    // Execute bits are kept; the copy is the owner's to change.
    EXPECT_EQ(modeof(target() / "prog.exe") & 0777, 0755u);
    // The copy has the disc's mode with read and write added for the owner. For prog.exe that is
    // 0555 | 0600 = 0755.
    EXPECT_EQ(modeof(target() / "data/a.dat") & 0777, (modeof(disc() / "data/a.dat") & 0777) | 0600);
    // The folder comes before the files in it, and the files follow in script order. The manifest
    // does not list itself, nor the uninstaller and the desktop link, which lie outside the
    // install folder.
    EXPECT_EQ(testsupport::readfile(target() / manifestname),
              "# Folders and files the install created, in order.\n"
              "folder data\nfile prog.exe\nfile data\\a.dat\nfile data\\b.dat\n");

    // The values the game reads, through its own readers.
    EXPECT_EQ(std::string(reg_getinstallpath("Zeb Games", "Dorn Skating", "Version1")), target().string());
    // The data folder is stored with a trailing slash, the install path without one.
    EXPECT_EQ(std::string(reg_getcddatadir("Zeb Games", "Dorn Skating", "Version1")), disc().string() + "/");

    // finish.scr ran.
    EXPECT_EQ(pm_log(), (std::vector<std::string>{
                            "[CreateGroup(\"Dorn Skating\",1)]",
                            "[AddItem(\"C:\\GAMES\\DORN\\prog.exe\",Dorn Skating,,,,,C:\\GAMES\\DORN)]",
                        }));
    // The uninstaller in the Windows folder, and the desktop link.
    fs::path uninstaller = fs::path(plat::windowsfolder()) / "xtvun99.exe";
    // The uninstaller lies on the disc as xtvun99.e__ and gets its .exe name when copied.
    EXPECT_EQ(testsupport::readfile(uninstaller), "uninstaller");
    EXPECT_EQ(modeof(uninstaller) & 0777, 0755u);
    fs::path link = plat::shortcutfile(desktoplinkname);
    EXPECT_EQ(link, home() / "Desktop" / "Velmiria Dorn Figure Skating.desktop");
    // This disc has no dorn.exe, so the link is written without looking for the program. The line
    // breaks on both sides make the whole Exec line match.
    EXPECT_NE(testsupport::readfile(link).find("\nExec=" + (target() / "dorn.exe").string() + "\n"), std::string::npos);
}

TEST_F(copying, amissingscriptendstheprogram) {
    smalldisc();
    for (const char* name : {"files.scr", "setup.scr"}) {
        fs::path p = disc() / name;
        std::string keep = testsupport::readfile(p);
        fs::remove(p);
        EXPECT_EQ(testsupport::fataltext([] { startinstall(); }), std::string("Error|Couldn't Read ") + name);
        // Each script is put back before the next is removed, so that one at a time is missing.
        dir.write(std::string("disc/") + name, keep);
    }
    // finish.scr is not read until the copy completes, so startinstall succeeds without it and the
    // error comes from a later step.
    fs::remove(disc() / "finish.scr");
    startinstall();
    EXPECT_EQ(testsupport::fataltext([this] { steps(10); }), "Error|Couldn't Read finish.scr!");
    EXPECT_EQ(testsupport::fataltext([] { runconfigscr(); }), "Error|Couldn't Read config.scr");
}

TEST_F(copying, amissingsourceasksforthediscuntilitisthere) {
    smalldisc();
    fs::remove(disc() / "data/a.dat");
    boxes.script = {plat::box_answer::retry, plat::box_answer::retry};
    startinstall();
    steps(3);
    // The first step copies prog.exe, and the second and third both fail on a.dat. Retry leaves
    // the entry where it is for the next step to try again, so two failures show two boxes and
    // nextentry stays 1.
    EXPECT_EQ(ins.nextentry, 1);
    EXPECT_EQ(ins.copying, 1);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].kind, plat::box_kind::retrycancel);
    EXPECT_EQ(shown()[0], "Copy Fail|Please Re-Insert Dorn Skating CD (data\\a.dat->C:\\GAMES\\DORN\\data\\a.dat)");
    ondisc("data/a.dat", "aaa");
    steps(10);
    EXPECT_EQ(ins.done, 1);
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(copying, cancelonamissingsourcestopstheinstall) {
    smalldisc();
    fs::remove(disc() / "data/B.DAT");
    stoppedcalls = 0;
    insthooks.stopped = [] { stoppedcalls++; };
    boxes.script = {plat::box_answer::cancel};
    startinstall();
    // Two files are copied and the third step meets the missing one. The failed file does not
    // count, so the percentage stays at 66.
    EXPECT_EQ(steps(10), 3);
    EXPECT_EQ(ins.copying, 0);
    EXPECT_EQ(ins.done, 0);
    EXPECT_EQ(stoppedcalls, 1);
    EXPECT_EQ(ins.percent, 66);
    // What was copied is in the manifest; nothing else happened.
    EXPECT_EQ(testsupport::readfile(target() / manifestname),
              "# Folders and files the install created, in order.\nfolder data\nfile prog.exe\nfile data\\a.dat\n");
    // Registry values, program group and desktop link are made on completion, which a cancelled
    // install does not reach.
    EXPECT_FALSE(fs::exists(dir.path / "registry"));
    EXPECT_TRUE(pm_log().empty());
    EXPECT_FALSE(fs::exists(plat::shortcutfile(desktoplinkname)));
    // The tool's step does nothing more once stopped.
    copystep();
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(copying, linksplantedintheinstallfolderarenotfollowed) {
    fs::path outside = dir.path / "outside";
    fs::create_directories(outside);
    dir.write("outside/target.txt", "keep");
    fs::create_directories(target());
    // Following this link would put the sub folder and a.dat into the outside folder, and
    // following the next would overwrite target.txt.
    fs::create_directory_symlink(outside, target() / "data");
    fs::create_symlink(outside / "target.txt", target() / "readme.txt");
    ondisc("files.scr", "!copy readme.txt,readme.txt\n!copy a.dat,data\\a.dat\n");
    ondisc("setup.scr", "!makedir \\data\\sub\n");
    ondisc("finish.scr", "\n");
    ondisc("readme.txt", "new readme");
    ondisc("a.dat", "aaa");
    // A destination behind a linked folder is refused through the same box as a missing source,
    // although a.dat is on the disc. Cancel then ends the install.
    boxes.script = {plat::box_answer::cancel};
    startinstall();
    steps(10);
    // The link to a file was replaced by the file, its target is untouched;
    // the linked folder was not written into.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target() / "readme.txt")));
    EXPECT_EQ(testsupport::readfile(target() / "readme.txt"), "new readme");
    EXPECT_EQ(listing(outside), (std::vector<std::string>{"target.txt"}));
    EXPECT_EQ(testsupport::readfile(outside / "target.txt"), "keep");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Copy Fail|Please Re-Insert Dorn Skating CD (a.dat->C:\\GAMES\\DORN\\data\\a.dat)"}));
}

TEST_F(copying, existingfilesarereplacedundertheirownnames) {
    fs::create_directories(target() / "Data");
    // Folder and file exist in another case than the script uses. They must be matched without
    // regard to case, or a second data folder would appear beside Data.
    dir.write("c/GAMES/DORN/Data/A.DAT", "old");
    ondisc("files.scr", "!copy a.dat,data\\a.dat\n");
    ondisc("setup.scr", "!makedir \\data\n");
    ondisc("finish.scr", "\n");
    ondisc("a.dat", "new");
    startinstall();
    steps(10);
    EXPECT_EQ(ins.done, 1);
    EXPECT_EQ(listing(target()), (std::vector<std::string>{"Data", "Data/A.DAT", manifestname}));
    EXPECT_EQ(testsupport::readfile(target() / "Data/A.DAT"), "new");
}

TEST_F(copying, asecondinstallkeepstheearliermanifest) {
    fs::create_directories(target());
    // The first two entries are good and are kept. The path that climbs out with .., the one with
    // a drive letter and the line that is no entry are dropped, and the old heading gives way to
    // the standard one.
    dir.write("c/GAMES/DORN/manifest.txt",
              "# earlier\nfolder movies\nfile movies\\intro.mpg\nfile ..\\..\\etc\\passwd\nfolder C:\\x\nrubbish\n");
    ondisc("files.scr", "!copy a.dat,movies\\intro.mpg\n!copy a.dat,b.dat\n");
    ondisc("setup.scr", "!makedir \\movies\n");
    ondisc("finish.scr", "\n");
    ondisc("a.dat", "a");
    startinstall();
    steps(10);
    // The movies folder and intro.mpg are installed again but stay listed once, in their old
    // place. The new b.dat follows them.
    EXPECT_EQ(testsupport::readfile(target() / manifestname),
              "# Folders and files the install created, in order.\n"
              "folder movies\nfile movies\\intro.mpg\nfile b.dat\n");
}

TEST_F(copying, anemptycopylistcompletesatonce) {
    ondisc("files.scr", "# nothing\n");
    ondisc("setup.scr", "\n");
    ondisc("finish.scr", "\n");
    // An entry left from before: startinstall must empty the list and not add to it.
    ins.copylist.push_back({"old", "old", {"old"}, {"old"}});
    startinstall();
    EXPECT_TRUE(ins.copylist.empty());
    // With no files there is nothing to divide by, yet one step must still complete the install
    // and show 100.
    copystep();
    EXPECT_EQ(ins.done, 1);
    EXPECT_EQ(ins.percent, 100);
}

TEST_F(copying, makedirtreemakeseveryfolderalongthepath) {
    // None of the three folders exists yet, so the parents have to be made first. The trailing
    // backslash adds no folder.
    EXPECT_EQ(makedirtree("C:\\GAMES\\SKATING\\DORN\\"), 1);
    EXPECT_TRUE(fs::is_directory(drive() / "GAMES/SKATING/DORN"));
    // An unmapped drive creates nothing and is no error.
    EXPECT_EQ(makedirtree("Q:\\GAMES"), 1);
    EXPECT_EQ(listing(drive()), (std::vector<std::string>{"GAMES", "GAMES/SKATING", "GAMES/SKATING/DORN"}));
}

}  // namespace
