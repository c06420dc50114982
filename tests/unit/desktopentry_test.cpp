// Desktop entry values and the desktop link.
#include "platform/desktopentry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/support/testsupport.h"
#include "tests/unit/installfolders.h"

namespace {

TEST(desktopentry, stringvaluesareescaped) {
    struct escapecase {
        std::string in, out;
    };
    // A leading space is written as \s, and control characters that have no escape are dropped. In
    // the last case the escaped newline keeps the whole text in one value; a raw one would start a
    // new Exec line in the entry.
    const escapecase cases[] = {
        {"Dorn Skating", "Dorn Skating"},
        {" lead", "\\slead"},
        {"a\\b", "a\\\\b"},
        {"two\nlines\tand\r", "two\\nlines\\tand\\r"},
        {"bell\x07 and del\x7f", "bell and del"},
        // Windows-1252 text becomes UTF-8; UTF-8 stays as it is.
        {"Caf\xe9 \x80", "Caf\xc3\xa9 \xe2\x82\xac"},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},
        {"[Desktop Entry]\nExec=rm -rf /", "[Desktop Entry]\\nExec=rm -rf /"},
    };
    for (const escapecase& c : cases) EXPECT_EQ(plat::deskstring(c.in), c.out) << c.in;
}

TEST(desktopentry, execquotesargumentswithreservedcharacters) {
    struct execcase {
        std::vector<std::string> argv;
        std::optional<std::string> out;
    };
    // An argument is quoted only when it needs it: a space does, a comma does not. The final
    // backslash of the third case becomes two inside the quotes and four after the value's
    // escaping. A percent sign is doubled because a single one starts a field code. An empty
    // program name, a byte that is not UTF-8 and an empty list give no value.
    const execcase cases[] = {
        {{"/opt/dorn/dorn.exe"}, "/opt/dorn/dorn.exe"},
        {{"/my games/dorn.exe", "a,b"}, "\"/my games/dorn.exe\" a,b"},
        // Inside quotes ", `, $ and \ get a backslash; then the value's own
        // escaping doubles every backslash.
        {{"/x/$(reboot)`id`\"q\\"}, "\"/x/\\\\$(reboot)\\\\`id\\\\`\\\\\"q\\\\\\\\\""},
        {{"/x/100%", "%f"}, "/x/100%% %%f"},
        {{"/x/a\nb"}, "\"/x/a\\nb\""},
        {{""}, std::nullopt},
        {{"/x/\xff"}, std::nullopt},
        {{}, std::nullopt},
    };
    // The message must not index an empty list, which is what the last case passes.
    for (const execcase& c : cases) EXPECT_EQ(plat::deskexec(c.argv), c.out) << (c.argv.empty() ? "" : c.argv[0]);
}

TEST(desktopentry, thedesktoplinkisavalidlauncher) {
    testsupport::tempdir dir;
    setenv("XDG_DESKTOP_DIR", (dir.str() + "/Desk top").c_str(), 1);
    plat::setdrive('C', dir.str() + "/c");
    // The folder comes from XDG_DESKTOP_DIR; only the last part of the Windows path is kept, with
    // .lnk replaced by .desktop.
    EXPECT_EQ(plat::shortcutfile("C:\\WINDOWS\\DESKTOP\\Velmiria Dorn Figure Skating.lnk"),
              dir.str() + "/Desk top/Velmiria Dorn Figure Skating.desktop");
    // Nothing follows the last separator, so there is no file name to use.
    EXPECT_EQ(plat::shortcutfile("C:\\WINDOWS\\DESKTOP\\..\\"), "");
    ASSERT_TRUE(plat::makeshortcut("C:\\My Games\\dorn.exe", "C:\\W\\DESKTOP\\Dorn; $HOME.lnk", "C:\\My Games",
                                   "Skate!"));
    std::string file = dir.str() + "/Desk top/Dorn; $HOME.desktop";
    // Exec is quoted because of the space in My Games, while Path is a plain string and takes no
    // quotes.
    EXPECT_EQ(testsupport::readfile(file), "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Dorn; $HOME\nExec=\"" +
                                               dir.str() + "/c/My Games/dorn.exe\"\nPath=" + dir.str() +
                                               "/c/My Games\nComment=Skate!\n");
    std::string verdict = desktopvalidate(file);
    if (verdict == "missing") GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup.sh installs it)";
    // An empty verdict means that the validator had no complaint.
    EXPECT_EQ(verdict, "");
    // An unmapped drive cannot be started.
    EXPECT_FALSE(plat::makeshortcut("Q:\\dorn.exe", "x.lnk", "Q:\\", ""));
    unsetenv("XDG_DESKTOP_DIR");
    plat::cleardrives();
}

}  // namespace
