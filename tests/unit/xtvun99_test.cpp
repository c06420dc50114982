// The uninstaller on a small install: what it removes (only what the
// install's manifest lists, inner folders first), what it leaves (the
// user's own files, planted links and everything they point at), the
// question, the result box, the menu and the registry key; install folders
// it refuses, and command lines it stops on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktopentry.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "platform/windowname.h"
#include "platform/xdg.h"
#include "tests/unit/installfolders.h"
#include "tools/installer/toolconfig.h"
#include "tools/xtvun99/xtvun99.h"

namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;
using verb = plat::progman::verb;

// The three names again make up key() and the first three lines of the config.txt that install()
// writes, so a change here must be made in both places as well.
const char* const identity = "Zeb Games,Dorn Skating,Version1";
// Boxes are compared as "title|text": here the title is "Warning" and everything after the bar is
// the text, line breaks included.
const std::string question =
    "Warning|You are about to uninstall Velmiria Dorn Figure Skating, and all saved data.\n\n\n   ARE YOU SURE?";
const std::string success = "Success|Velmiria Dorn Figure Skating has been successfully removed from your Hard Drive.\n";

// Each test first builds a real install with install(), changes something on the disk, in the
// registry or in the menu, and then calls uninstall() and compares what is left. The base class
// holds the shared state: the temporary folder, the recorded boxes and menu messages, and the
// clock that the tests read.
struct uninstalling : installfolders {
    fs::path outside() const { return dir.path / "outside"; }
    std::string key() const { return installkey("Zeb Games", "Dorn Skating", "Version1"); }

    // The base class goes first because the lock folder and the outside folder lie in the
    // temporary folder it prepares. outside/keep.txt is beside the drive's folder, not in it, so
    // only a followed link could lead the uninstaller there.
    void SetUp() override {
        installfolders::SetUp();
        setenv("DORN_LOCKDIR", (dir.path / "locks").c_str(), 1);
        fs::create_directories(dir.path / "locks");
        dir.write("outside/keep.txt", "mine");
    }

    // Installs a small disc into C:\GAMES\DORN: nested folders, files in
    // each, a file the fixed list does not name, a menu group of two items.
    void install() {
        // The uninstaller takes a folder for the game's own only if the installed copy of this
        // file holds the names from its command line. hostileinstallpathsarerefused shows what
        // happens when they differ.
        ondisc("config.txt", "Zeb Games\nDorn Skating\nVersion1\n");
        // The left name is the file on the disc, the right one its place under the install folder.
        // The two can differ: extra.txt ends up as data\extra.txt.
        ondisc("files.scr",
               "!copy dorn.exe,dorn.exe\n!copy config.txt,config.txt\n!copy setup.scr,setup.scr\n"
               "!copy finish.scr,finish.scr\n!copy uninstall.exe,uninstall.exe\n!copy extra.txt,data\\extra.txt\n"
               "!copy home\\a.tga,data\\home\\a.tga\n!copy home\\deep\\b.lwo,data\\home\\deep\\b.lwo\n"
               "!copy sound\\s.tag,data\\sound\\s.tag\n");
        // A parent stands before its children. The uninstaller reads the installed copy of this
        // script too: without it the files in the deep folders stay behind, as
        // missingscriptsareshownandtherestgoes checks.
        ondisc("setup.scr", "!makedir \\data\n!makedir \\data\\home\n!makedir \\data\\home\\deep\n!makedir \\data\\sound\n");
        ondisc("finish.scr",
               "!pm->addgroup Dorn Skating\n!pm->additem Dorn Skating,dorn.exe\n"
               "!pm->additem Uninstall Dorn Skating,uninstall.exe\n");
        for (const char* f : {"dorn.exe", "uninstall.exe", "extra.txt", "home/a.tga", "home/deep/b.lwo", "sound/s.tag"})
            ondisc(f, f);
        // Copying goes on in steps until it ends or done is set. The loop also stops when copying
        // ends without success, and then the check of done fails the test.
        startinstall();
        while (ins.copying && !ins.done) copystep();
        ASSERT_EQ(ins.done, 1);
        ASSERT_EQ(plat::registry::querystring(key(), "InstallPath"), target().string());
        ASSERT_TRUE(fs::exists(plat::shortcutfile(desktoplinkname)));
        // The install has itself shown boxes and sent menu messages. They are dropped and the
        // clock is set back, so that the tests can compare complete lists that hold the
        // uninstaller's doings alone, also when a test installs more than once.
        boxes.shown.clear();
        pm.received.clear();
        clock.now = 0;
    }

    // Runs the uninstaller from the disc; where it left the current folder.
    std::string leftin;
    // The current folder is noted before the change back to the disc, otherwise leftin would name
    // the disc every time. Going back also takes the test out of wherever the uninstaller ended,
    // before a next install().
    void uninstall(const char* cmdline = identity) {
        uninstallmain(cmdline);
        leftin = plat::currentdir();
        plat::changedir(disc().c_str());
    }

    // What the menu was sent, as "verb name".
    strings sent() const {
        // A verb the uninstaller is not expected to send becomes "other" instead of being skipped,
        // so it makes the comparison fail.
        strings out;
        for (const auto& c : pm.received) {
            switch (c.what) {
            case verb::showgroup: out.push_back("show " + c.group); break;
            case verb::deletegroup: out.push_back("delete group " + c.group); break;
            case verb::deleteitem: out.push_back("delete " + c.item); break;
            default: out.push_back("other"); break;
            }
        }
        return out;
    }
};

TEST_F(uninstalling, everythinginstalledgoesinnerfoldersfirst) {
    install();
    // The last field of the first line agrees with the item lines that follow it: 0 and none here,
    // so the group counts as empty once its own items are gone.
    pm.groups["Dorn Skating"] = "dorn-skating,dorn-skating.menu,0\n";
    uninstall();
    EXPECT_EQ(shown(), (strings{question, success}));
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_TRUE(fs::is_directory(drive() / "GAMES"));
    // The run ends in the parent of the install folder, which is itself gone by then.
    EXPECT_EQ(leftin, (drive() / "GAMES").string());
    // Only the innermost key, Version1, is removed; the product's key above it remains.
    EXPECT_FALSE(plat::registry::openkey(key()));
    EXPECT_TRUE(plat::registry::openkey("HKEY_LOCAL_MACHINE\\Software\\Zeb Games\\Dorn Skating"));
    EXPECT_FALSE(fs::exists(plat::shortcutfile(desktoplinkname)));
    // The group is shown twice: once before its two items are deleted, and once more before the
    // decision whether the group itself can go.
    EXPECT_EQ(sent(), (strings{"show Dorn Skating", "delete Dorn Skating", "delete Uninstall Dorn Skating",
                               "show Dorn Skating", "delete group Dorn Skating"}));
    // The clock stood at 0 after install(), so its reading is the whole time the uninstaller
    // waited.
    EXPECT_EQ(clock.now, uninstallwait);
    EXPECT_EQ(testsupport::readfile(outside() / "keep.txt"), "mine");
}

TEST_F(uninstalling, agroupthatstillhasitemsiskept) {
    install();
    // One item of another program is still listed. The second "show" is therefore the last
    // message, with no "delete group" after it, and the run still counts as a success.
    pm.groups["Dorn Skating"] = "dorn-skating,dorn-skating.menu,1\nother.desktop\n";
    uninstall();
    EXPECT_EQ(sent(), (strings{"show Dorn Skating", "delete Dorn Skating", "delete Uninstall Dorn Skating",
                               "show Dorn Skating"}));
    EXPECT_EQ(shown(), (strings{question, success}));
}

TEST_F(uninstalling, decliningremovesnothing) {
    install();
    // Taken after the install and before the run, so the comparison catches files that were added
    // as well as files that were removed.
    strings before = listing(drive());
    // The scripted answer goes to the question, the first box shown. A No must end the run before
    // the result box, the menu messages and the wait.
    boxes.script = {plat::box_answer::no};
    uninstall();
    EXPECT_EQ(shown(), (strings{question}));
    EXPECT_EQ(listing(drive()), before);
    EXPECT_TRUE(plat::registry::openkey(key()));
    EXPECT_TRUE(fs::exists(plat::shortcutfile(desktoplinkname)));
    EXPECT_TRUE(pm.received.empty());
    EXPECT_EQ(clock.now, 0u);
}

TEST_F(uninstalling, theusersownfilesandwhatlinksleadtosurvive) {
    install();
    // The user's own files, one named like a file of the fixed list that
    // this install did not put there, and links planted beside and in place
    // of installed files.
    dir.write("c/GAMES/DORN/My notes.txt", "notes");
    dir.write("c/GAMES/DORN/readme.txt", "my readme");
    dir.write("c/GAMES/DORN/data/home/mine.txt", "mine");
    fs::create_directory_symlink(outside(), target() / "data/home/outside");
    // This path is in the manifest, but now a link stands there. The uninstaller must neither
    // delete the link nor reach keep.txt through it.
    fs::remove(target() / "data/sound/s.tag");
    fs::create_symlink(outside() / "keep.txt", target() / "data/sound/s.tag");
    fs::create_directory_symlink(outside(), target() / "linked");
    uninstall();
    // data/home/deep and data/extra.txt are gone, since nothing of the user's was in them.
    // data/home stays because of mine.txt and the planted link, data/sound because of s.tag, and
    // data because of both. The manifest stays as well when installed things are left over; in the
    // next test, where none are, it goes.
    EXPECT_EQ(listing(target()), (strings{"My notes.txt", "data", "data/home", "data/home/mine.txt", "data/home/outside",
                                          "data/sound", "data/sound/s.tag", "linked", manifestname, "readme.txt"}));
    EXPECT_EQ(testsupport::readfile(target() / "readme.txt"), "my readme");
    EXPECT_EQ(listing(outside()), (strings{"keep.txt"}));
    EXPECT_EQ(testsupport::readfile(outside() / "keep.txt"), "mine");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].title, "Warning");
    // The box names only what the install put there and could not remove: three folders and the
    // replaced file. The user's own files and the links planted beside the installed ones are left
    // without a word.
    EXPECT_EQ(boxes.shown[1].text, "Velmiria Dorn Figure Skating could not be removed completely. Still in " +
                                       target().string() + ":\n\ndata\ndata\\home\ndata\\sound\ndata\\sound\\s.tag");
    // The key and the menu go all the same.
    EXPECT_FALSE(plat::registry::openkey(key()));
    EXPECT_FALSE(fs::exists(plat::shortcutfile(desktoplinkname)));
}

TEST_F(uninstalling, ausersfolderbesidethegamestays) {
    install();
    // A file directly in the install folder keeps that folder alive, but the folder itself does
    // not count as a leftover: the result is the success box, and even the manifest is gone.
    dir.write("c/GAMES/DORN/My notes.txt", "notes");
    uninstall();
    EXPECT_EQ(shown(), (strings{question, success}));
    EXPECT_EQ(listing(target()), (strings{"My notes.txt"}));
}

TEST_F(uninstalling, manifestlinesthatleavethefolderareignored) {
    install();
    // These two files are where the bad lines point: from C:\GAMES\DORN, one step up is
    // C:\GAMES\victim.txt and two steps up is C:\victim.txt.
    dir.write("c/GAMES/victim.txt", "v");
    dir.write("c/victim.txt", "v");
    // The bad lines are added to the real manifest instead of replacing it, so the run also shows
    // that the good lines still take effect.
    std::string manifest = testsupport::readfile(target() / manifestname);
    // The added lines cover one and two steps up, a path with a drive letter, a folder entry for
    // the parent, and a path that begins with a slash. None of them may show up as a leftover
    // either, hence the success box.
    dir.write("c/GAMES/DORN/" + std::string(manifestname),
              manifest + "file ..\\victim.txt\nfile ..\\..\\victim.txt\nfile C:\\victim.txt\nfolder ..\nfile /victim.txt\n");
    uninstall();
    EXPECT_TRUE(fs::exists(drive() / "GAMES/victim.txt"));
    EXPECT_TRUE(fs::exists(drive() / "victim.txt"));
    EXPECT_EQ(shown(), (strings{question, success}));
}

TEST_F(uninstalling, bothspellingsoftheinstallpathwork) {
    // The values differ in slashes, in letter case, in a closing slash and in "." and ".." parts,
    // yet all lead to the one folder. Each round installs afresh because the round before removed
    // everything.
    for (const char* value : {"C:\\GAMES\\DORN", "C:/games/dorn/", "C:\\GAMES\\.\\X\\..\\DORN\\"}) {
        install();
        ASSERT_TRUE(plat::registry::setstring(key(), "InstallPath", value));
        uninstall();
        EXPECT_EQ(shown(), (strings{question, success})) << value;
        EXPECT_FALSE(fs::exists(target())) << value;
    }
}

TEST_F(uninstalling, missingscriptsareshownandtherestgoes) {
    install();
    // Without setup.scr the uninstaller shows an error and goes on. The top folder's files still
    // go, while b.lwo in the inner folders stays and is named in the closing warning.
    fs::remove(target() / "setup.scr");
    uninstall();
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(shown()[1], "Error|Trouble reading " + (target() / "setup.scr").string());
    EXPECT_EQ(boxes.shown[2].title, "Warning");
    EXPECT_NE(boxes.shown[2].text.find("\ndata\\home\\deep\\b.lwo"), std::string::npos) << boxes.shown[2].text;
    EXPECT_FALSE(fs::exists(target() / "dorn.exe"));

    // Installs over the leftovers of the first half. The success box at the end shows that the
    // second run also cleared what the first had to leave.
    install();
    fs::remove(target() / "finish.scr");
    uninstall();
    EXPECT_EQ(shown(), (strings{question, "Error|can't open " + (target() / "finish.scr").string() + "\n", success}));
    // The group and item names come from finish.scr, so without it no menu message is sent at all,
    // not even to show the group.
    EXPECT_TRUE(pm.received.empty());
}

TEST_F(uninstalling, hostileinstallpathsarerefused) {
    install();
    // The folders each fail a check of their own: OTHER has no config.txt, ANOTHER has a manifest
    // but names another product, NOLIST has the right config.txt but no manifest, and LINKED
    // reaches the right config.txt only through a link. OTHER and LINKED lack a manifest too, so
    // their boxes also fix the order: config.txt is checked before the manifest.
    fs::create_directories(plat::windowsfolder() + "/sub");
    fs::create_directories(target().parent_path() / "OTHER");
    dir.write("c/GAMES/ANOTHER/config.txt", "Zeb Games\nOther Game\nVersion1\n");
    dir.write("c/GAMES/ANOTHER/" + std::string(manifestname), "file config.txt\n");
    dir.write("c/GAMES/NOLIST/config.txt", "Zeb Games\nDorn Skating\nVersion1\n");
    fs::create_directories(drive() / "GAMES/LINKED");
    fs::create_symlink(target() / "config.txt", drive() / "GAMES/LINKED/config.txt");
    // A folder that would pass every other check, in the Windows folder.
    for (const std::string& f : {plat::windowsfolder(), plat::windowsfolder() + "/sub"}) {
        fs::copy_file(target() / "config.txt", f + "/config.txt");
        fs::copy_file(target() / manifestname, f + "/" + manifestname);
    }
    // A registry value and the one box it must lead to after the question.
    struct refusal {
        std::string value, box;
    };
    // The box repeats the registry value as it was written, with its own slashes and any closing
    // slash, not a resolved path.
    const std::string nothing = "Error|Nothing was removed: the install folder ";
    const refusal cases[] = {
        {"", "hey|getinstallpath is null"},
        {"/", nothing + "/ is the root of a drive."},
        {"C:\\", nothing + "C:\\ is the root of a drive."},
        {drive().string() + "/", nothing + drive().string() + "/ is the root of a drive."},
        {plat::windowsfolder(), nothing + plat::windowsfolder() + " is the Windows folder or lies in it."},
        {plat::windowsfolder() + "/sub", nothing + plat::windowsfolder() + "/sub is the Windows folder or lies in it."},
        {"Q:\\GAMES\\DORN", nothing + "Q:\\GAMES\\DORN does not name a folder."},
        {"GAMES\\DORN", nothing + "GAMES\\DORN does not name a folder."},
        {"C:\\GAMES\\MISSING", nothing + "C:\\GAMES\\MISSING is not a folder."},
        {"C:\\GAMES\\DORN\\dorn.exe", nothing + "C:\\GAMES\\DORN\\dorn.exe is not a folder."},
        {"C:\\GAMES\\OTHER", nothing + "C:\\GAMES\\OTHER does not hold the game's own config.txt."},
        {"C:\\GAMES\\ANOTHER", nothing + "C:\\GAMES\\ANOTHER does not hold the game's own config.txt."},
        {"C:\\GAMES\\LINKED", nothing + "C:\\GAMES\\LINKED does not hold the game's own config.txt."},
        {"C:\\GAMES\\NOLIST", nothing + "C:\\GAMES\\NOLIST does not hold the list of what was installed (manifest.txt)."},
    };
    // One snapshot serves all cases because no refusal may change anything. If one did, the cases
    // after it would fail as well.
    strings before = listing(drive()), windows = listing(plat::windowsfolder());
    for (const refusal& c : cases) {
        boxes.shown.clear();
        ASSERT_TRUE(plat::registry::setstring(key(), "InstallPath", c.value));
        uninstall();
        EXPECT_EQ(shown(), (strings{question, c.box})) << c.value;
        EXPECT_EQ(listing(drive()), before) << c.value;
        EXPECT_EQ(listing(plat::windowsfolder()), windows) << c.value;
        // The registry key, the desktop link and the menu must outlive a refusal too, so that the
        // uninstaller can be run again once the value is right.
        EXPECT_TRUE(plat::registry::openkey(key())) << c.value;
        EXPECT_TRUE(fs::exists(plat::shortcutfile(desktoplinkname))) << c.value;
        EXPECT_TRUE(pm.received.empty()) << c.value;
    }
    // A missing value is the same as an empty one.
    ASSERT_TRUE(plat::registry::deletevalue(key(), "InstallPath"));
    boxes.shown.clear();
    uninstall();
    EXPECT_EQ(shown(), (strings{question, "hey|getinstallpath is null"}));
    EXPECT_EQ(listing(drive()), before);
}

TEST_F(uninstalling, acommandlinewithoutallthreepartsstops) {
    install();
    strings before = listing(drive());
    // An empty part counts as a missing one, wherever it stands: "Zeb Games,Dorn Skating," has two
    // commas but no key name. The run stops before the question, so the error is the only box.
    for (const char* cmdline : {"", "Zeb Games", "Zeb Games,Dorn Skating", "Zeb Games,Dorn Skating,", "Zeb Games,,Version1",
                                ",Dorn Skating,Version1", ",,"}) {
        boxes.shown.clear();
        uninstall(cmdline);
        EXPECT_EQ(shown(), (strings{"Error|The uninstaller needs the company, product and key names as "
                                    "\"company,product,key\", not \"" +
                                    std::string(cmdline) + "\"."}))
            << cmdline;
        EXPECT_EQ(listing(drive()), before);
        EXPECT_TRUE(plat::registry::openkey(key()));
    }
    // The parts are the command line's first three.
    EXPECT_TRUE(parseargs("Zeb Games,Dorn Skating,Version1,more"));
    EXPECT_EQ((strings{un.company, un.product, un.third}), (strings{"Zeb Games", "Dorn Skating", "Version1"}));
}

// Does nothing, since the test reads the message from the queue itself and never dispatches it to
// this procedure.
intptr_t autorunproc(void*, unsigned, uintptr_t, intptr_t) { return 0; }

TEST_F(uninstalling, theautorunisclosedfirst) {
    install();
    ASSERT_TRUE(plat::registerclass(autorunclass, autorunproc));
    plat::windowparams p;
    p.classname = p.title = autorunclass;
    void* autorun = plat::createwindow(p);
    ASSERT_NE(autorun, nullptr);
    // Announces the window under its class name, so that the uninstaller can find it and send to
    // it.
    plat::announcewindow({autorunclass});
    // Empties the queue of what creating the window put there; the message peeked at after the run
    // is then the uninstaller's.
    plat::message m{};
    while (plat::peekmessage(m)) plat::getmessage(m);
    // The close message is expected although the answer is No, so it has to go out without waiting
    // for a Yes.
    boxes.script = {plat::box_answer::no};
    uninstall();
    // Brings messages sent to the announced window into the queue; it has to come before the peek.
    plat::receivewindowmessages(autorun);
    ASSERT_TRUE(plat::peekmessage(m));
    EXPECT_EQ(m.window, autorun);
    EXPECT_EQ(m.msg, plat::wm_destroy);
    EXPECT_EQ(m.wparam, 1u);
    EXPECT_EQ(m.lparam, 0);
    plat::withdrawwindow();
    plat::destroywindow();
}

// A display that cannot be reached, for as long as it lives.
struct unreachabledisplay {
    // Headless mode is switched off and SDL is told to use X11 with a display number that is not
    // expected to exist, so opening a window must fail.
    unreachabledisplay() {
        setenv("DORN_HEADLESS", "0", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", ":31999", 1);
    }
    // The environment belongs to the whole process, so later tests would inherit these settings.
    // Fixed values are put back, not the ones found before, and they must match what the other
    // tests run with.
    ~unreachabledisplay() {
        setenv("DORN_HEADLESS", "1", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        unsetenv("DISPLAY");
        plat::set_default_msgbox(nullptr);
    }
};

TEST_F(uninstalling, withoutawindowortheboxonthescreennothingisremoved) {
    install();
    strings before = listing(drive());
    // Takes away the box that records and answers, so the program has to put its question on the
    // real, unreachable screen.
    plat::set_msgbox(nullptr);
    {
        unreachabledisplay nodisplay;
        // argv needs writable characters, so the two arguments are strings that live through the
        // call, not literals.
        std::string name = "xtvun99.exe", line = identity;
        char* argv[] = {name.data(), line.data()};
        EXPECT_EQ(xtvun99main(2, argv), 1);
    }
    EXPECT_EQ(listing(drive()), before);
    EXPECT_TRUE(plat::registry::openkey(key()));
}

TEST(uninstallscripts, linesasfgetsreadsthem) {
    // "\r\n" and "\n" both end a line and are cut off, an empty line is kept, and a last line
    // without an end still counts.
    EXPECT_EQ(scriptlines("a\r\nb\n\nc", 10), (strings{"a", "b", "", "c"}));
    // A line is read in pieces of at most 254 characters: 300 x's give one of 254 and one of 46.
    // The line end closes the second piece and adds no empty line.
    EXPECT_EQ(scriptlines(std::string(300, 'x') + "\nnext\n", 10),
              (strings{std::string(254, 'x'), std::string(46, 'x'), "next"}));
    // The second argument is the largest number of lines returned; the rest of the text is
    // dropped.
    EXPECT_EQ(scriptlines("1\n2\n3\n4\n", 2), (strings{"1", "2"}));
    struct wordcase {
        const char* line;
        const char* word;
        const char* rest;
    };
    // Leading spaces are skipped and the first space after the word ends it. A tab does not, so
    // "!makedir\t\\data" is all one word. The rest keeps its double and trailing spaces.
    const wordcase cases[] = {
        {"!makedir \\data\\home", "!makedir", "\\data\\home"},
        {"  !pm->addgroup Dorn  Skating ", "!pm->addgroup", "Dorn  Skating "},
        {"!makedir", "!makedir", ""},
        {"!makedir\t\\data", "!makedir\t\\data", ""},
        {"", "", ""},
    };
    for (const wordcase& c : cases) {
        // Starts with a value, so the cases without a rest show that firstword empties it.
        std::string rest = "old";
        EXPECT_EQ(firstword(c.line, rest), c.word) << c.line;
        EXPECT_EQ(rest, c.rest) << c.line;
    }
}

}  // namespace
