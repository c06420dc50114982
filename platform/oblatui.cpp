#include "platform/oblatui.h"

#include "platform/msgbox.h"

namespace plat::oblatui {
namespace {

library* installed = nullptr;

constexpr int ordinal_register = 2;
constexpr int ordinal_start = 3;

}  // namespace

const char* registertext(int flag) {
    return flag ? "Thank you for choosing Velmiria Dorn Figure Skating!\n\n"
                  "This copy needs no registration: it is yours to play. Have fun on the ice!"
                : "This copy of Velmiria Dorn Figure Skating needs no registration.";
}

std::optional<intptr_t> standin::call(int ordinal, const std::vector<intptr_t>& args) {
    switch (ordinal) {
    case ordinal_start: return 1;
    case ordinal_register: {
        int flag = args.size() > 1 && args[1] != 0 ? 1 : 0;
        msgbox().show(registertitle, registertext(flag), box_kind::ok);
        return 1;
    }
    default: return std::nullopt;
    }
}

std::optional<intptr_t> recording::call(int ordinal, const std::vector<intptr_t>& args) {
    calls.emplace_back(ordinal, args);
    return 1;
}

void set_library(library* l) { installed = l; }

library& current() {
    static standin fallback;
    return installed ? *installed : fallback;
}

}  // namespace plat::oblatui
