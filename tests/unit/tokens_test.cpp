/*
 * Checks the tokenizer that reads a text file line by line and splits it at blanks. Its stream,
 * tokfile, and its current line, tokline, are globals shared by the tok_ calls, so the fixture
 * closes the stream after each test.
 */
#include "engine/tokens.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/window.h"
#include "platform/msgbox.h"
#include "tests/support/testsupport.h"

namespace {

struct tokens : testing::Test {
    plat::transcript_msgbox boxes;
    testsupport::tempdir dir;
    void SetUp() override {
        plat::set_msgbox(&boxes);
        setfatalthrows(true);
        setenv("DORN_REGISTRY", (dir.str() + "/registry").c_str(), 1);
    }
    void TearDown() override {
        tok_close();
        unsetenv("DORN_REGISTRY");
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
    }
    void open(const std::string& text) { tok_open(dir.write("t.txt", text).c_str()); }
};

}  // namespace

TEST_F(tokens, tokensacrosslines) {
    open("  first\tsecond\r\n\r\nthird   \nlast");
    std::vector<std::string> got;
    while (char* t = tok_next()) got.push_back(t);
    EXPECT_EQ(got, (std::vector<std::string>{"first", "second", "third", "last"}));
    EXPECT_EQ(tok_next(), nullptr);
    EXPECT_EQ(tok_next(), nullptr);
}

TEST_F(tokens, restofline) {
    open("Key   path with blanks  \r\nLast\r\nnext line\n");
    EXPECT_STREQ(tok_next(), "Key");
    // Blanks before the rest are skipped and those after it kept; the line end is dropped.
    EXPECT_STREQ(tok_restofline(), "path with blanks  ");
    EXPECT_STREQ(tok_next(), "Last");
    EXPECT_STREQ(tok_restofline(), "");
    EXPECT_STREQ(tok_next(), "next");
    // Moving past the last line leaves tokline empty, so the next tok_next finds nothing.
    tok_nextline();
    EXPECT_STREQ(tokline, "");
    EXPECT_EQ(tok_next(), nullptr);
}

TEST_F(tokens, longlinesareread299atatime) {
    // The 299 letters fill one read exactly, so the word is split there and "bcd" comes back as a
    // token of its own.
    std::string line(299, 'a');
    open(line + "bcd e\n");
    EXPECT_EQ(std::string(tok_next()), line);
    EXPECT_STREQ(tok_next(), "bcd");
    EXPECT_STREQ(tok_next(), "e");
}

TEST_F(tokens, missingfileisfatal) {
    std::string name = dir.str() + "/nothere.txt";
    try {
        tok_open(name.c_str());
        FAIL() << "no fatal box";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.title, "err");
        EXPECT_EQ(e.text, "can't open tokfile " + name);
    }
}

TEST_F(tokens, callerscanhandtheirownstream) {
    tokfile = std::fopen(dir.write("s.lws", "LWSC\n1\n").c_str(), "rb");
    ASSERT_NE(tokfile, nullptr);
    // Drops any line left from an earlier file, so that reading starts with the new stream.
    tok_resetline();
    EXPECT_STREQ(tok_next(), "LWSC");
    EXPECT_STREQ(tok_next(), "1");
}
