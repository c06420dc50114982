// The installer's script language: lines and command words, the three
// kinds of parameter, each command and its texts, and paths that would
// leave the install folder or the disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/unit/installfolders.h"

namespace {

using words = std::vector<std::optional<std::string>>;

// One line of script and the words that successive scriptword calls give for it. The length of
// expected is also the number of calls made, and nullopt stands for a missing word.
struct wordcase {
    const char* line;
    words expected;  // successive calls on the line
};

TEST(scriptword, readswordsasthelinegivesthem) {
    const wordcase cases[] = {
        {"!makedir \\data\n", {"\\data"}},
        {"!x a b c\n", {"a", "b", "c"}},
        // Two blanks give an empty word.
        {"!x a  b\n", {"a", "", "b"}},
        // A quote ends a started word, starts one with the quote in it, and
        // a quoted word ends at its first blank.
        {"!x \"a b\" c\n", {"", "\"a", "b"}},
        // A word that ends at the line feed starts the line over.
        {"!x a\n", {"a", "a", "a"}},
        // No line feed at the end: the last word is missing.
        {"!makedir \\data", {std::nullopt}},
        {"!x a b", {"a", std::nullopt}},
        // After a quote the line feed does not end the word.
        {"!x \"ab\n", {"", std::nullopt}},
        {"!x\n", {std::nullopt}},
    };
    for (const wordcase& c : cases) {
        // The position belongs to one line: it starts at 0 and scriptword moves it on with each
        // call. The first call already skips the command word, so "!x a b c" begins with "a".
        size_t pos = 0;
        words got;
        for (size_t i = 0; i < c.expected.size(); i++) got.push_back(scriptword(c.line, pos));
        EXPECT_EQ(got, c.expected) << c.line;
    }
}

struct script : installfolders {};

// One !copy line adds one entry to the copy list. The text up to the comma is the source and the
// rest is the destination, less its last character. With a line feed that character is the line
// feed; without one "data\a.dat" becomes "data\a.da".
TEST_F(script, copylinesfillthecopylist) {
    struct copycase {
        const char* text;
        const char* source;
        const char* destination;
    };
    const copycase cases[] = {
        {"!copy data\\a.dat,data\\a.dat\n", "data\\a.dat", "data\\a.dat"},
        // The destination's last character is cut, line feed or not.
        {"!copy data\\a.dat,data\\a.dat", "data\\a.dat", "data\\a.da"},
        // "#" and the case of the command word do not matter.
        {"#!copy a.dat,b.dat\n", "a.dat", "b.dat"},
        {"!COPY a.dat,b.dat\n", "a.dat", "b.dat"},
        // Leading commas are skipped; a second blank belongs to the source.
        {"!copy ,,a.dat,b.dat\n", "a.dat", "b.dat"},
        {"!copy  a.dat,b.dat\n", " a.dat", "b.dat"},
    };
    for (const copycase& c : cases) {
        // Entries pile up over runs, because SetUp resets ins once for the whole test and not for
        // each case.
        ins.copylist.clear();
        EXPECT_EQ(run(c.text), 1);
        ASSERT_EQ(ins.copylist.size(), 1u) << c.text;
        EXPECT_EQ(ins.copylist[0].source, c.source) << c.text;
        EXPECT_EQ(ins.copylist[0].destination, c.destination) << c.text;
    }
    ins.copylist.clear();
    // Besides the text as typed, an entry holds both paths split into resolved parts. "." is
    // dropped, "x\.." cancels out, both kinds of slash separate parts, and the case is kept.
    run("!copy data\\.\\x\\..\\a.dat,DATA/a.dat\n");
    ASSERT_EQ(ins.copylist.size(), 1u);
    EXPECT_EQ(ins.copylist[0].from, (std::vector<std::string>{"data", "a.dat"}));
    EXPECT_EQ(ins.copylist[0].to, (std::vector<std::string>{"DATA", "a.dat"}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(script, linesthatarenocommandsareskipped) {
    // The result counts the lines read, not the commands run: five skipped lines and one copy make
    // 6. "!copyall" shows that a command word must match as a whole, not just begin like "!copy".
    EXPECT_EQ(run("\n# a comment\ncopy a,b\n!copyall a,b\n   \n!copy a.dat,b.dat\n"), 6);
    EXPECT_EQ(ins.copylist.size(), 1u);
    // A script that can't be found counts as 0 lines and doesn't throw as a fatal box would.
    EXPECT_EQ(runscript("missing.scr"), 0);
}

TEST_F(script, longlinescontinueinthenextline) {
    // 254 characters make one line; the rest is a line of its own.
    std::string longline = "# " + std::string(252, 'a') + "!copy b.dat,c.dat\n";
    // "# " and 252 letters fill the 254 characters exactly, so the next piece starts at the "!"
    // and runs as a command. With one letter fewer the "!" would still belong to the comment
    // piece, and no copy would be listed.
    EXPECT_EQ(run(longline), 2);
    ASSERT_EQ(ins.copylist.size(), 1u);
    EXPECT_EQ(ins.copylist[0].source, "b.dat");
}

TEST_F(script, scriptsendat6000lines) {
    std::string text;
    // One line more than the limit. Each line adds one entry, so the length of the copy list tells
    // how many were run: a0 to a5999 are in, a6000 is not.
    for (int i = 0; i < 6001; i++) text += "!copy a" + std::to_string(i) + ",b\n";
    EXPECT_EQ(run(text, "big.scr"), 6000);
    EXPECT_EQ(ins.copylist.size(), 6000u);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Error|big.scr has more than 6000 lines: the rest is not run"}));
}

TEST_F(script, missingparametersendtheprogram) {
    struct missingcase {
        const char* text;
        const char* box;
    };
    // Lines count from 0 and parameters from 1, so two empty lines before "!installpath" give
    // Line(2) and Param(1). Where words are split at blanks, a last word without a line feed is
    // missing: "!reg->addstring a b" loses b and reports Param(2).
    const missingcase cases[] = {
        {"!copy a.dat\n", "Error|Error Line(0) '!copy', Param(2) is NULL, which is not good!"},
        {"!copy\n", "Error|Error Line(0) '!copy', Param(1) is NULL, which is not good!"},
        {"\n\n!installpath\n", "Error|Error Line(2) '!installpath', Param(1) is NULL, which is not good!"},
        {"!appname", "Error|Error Line(0) '!appname', Param(1) is NULL, which is not good!"},
        {"!makedir", "Error|Error Line(0) '!makedir', Param(1) is NULL, which is not good!"},
        {"!defaultpath\n", "Error|Error Line(0) '!defaultpath', Param(1) is NULL, which is not good!"},
        {"!reg->addstring a b", "Error|Error Line(0) '!reg->addstring', Param(2) is NULL, which is not good!"},
        {"!reg->addvalue a b c", "Error|Error Line(0) '!reg->addvalue', Param(3) is NULL, which is not good!"},
        {"!global->company\n", "Error|Error Line(0) '!global->company', Param(1) is NULL, which is not good!"},
        {"!pm->addgroup\n", "Error|Error Line(0) '!pm->addgroup', Param(1) is NULL, which is not good!"},
        {"!pm->nukegroup\n", "Error|Error Line(0) '!pm->nukegroup', Param(1) is NULL, which is not good!"},
        {"!pm->addun Remove\n", "Error|Error Line(0) '!pm->addun', Param(2) is NULL, which is not good!"},
        {"!pm->additem\n", "Error|Error Line(0) '!pm->additem', Param(1) is NULL, which is not good!"},
        {"!reg->makekey\n", "hey|!reg->makekey is disabled"},
    };
    // SetUp makes fatal boxes throw, so each run is left at its box and fataltext hands back the
    // title and text for the comparison.
    for (const missingcase& c : cases) EXPECT_EQ(testsupport::fataltext([&] { run(c.text); }), c.box) << c.text;
}

// These runs share one ins, so each check also depends on what the earlier lines left there.
TEST_F(script, installpathandnames) {
    run("!installpath usedialog\n");
    EXPECT_EQ(ins.usedialog, 1);
    // The path is the whole rest of the line, blanks included, and is stored in capitals. A real
    // path also switches the dialog off again. The typed length leaves out the line feed: "c:\my
    // games\dorn" has 16 characters.
    run("!installpath c:\\my games\\dorn\n");
    EXPECT_EQ(ins.installpath, "C:\\MY GAMES\\DORN");
    EXPECT_EQ(ins.usedialog, 0);
    EXPECT_EQ(ins.typedlength, 16);
    // The word usedialog is known in any case, and it sets only the flag: the path from the line
    // before must survive.
    run("!installpath UseDialog\n");
    EXPECT_EQ(ins.usedialog, 1);
    EXPECT_EQ(ins.installpath, "C:\\MY GAMES\\DORN");
    // Unlike !installpath, !defaultpath keeps the path's case as typed.
    run("!defaultpath d:\\skate\n");
    EXPECT_EQ(ins.installpath, "d:\\skate");
    // The product name is a single word ending at the first blank, while the company below keeps
    // its blanks and ends at a comma.
    run("!appname Skating Star\n");
    EXPECT_EQ(ins.product, "Skating");
    // The company loses the line feed its parameter ends with.
    run("!global->company Acme Toys\n");
    EXPECT_EQ(ins.company, "Acme Toys");
    run("!global->company Acme,More\n");
    EXPECT_EQ(ins.company, "Acme");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(script, registrycommandswritenothing) {
    // !reg->addstring only shows its parameters in a box, and !reg->addvalue shows nothing. The
    // folder checked below is the one SetUp names in DORN_REGISTRY, so a write to the store would
    // show up there.
    run("!reg->addstring Software Dorn Path\n!reg->addvalue a b c\n");
    EXPECT_EQ(shown(), (std::vector<std::string>{"parms|Software Dorn Path"}));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "registry"));
}

TEST_F(script, makedircreatesonelevelbelowtheinstallfolder) {
    // The install folder has to exist first, since !makedir makes just the last folder of a path.
    // For the same reason "\nothere\deeper" makes nothing, shows no box and leaves no entry in
    // ins.created. "data\..\movies" is resolved before anything is made and gives movies.
    std::filesystem::create_directories(target());
    run("!makedir \\data\n!makedir \\data\\sound\n!makedir \\nothere\\deeper\n!makedir data\\..\\movies\n");
    EXPECT_EQ(listing(target()), (std::vector<std::string>{"data", "data/sound", "movies"}));
    EXPECT_EQ(ins.created, (std::vector<std::string>{"folder data", "folder data\\sound", "folder movies"}));
    // An existing folder is not created again.
    run("!makedir \\DATA\n");
    EXPECT_EQ(ins.created.size(), 3u);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(script, pathsoutsidetheirfoldersarerefused) {
    std::filesystem::create_directories(target() / "data");
    ondisc("a.dat", "a");
    // This file lies beside the disc folder, so "..\secret.dat" would really reach it if the path
    // were followed.
    dir.write("secret.dat", "s");
    struct hostile {
        const char* text;
        const char* box;
    };
    // What counts is where the resolved path ends. In "\data\..\..\..\evil" the first ".." cancels
    // data and the next two climb above the install folder. "data\.." ends at the install folder
    // itself, which is no file to copy to. Drive letters are refused as well.
    const hostile cases[] = {
        {"!makedir \\..\\evil\n", "Error|Error Line(0) '!makedir', \\..\\evil is not a path below the install folder"},
        {"!makedir \\data\\..\\..\\..\\evil\n",
         "Error|Error Line(0) '!makedir', \\data\\..\\..\\..\\evil is not a path below the install folder"},
        {"!makedir C:\\evil\n", "Error|Error Line(0) '!makedir', C:\\evil is not a path below the install folder"},
        {"!copy a.dat,..\\..\\evil.dat\n", "Error|Error Line(0) '!copy', ..\\..\\evil.dat is not a path below the install folder"},
        {"!copy a.dat,d:\\evil.dat\n", "Error|Error Line(0) '!copy', d:\\evil.dat is not a path below the install folder"},
        {"!copy a.dat,data\\..\n", "Error|Error Line(0) '!copy', data\\.. is not a path below the install folder"},
        {"!copy ..\\secret.dat,a.dat\n", "Error|Error Line(0) '!copy', ..\\secret.dat is not a path below the disc"},
        {"!copy e:\\secret.dat,a.dat\n", "Error|Error Line(0) '!copy', e:\\secret.dat is not a path below the disc"},
    };
    for (const hostile& c : cases) {
        boxes.shown.clear();
        run(c.text);
        EXPECT_EQ(shown(), (std::vector<std::string>{c.box})) << c.text;
    }
    EXPECT_TRUE(ins.copylist.empty());
    // The listing starts at the test's own folder, above both disc and drive, so an evil folder or
    // file made beside either would appear here. test.scr is the script that run wrote.
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"c", "c/GAMES", "c/GAMES/DORN", "c/GAMES/DORN/data", "disc",
                                                           "disc/a.dat", "disc/test.scr", "home", "secret.dat"}));
    // A leading separator is the install folder's own root, as on the disc.
    run("!copy \\a.dat,/etc/passwd\n");
    ASSERT_EQ(ins.copylist.size(), 1u);
    EXPECT_EQ(ins.copylist[0].to, (std::vector<std::string>{"etc", "passwd"}));
}

TEST_F(script, programmanagercommands) {
    // !pm->addun looks for its program in the Windows folder, while !pm->additem uses
    // ins.installpath.
    ins.windowsfolder = "/win";
    run("!pm->addgroup Dorn Skating\n"
        "!pm->additem Dorn Skating,dorn.exe\n"
        "!pm->addun Uninstall Dorn,xtvun99.exe\n"
        "!pm->nukegroup Old\n");
    // The log holds the command strings as sent, while pm.received below holds the requests as the
    // server understood them. SetUp clears the log after InitProgMan, so just these four lines are
    // in it.
    EXPECT_EQ(pm_log(), (std::vector<std::string>{
                            "[CreateGroup(\"Dorn Skating\",1)]",
                            "[AddItem(\"C:\\GAMES\\DORN\\dorn.exe\",Dorn Skating,,,,,C:\\GAMES\\DORN)]",
                            "[AddItem(\"/win\\xtvun99.exe\",Uninstall Dorn,,,,,/win)]",
                            "[ShowGroup(\"Old\",2)]",
                        }));
    ASSERT_EQ(pm.received.size(), 4u);
    EXPECT_EQ(pm.received[1].item, "Dorn Skating");
    EXPECT_EQ(pm.received[1].cmdline, "\"C:\\GAMES\\DORN\\dorn.exe\"");
    EXPECT_EQ(pm.received[1].folder, "C:\\GAMES\\DORN");
    EXPECT_EQ(pm.received[2].folder, "/win");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(script, programmanagerfailuresareshown) {
    ins.windowsfolder = "/win";
    using r = plat::progman::reply;
    // One refusal for each command of the first run. The fourth command fails in another way, as
    // the server can't be reached at all. None of these failures ends the script: the lines after
    // a refusal still run and show their own boxes.
    pm.replies = {r::refused, r::refused, r::refused};
    run("!pm->addgroup Dorn\n!pm->additem Play,dorn.exe\n!pm->addun Remove,xtvun99.exe\n");
    pm.reachable = false;
    run("!pm->nukegroup Dorn\n");
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           "hey|Couldn't create program group:Dorn",
                           "Error|Fail to AddItem",
                           "Error|Fail to AddItem:\"/win\\xtvun99.exe\"",
                           "hey|Couldn't remove group:Dorn",
                       }));
}

}  // namespace
