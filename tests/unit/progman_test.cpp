// The Program Manager client (command strings, retries, the group count)
// on a scripted server, and the desktop menu that carries the commands out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/progman.h"
#include "tests/unit/installfolders.h"

namespace {

namespace fs = std::filesystem;
using plat::progman::reply;
using strings = std::vector<std::string>;

// The hooks are lambdas without captures, so what they record lives at namespace scope; SetUp
// clears both, or one test's counts would run into the next.
int pumps = 0;
strings notices;

struct client : installfolders {
    void SetUp() override {
        installfolders::SetUp();
        pumps = 0;
        notices.clear();
        pm_pump = [] { pumps++; };
    }
    void TearDown() override {
        pm_pump = nullptr;
        installfolders::TearDown();
    }
};

TEST_F(client, commandsaresentasprogrammanagerstrings) {
    // The 0 in the third field makes the group count as empty. With items in it, or with no data
    // for the name, pm_deletegroup would send nothing and the last string expected below would be
    // missing.
    pm.groups["Dorn"] = "dorn,dorn.grp,0\n";
    EXPECT_EQ(pm_creategroup("Dorn"), 1);
    pm_showgroup("Dorn");
    EXPECT_EQ(pm_additem("Play", "\"C:\\DORN\\dorn.exe\"", "C:\\DORN"), 1);
    pm_deleteitem("Play");
    EXPECT_EQ(pm_deletegroup("Dorn"), 1);
    // AddItem passes the command with the quotes it came with, the name bare, then four empty
    // fields and the folder, while DeleteItem puts quotes round the name.
    EXPECT_EQ(pm_log(), (strings{
                            "[CreateGroup(\"Dorn\",1)]",
                            "[ShowGroup(\"Dorn\",2)]",
                            "[AddItem(\"C:\\DORN\\dorn.exe\",Play,,,,,C:\\DORN)]",
                            "[DeleteItem(\"Play\")]",
                            "[DeleteGroup(\"Dorn\")]",
                        }));
    using v = plat::progman::verb;
    std::vector<v> verbs;
    for (const auto& c : pm.received) verbs.push_back(c.what);
    EXPECT_EQ(verbs, (std::vector<v>{v::creategroup, v::showgroup, v::additem, v::deleteitem, v::deletegroup}));
    EXPECT_EQ(pm.received[0].show, 1);
    EXPECT_EQ(pm.received[1].show, 2);
    EXPECT_EQ(pm.received[4].group, "Dorn");
}

TEST_F(client, abusyserverisaskedagain) {
    // The first call uses up busy, busy and ack: three tries, three pumps, result 1. The second
    // takes busy and refused, which makes five commands received; a refusal ends the tries with 0.
    pm.replies = {reply::busy, reply::busy, reply::ack, reply::busy, reply::refused};
    EXPECT_EQ(pm_creategroup("Dorn"), 1);
    EXPECT_EQ(pm.received.size(), 3u);
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(pm_creategroup("Dorn"), 0);
    EXPECT_EQ(pm.received.size(), 5u);
    // A command is logged once, however often it is tried.
    EXPECT_EQ(pm_log().size(), 2u);
}

TEST_F(client, thegroupcountisthereplysthirdfield) {
    struct countcase {
        const char* data;
        int count;
    };
    // The number ends at the next comma or line end, so 12,1 gives 12, and text that stops right
    // after the 0 will do. A reply without a third field gives -55, which keeps it apart from an
    // empty group's 0.
    const countcase cases[] = {
        {"dorn,dorn.menu,3\nplay.desktop\n", 3},
        {"dorn,dorn.menu,12,1\n", 12},
        {"dorn,dorn.menu,0", 0},
        {"dorn,dorn.menu\n", -55},
        {"", -55},
    };
    for (const countcase& c : cases) {
        pm.groups["G"] = c.data;
        EXPECT_EQ(pm_groupcount("G"), c.count) << c.data;
    }
    EXPECT_EQ(pm_groupcount("no such group"), -55);
    pm.requestreplies = {reply::busy, reply::busy};
    pm.groups["G"] = "g,g,4\n";
    pumps = 0;
    EXPECT_EQ(pm_groupcount("G"), 4);
    EXPECT_EQ(pumps, 3);
}

TEST_F(client, agroupisdeletedonlywhenempty) {
    // Two items in Full, and no data at all for Silent (count -55), both give 1 with nothing sent.
    // So 1 does not mean that the group is gone.
    pm.groups["Full"] = "full,full.menu,2\n";
    EXPECT_EQ(pm_deletegroup("Full"), 1);
    EXPECT_EQ(pm_deletegroup("Silent"), 1);
    EXPECT_TRUE(pm.received.empty());
    pm.groups["Empty"] = "empty,empty.menu,0\n";
    pm.replies = {reply::refused};
    EXPECT_EQ(pm_deletegroup("Empty"), 0);
    EXPECT_EQ(pm_log(), (strings{"[DeleteGroup(\"Empty\")]"}));
}

TEST_F(client, anitemofthegrouplistisreplacedfirst) {
    EXPECT_EQ(pm_additem("Play", "dorn.exe", "C:\\"), 1);
    EXPECT_EQ(pm_log(), (strings{"[AddItem(dorn.exe,Play,,,,,C:\\)]"}));
    // pm_grouplist takes the group's items into the client, and pm_additem looks the name up
    // there. Once Play is listed, ReplaceItem goes out ahead of AddItem; if it is refused, AddItem
    // does not follow.
    pm.groups["Dorn"] = "dorn,dorn.menu,1\nPlay\n";
    pm_grouplist("Dorn");
    pm_clearlog();
    EXPECT_EQ(pm_additem("Play", "dorn.exe", "C:\\"), 1);
    EXPECT_EQ(pm_log(), (strings{"[ReplaceItem(Play)]", "[AddItem(dorn.exe,Play,,,,,C:\\)]"}));
    pm_clearlog();
    pm.replies = {reply::refused};
    EXPECT_EQ(pm_additem("Play", "dorn.exe", "C:\\"), 0);
    EXPECT_EQ(pm_log(), (strings{"[ReplaceItem(Play)]"}));
    // The list stays in the client between calls, so it is asked for once more with the groups
    // gone; a Play left in it would put a ReplaceItem before later additions.
    pm.groups.clear();
    pm_grouplist("Dorn");
}

TEST_F(client, nukegroupconnectsagainandreportsreach) {
    pm.groups["Dorn"] = "dorn,dorn.menu,0\n";
    // ShowGroup is acknowledged and DeleteGroup refused, yet the result is 1: it tells that the
    // server was reached, not that the group went.
    pm.replies = {reply::ack, reply::refused};
    EXPECT_EQ(pm_nukegroup("Dorn"), 1);
    EXPECT_EQ(pm_log(), (strings{"[ShowGroup(\"Dorn\",2)]", "[DeleteGroup(\"Dorn\")]"}));
    pm.reachable = false;
    pm_clearlog();
    EXPECT_EQ(pm_nukegroup("Dorn"), 0);
    // Without a conversation nothing is sent.
    EXPECT_EQ(pm_creategroup("Dorn"), 0);
    EXPECT_TRUE(pm_log().empty());
}

TEST_F(client, alostconversationisconnectedagain) {
    int before = pm.connects;
    // The lost command itself is not sent again, so its result is 0, but the client connects once
    // more within the same call and the next command gets through.
    pm.replies = {reply::lost};
    EXPECT_EQ(pm_creategroup("Dorn"), 0);
    EXPECT_EQ(pm.connects, before + 1);
    EXPECT_EQ(pm_creategroup("Dorn"), 1);
    pm.reachable = false;
    pm.replies = {reply::lost};
    EXPECT_EQ(pm_creategroup("Dorn"), 0);
    pm_ddecallback(pm_error);
    EXPECT_EQ(shown(), (strings{"Yo|Reconnect didn't work, man", "Sorry|xtyp_error"}));
    // The uninstaller's build prints its notices instead.
    auto keep = pm_notice;
    pm_notice = [](const char* caption, const char* text) { notices.push_back(std::string(caption) + "|" + text); };
    pm_ddecallback(pm_error);
    pm_notice = keep;
    EXPECT_EQ(notices, (strings{"Sorry|xtyp_error"}));
    EXPECT_EQ(boxes.shown.size(), 2u);
}

// The real server: freedesktop files below the test's own folders.
struct desktopmenu : installfolders {
    void SetUp() override {
        installfolders::SetUp();
        plat::progman::set_server(nullptr);
        ASSERT_EQ(InitProgMan(), 1);
    }
    // ASSERT_TRUE and GTEST_SKIP return from this helper, not from the test that called it, so the
    // caller's further checks still run. An empty verdict means that the validator had no
    // complaint.
    void expectvalid(const fs::path& file) {
        ASSERT_TRUE(fs::exists(file)) << file;
        std::string verdict = desktopvalidate(file);
        if (verdict == "missing") GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup.sh installs it)";
        EXPECT_EQ(verdict, "") << file;
    }
};

using dm = plat::progman::desktopmenu;

TEST_F(desktopmenu, groupsanditemsaremenuentries) {
    fs::path share = home() / "share", config = home() / "config";
    ASSERT_EQ(pm_creategroup("Dorn Skating"), 1);
    EXPECT_EQ(dm::directoryfile("Dorn Skating"), share / "desktop-directories/dorn-dorn-skating.directory");
    EXPECT_EQ(dm::menufile("Dorn Skating"), config / "menus/applications-merged/dorn-dorn-skating.menu");
    expectvalid(dm::directoryfile("Dorn Skating"));
    EXPECT_EQ(pm_groupcount("Dorn Skating"), 0);

    // The drive letter is mapped to the folder drive() and backslashes turn into slashes. The
    // quotes stay round the path, which holds a space, and -w stays outside them as an argument.
    ASSERT_EQ(pm_additem("Dorn Skating", "\"C:\\My Games\\dorn.exe\" -w", "C:\\My Games"), 1);
    ASSERT_EQ(pm_additem("Setup", "\"C:\\My Games\\config.exe\"", "C:\\My Games"), 1);
    fs::path item = dm::itemfile("Dorn Skating", "Dorn Skating");
    EXPECT_EQ(item, share / "applications/dorn-dorn-skating-dorn-skating.desktop");
    expectvalid(item);
    EXPECT_EQ(testsupport::readfile(item), "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Dorn Skating\nExec=\"" +
                                               drive().string() + "/My Games/dorn.exe\" -w\nPath=" + drive().string() +
                                               "/My Games\n");
    std::string menu = testsupport::readfile(dm::menufile("Dorn Skating"));
    EXPECT_NE(menu.find("<Directory>dorn-dorn-skating.directory</Directory>"), std::string::npos);
    EXPECT_NE(menu.find("<Filename>dorn-dorn-skating-dorn-skating.desktop</Filename>\n"
                        "      <Filename>dorn-dorn-skating-setup.desktop</Filename>"),
              std::string::npos);
    // Adding an item again replaces it.
    ASSERT_EQ(pm_additem("Setup", "\"C:\\My Games\\config.exe\"", "C:\\My Games"), 1);
    EXPECT_EQ(pm_groupcount("Dorn Skating"), 2);

    // Another program's conversation sees the same group.
    dm other;
    std::string data;
    // Lower case finds the group because both spellings give the same id. The first line of the
    // reply holds the count that pm_groupcount reads, and one line for each item follows.
    EXPECT_EQ(other.request("dorn skating", data), reply::ack);
    EXPECT_EQ(data, "dorn-dorn-skating,dorn-dorn-skating.menu,2\ndorn-dorn-skating-dorn-skating.desktop\n"
                    "dorn-dorn-skating-setup.desktop\n");

    // The uninstaller's way: show the group, delete its items, then the group.
    pm_showgroup("Dorn Skating");
    pm_deleteitem("Dorn Skating");
    EXPECT_FALSE(fs::exists(item));
    EXPECT_EQ(pm_groupcount("Dorn Skating"), 1);
    // One item is left, so the group stays although the result is 1. Its files go with the second
    // call, after Setup has been deleted.
    EXPECT_EQ(pm_nukegroup("Dorn Skating"), 1);
    EXPECT_TRUE(fs::exists(dm::menufile("Dorn Skating")));
    pm_deleteitem("Setup");
    EXPECT_EQ(pm_nukegroup("Dorn Skating"), 1);
    EXPECT_FALSE(fs::exists(dm::menufile("Dorn Skating")));
    EXPECT_FALSE(fs::exists(dm::directoryfile("Dorn Skating")));
    EXPECT_EQ(listing(share / "applications"), strings{});
    EXPECT_EQ(pm_groupcount("Dorn Skating"), -55);
}

TEST_F(desktopmenu, namesareescapednotexecuted) {
    const std::string group = "../../evil\"<Menu>";
    const std::string item = "Play\nExec=rm -rf ~ ; `id`";
    ASSERT_EQ(pm_creategroup(group), 1);
    ASSERT_EQ(pm_additem(item, "\"C:\\a$(id)\\dorn.exe\"", ""), 1);
    // A run of dots, slashes, quotes or brackets becomes one dash, and none is kept at either end,
    // so the id holds no path separator.
    EXPECT_EQ(dm::groupid(group), "dorn-evil-menu");
    fs::path entry = dm::itemfile(group, item);
    EXPECT_EQ(entry.filename(), "dorn-evil-menu-play-exec-rm-rf-id.desktop");
    expectvalid(entry);
    expectvalid(dm::directoryfile(group));
    // The line break in the name is written as a backslash and an n, so the text after it stays
    // part of Name and does not start a second Exec line. In Exec the dollar sign takes a
    // backslash inside the quotes, and that backslash is doubled by the escaping of string values.
    EXPECT_EQ(testsupport::readfile(entry), "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Play\\nExec=rm -rf ~ ; `id`\n"
                                            "Exec=\"" + drive().string() + "/a\\\\$(id)/dorn.exe\"\n");
    EXPECT_EQ(testsupport::readfile(dm::directoryfile(group)),
              "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=../../evil\"<Menu>\n");
    EXPECT_EQ(listing(home()), (strings{"config", "config/menus", "config/menus/applications-merged",
                                        "config/menus/applications-merged/dorn-evil-menu.menu", "share",
                                        "share/applications", "share/applications/" + entry.filename().string(),
                                        "share/desktop-directories", "share/desktop-directories/dorn-evil-menu.directory"}));
}

TEST_F(desktopmenu, itemsneedanactivegroupandastartableprogram) {
    EXPECT_EQ(pm_additem("Play", "\"C:\\dorn.exe\"", "C:\\"), 0);
    pm_showgroup("Nowhere");
    EXPECT_EQ(pm_additem("Play", "\"C:\\dorn.exe\"", "C:\\"), 0);
    ASSERT_EQ(pm_creategroup("Dorn"), 1);
    // Q: has no mapping and the next command is empty; neither gives a program to start. A refused
    // item leaves no trace on disk, not even the applications folder checked at the end.
    EXPECT_EQ(pm_additem("Play", "\"Q:\\unmapped.exe\"", ""), 0);
    EXPECT_EQ(pm_additem("Play", "", ""), 0);
    pm_deleteitem("Play");
    EXPECT_EQ(pm_groupcount("Dorn"), 0);
    EXPECT_FALSE(fs::exists(home() / "share/applications"));
}

}  // namespace
