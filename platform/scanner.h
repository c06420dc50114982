// Scanning one picture. The real backend is SANE: the device named by
// DORN_SCANNER, else the first one SANE lists, scanned in colour at 8 bits
// a channel over its whole area, at the highest resolution at which that
// fits the size asked for. Tests install a scripted scanner, or point
// SANE_CONFIG_DIR at a folder that enables SANE's own test device.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// A packed device-independent bitmap: a 40-byte header (size, width,
// height, planes, bit count, compression, ...; little-endian), a grey
// colour table of 256 entries for 8 bits, then the rows bottom-up, each
// padded to a multiple of 4 bytes. 24-bit pixels are blue, green, red.
constexpr int dibheadersize = 40;
// rows: height rows of width pixels top-down, packed (3 bytes a pixel for
// 24 bits in the order blue, green, red; 1 byte for 8 bits).
std::vector<uint8_t> packdib(int width, int height, int bits, const uint8_t* rows);

struct scanner_backend {
    virtual ~scanner_backend() = default;
    // Whether a scanner is there to be used.
    virtual bool available() = 0;
    // Scans one picture into a packed bitmap, at most maxwidth x maxheight
    // where the device allows (0: any size); false when nothing was
    // acquired (the reason in error).
    virtual bool acquire(std::vector<uint8_t>& dib, std::string& error, int maxwidth, int maxheight) = 0;
};

// Gives the bitmap set by the test (none: not available).
struct scripted_scanner final : scanner_backend {
    bool present = true;
    bool fail = false;
    std::vector<uint8_t> picture;
    int scans = 0;
    bool available() override { return present; }
    bool acquire(std::vector<uint8_t>& dib, std::string& error, int maxwidth, int maxheight) override;
};

// nullptr restores the SANE backend.
void set_scanner(scanner_backend* b);
scanner_backend& scanner();

}  // namespace plat
