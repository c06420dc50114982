/*
 * Exercises the list reader, the list writer and the whole-file loader on real files in a
 * temporary folder. SetUp makes fatal boxes arrive as fatal_error exceptions, so a refusal can be
 * caught and its title and text compared, and TearDown undoes those global settings. Most cases go
 * through read or fatal, which write their text to l.txt and hand that file to readlistfile.
 */
#include "engine/listfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/memory.h"
#include "engine/window.h"
#include "platform/msgbox.h"
#include "tests/support/testsupport.h"

namespace {

struct listfile : testing::Test {
    plat::transcript_msgbox boxes;
    testsupport::tempdir dir;
    void SetUp() override {
        // The box object is a member of the fixture, so TearDown has to unset this pointer before
        // the fixture is destroyed.
        plat::set_msgbox(&boxes);
        setfatalthrows(true);
        setenv("DORN_REGISTRY", (dir.str() + "/registry").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("DORN_REGISTRY");
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
    }
    std::string path(const char* name) { return dir.str() + "/" + name; }
    std::vector<std::string> read(const std::string& text) {
        dir.write("l.txt", text);
        // Starts at -1 so that a reader which returns null without setting the count fails the
        // check for 0 below.
        int count = -1;
        char** list = readlistfile(path("l.txt").c_str(), &count);
        std::vector<std::string> items;
        for (int i = 0; i < count; i++) items.push_back(list[i]);
        // A list that is not null has a null pointer behind its last item, which count leaves out.
        if (list) {
            EXPECT_EQ(list[count], nullptr);
        } else {
            EXPECT_EQ(count, 0);
        }
        freelist(list, count);
        return items;
    }
    std::string fatal(const std::string& text) {
        dir.write("l.txt", text);
        int count = 0;
        try {
            readlistfile(path("l.txt").c_str(), &count);
        } catch (const fatal_error& e) {
            return e.title + "|" + e.text;
        }
        return "no fatal box";
    }
};

using items = std::vector<std::string>;

}  // namespace

TEST_F(listfile, itemsquotesandcomments) {
    // A # opens a comment just at the start of a word, so a#b stays whole. Inside quotes it is
    // plain text, and a line break with its indent becomes one space. The quote in 'solo' does not
    // close the item; the one after y does.
    struct {
        const char* text;
        items want;
    } cases[] = {
        {"# only a comment\n\n   \t\n#another\n", {}},
        {"", {}},
        {"a b # c d\ne\n", {"a", "b", "e"}},
        {"a#b #c\nd", {"a#b", "d"}},
        {"'my first program'\n", {"my first program"}},
        {"'my first\r\n   program' next\r\n", {"my first program", "next"}},
        {"'solo' x y'\n", {"solo' x y"}},
        {"'a # b' c", {"a # b", "c"}},
        {"state 7\r\nxres\t640\r\n", {"state", "7", "xres", "640"}},
    };
    for (auto& c : cases) EXPECT_EQ(read(c.text), c.want) << c.text;
}

TEST_F(listfile, badquotesgiveaclearerror) {
    std::string name = path("l.txt");
    EXPECT_EQ(fatal("a 'never closed\nb c\n"), "err|quote not closed in " + name);
    // 200 + 1 + 60 makes 261 characters, above the limit of 255.
    std::string longitem = "'" + std::string(200, 'x') + " " + std::string(60, 'y') + "'";
    EXPECT_EQ(fatal(longitem), "err|quoted item too long in " + name);
    // Here each word is short; it is the joined item that grows too long.
    std::string manytokens = "'";
    for (int i = 0; i < 200; i++) manytokens += "ab ";
    EXPECT_EQ(fatal(manytokens + "end'"), "err|quoted item too long in " + name);
    // 255 characters still fit.
    items got = read("'" + std::string(200, 'x') + " " + std::string(54, 'y') + "'");
    // 200 + 1 + 54 is exactly 255, the quotes not counted.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), 255u);
}

TEST_F(listfile, atmost100000items) {
    std::string text;
    for (int i = 0; i < maxlistitems + 5; i++) text += std::to_string(i) + "\n";
    items got = read(text);
    // The five surplus items are dropped from the end without a fatal box.
    ASSERT_EQ(got.size(), static_cast<size_t>(maxlistitems));
    EXPECT_EQ(got.back(), std::to_string(maxlistitems - 1));
}

TEST_F(listfile, writethenread) {
    items want = {"page00000.jpg", "cos00001.jpg", "a#b", "x"};
    std::vector<char*> list;
    for (auto& s : want) list.push_back(dupstring(s.c_str()));
    std::string name = path("book1.scr");
    writelistfile(name.c_str(), list.data(), static_cast<int>(list.size()));
    EXPECT_EQ(testsupport::readfile(name), "page00000.jpg\ncos00001.jpg\na#b\nx\n");
    int count = 0;
    char** back = readlistfile(name.c_str(), &count);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; i++) EXPECT_EQ(back[i], want[i]);
    freelist(back, count);
    for (char* s : list) memfree(s);
    // An uncreatable file writes nothing and is not an error.
    writelistfile(path("nodir/x.txt").c_str(), nullptr, 0);
    EXPECT_FALSE(std::filesystem::exists(path("nodir")));
}

TEST_F(listfile, wholefile) {
    // The explicit length keeps the bytes after the zero, where a plain C string would end.
    std::string bytes("ZED\0\x01\r\n", 7);
    dir.write("f.zed", bytes);
    int size = -1;
    unsigned char* p = readwholefile(path("f.zed").c_str(), &size);
    ASSERT_EQ(size, 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 7), bytes);
    memfree(p);
    dir.write("empty", "");
    // The size pointer may be null, and an empty file raises no fatal box.
    p = readwholefile(path("empty").c_str(), nullptr);
    memfree(p);
    std::string missing = path("missing.zed");
    try {
        readwholefile(missing.c_str(), &size);
        FAIL() << "no fatal box";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.text, "Error opening script file '" + missing + "'");
    }
}
