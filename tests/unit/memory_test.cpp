/*
 * Checks the allocator: zeroed and resized blocks, null and zero-size requests, the exact texts of
 * fatal errors, and the statistics hook. The fixture sends message boxes to a transcript and turns
 * fatal errors into exceptions, so fataltext can hand a failing call's text back to the test. Both
 * settings are global, so TearDown undoes them.
 */
#include "engine/memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/window.h"
#include "platform/msgbox.h"
#include "tests/support/testsupport.h"

namespace {

struct memory : testing::Test {
    plat::transcript_msgbox boxes;
    void SetUp() override {
        plat::set_msgbox(&boxes);
        setfatalthrows(true);
    }
    void TearDown() override {
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
    }
};

using testsupport::fataltext;

int statscalls = 0;
texturestats fakestats() {
    statscalls++;
    return {4, 3, 2, 1};
}

}  // namespace

TEST_F(memory, blocksgrowandkeeptheircontents) {
    auto* p = static_cast<char*>(memcalloc(64));
    for (int i = 0; i < 64; i++) EXPECT_EQ(p[i], 0);
    std::memcpy(p, "skate", 6);
    p = static_cast<char*>(memrealloc(p, 1 << 20));
    EXPECT_STREQ(p, "skate");
    // Shrinking to 3 bytes cuts off the terminator, so the block can now be compared only by
    // length.
    p = static_cast<char*>(memrealloc(p, 3));
    EXPECT_EQ(std::memcmp(p, "ska", 3), 0);
    memfree(p);
    void* q = memrealloc(nullptr, 16);
    EXPECT_NE(q, nullptr);
    memfree(q);
    memfree(nullptr);
    void* z = memalloc(0);
    EXPECT_NE(z, nullptr);
    EXPECT_EQ(returnzero(z), 0);
    memfree(z);
}

TEST_F(memory, failuresarefatalwiththeirtexts) {
    EXPECT_EQ(fataltext([] { memalloc(-5); }), "err,|cant alloc:-5");
    EXPECT_EQ(fataltext([] { memcalloc(-1); }), "err,|cant alloc:-1");
    EXPECT_EQ(fataltext([] { memrealloc(nullptr, -1); }), "err|cant old = 0 ralloc lasterr = 0000000c 12");
    void* p = memalloc(8);
    EXPECT_EQ(fataltext([p] { memrealloc(p, -1); }), "err|cant alloc ralloc lasterr = 0000000c 12");
    memfree(p);
}

TEST_F(memory, statsaskthetexturecache) {
    // This call comes before the hook is set, so the count of 1 below belongs to the second one.
    memstats();
    setmemstatshook(fakestats);
    memstats();
    EXPECT_EQ(statscalls, 1);
    setmemstatshook(nullptr);
}
