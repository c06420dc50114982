// Reads arbitrary bytes as the uninstaller reads an install folder's
// manifest and scripts. Whatever the bytes, a listed path is a path below
// the install folder, and a script line fits the reader's buffer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/installer/installcopy.h"
#include "tools/xtvun99/installed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const listedentry& e : readmanifest(text)) {
        if (e.path.empty()) std::abort();
        for (const std::string& c : e.path)
            if (c.empty() || c == "." || c == ".." || c.find_first_of("/\\:") != std::string::npos) std::abort();
    }
    for (const std::string& line : scriptlines(text, 1024)) {
        if (line.size() > 254) std::abort();
        std::string rest;
        std::string word = firstword(line, rest);
        if (word.size() + rest.size() > line.size()) std::abort();
        confinedpath(rest);
    }
    return 0;
}
