// A display card for the stand-in's driver list: a secondary driver with a
// GUID of its own, with or without a hardware 3D device.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ddraw.h"

inline plat::dddriver card(int n, bool hw = true) {
    plat::dddriver d;
    d.primary = false;
    d.guid.bytes[0] = static_cast<uint8_t>(n + 1);
    d.description = "Card " + std::to_string(n);
    d.hw3d = hw;
    return d;
}
