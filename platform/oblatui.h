// The publisher's product-registration library, whose entries are called by
// ordinal. The stand-in here is our own: ordinal 3 starts the library and
// ordinal 2, the registration, shows an information box over the caller's
// window. Tests install a library that records its calls.
#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace plat::oblatui {

struct library {
    virtual ~library() = default;
    // Calls the entry of that ordinal with its arguments; its result, or
    // nothing when the library has no such entry.
    virtual std::optional<intptr_t> call(int ordinal, const std::vector<intptr_t>& args) = 0;
};

// The stand-in.
struct standin final : library {
    std::optional<intptr_t> call(int ordinal, const std::vector<intptr_t>& args) override;
};

// For tests: keeps every call and answers 1.
struct recording final : library {
    std::vector<std::pair<int, std::vector<intptr_t>>> calls;
    std::optional<intptr_t> call(int ordinal, const std::vector<intptr_t>& args) override;
};

// nullptr restores the stand-in.
void set_library(library* l);
library& current();

// The registration entry's box: the flag 1 (asked for) or 0.
constexpr const char* registertitle = "Register";
const char* registertext(int flag);

}  // namespace plat::oblatui
