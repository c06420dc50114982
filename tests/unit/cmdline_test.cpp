#include "platform/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using args = std::vector<std::string>;

TEST(cmdline, splitsbythewindowsruntimerules) {
    struct splitcase {
        const char* line;
        args expected;
    };
    const splitcase cases[] = {
        {"", {}},
        {"   ", {}},
        {"dorn.exe", {"dorn.exe"}},
        {"\"C:\\GAMES\\DORN\\dorn.exe\"", {"C:\\GAMES\\DORN\\dorn.exe"}},
        // The program name keeps its backslashes and ends at its quote.
        {"\"C:\\My Games\\x.exe\"tail a", {"C:\\My Games\\x.exe", "tail", "a"}},
        {"C:\\x\\xtvun99.exe Zeb Games,Dorn Skating,Version1", {"C:\\x\\xtvun99.exe", "Zeb", "Games,Dorn", "Skating,Version1"}},
        {"p \"a b\"  \tc", {"p", "a b", "c"}},
        {"p a\"b c\"d", {"p", "ab cd"}},
        // Backslashes before a quote: 2n give n and a quote that groups,
        // 2n+1 give n and a literal quote; others stay as they are.
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},
        {"p a\\\"b", {"p", "a\"b"}},
        {"p a\\\\b", {"p", "a\\\\b"}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        {"p \"\"", {"p", ""}},
        {"\"unclosed name", {"unclosed name"}},
    };
    for (const splitcase& c : cases) EXPECT_EQ(plat::splitcommandline(c.line), c.expected) << c.line;
}

}  // namespace
