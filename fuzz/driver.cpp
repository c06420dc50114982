// A small stand-alone fuzz driver: replays every seed of a corpus folder,
// then feeds mutations of them (bit flips, byte changes, cuts, repeats) to
// LLVMFuzzerTestOneInput for DORN_FUZZ_SECONDS (default 5) seconds.
// Deterministic: the mutations come from a fixed seed.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "engine/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using bytes = std::vector<uint8_t>;

std::vector<bytes> loadcorpus(const char* dir) {
    std::vector<bytes> seeds;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    // Directory order is unspecified; sorting gives each seed the same index in each run, which
    // the fixed random sequence relies on.
    std::sort(files.begin(), files.end());
    for (auto& p : files) {
        std::ifstream f(p, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // One empty input keeps the later modulo by seeds.size() from dividing by zero.
    if (seeds.empty()) seeds.push_back({});
    return seeds;
}

// Only fatal_error is caught; an abort or another exception ends the process, which is how a
// failure shows.
void runone(const bytes& b) {
    try {
        LLVMFuzzerTestOneInput(b.data(), b.size());
    } catch (const fatal_error&) {
        // A refusal with the program's own message is a correct answer.
    }
}

// Works on a copy and applies one to eight random edits in a row. Edits that need bytes do nothing
// on an empty input, so one cut to nothing stays empty.
bytes mutate(const bytes& in, std::mt19937& rng) {
    bytes b = in;
    int n = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < n; i++) {
        switch (rng() % 6) {
        case 0:
            if (!b.empty()) b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1:
            if (!b.empty()) b[rng() % b.size()] = static_cast<uint8_t>(rng());
            break;
        case 2:
            // The new length is 0 to size - 1, so this always shortens.
            if (!b.empty()) b.resize(rng() % b.size());
            break;
        case 3: {
            // Edge values of signed and unsigned bytes.
            static const uint8_t special[] = {0, 1, 0x7f, 0x80, 0xff};
            if (!b.empty()) b[rng() % b.size()] = special[rng() % 5];
            break;
        }
        case 4:
            if (!b.empty() && b.size() < (1u << 20)) {
                size_t at = rng() % b.size(), len = 1 + rng() % std::min<size_t>(64, b.size() - at);
                b.insert(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at),
                         b.begin() + static_cast<long>(at + len));
            }
            break;
        default:
            if (b.size() >= 4) {
                // The start is at most size - 4, so all four bytes fit. They are written low byte
                // first: 258 becomes 2, 1, 0, 0. A third of the values are all ones; the rest
                // reach just past the 16-bit range.
                size_t at = rng() % (b.size() - 3);
                uint32_t v = rng() % 3 == 0 ? 0xffffffffu : static_cast<uint32_t>(rng() % 70000);
                for (int k = 0; k < 4; k++) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
            }
            break;
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUSDIR\n", argv[0]);
        return 2;
    }
    // Set before the first input, or a fatal box would exit the driver.
    setfatalthrows(true);
    std::vector<bytes> seeds = loadcorpus(argv[1]);
    for (auto& s : seeds) runone(s);
    double seconds = 5;
    // Text that is not a number reads as 0, which leaves only the seed replay.
    if (const char* e = std::getenv("DORN_FUZZ_SECONDS")) seconds = std::atof(e);
    std::mt19937 rng(12345);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        // Each mutation starts from an original seed, so edits do not pile up between runs. The
        // sequence is fixed, but how far it gets depends on the machine's speed.
        runone(mutate(seeds[rng() % seeds.size()], rng));
        runs++;
    }
    std::printf("%s: %zu seeds, %ld mutated runs, no crash\n", argv[0], seeds.size(), runs);
    return 0;
}
