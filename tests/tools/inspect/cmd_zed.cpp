// inspect zed pack|unpack IN OUT: packs a file into one .zed block, or
// unpacks one block.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scene/zed.h"
#include "tests/tools/inspect/inspect.h"

namespace {

// Adds the zed command to the inspection tool. The input is read whole into memory and packed or
// unpacked there, and the output is opened after that has succeeded, so a damaged block leaves an
// existing output file as it was. Failures go through inspectfail, whose 1 becomes the exit
// status.
bool readbytes(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

bool writebytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing here brings out a write error that buffering would hide until the destructor, where
    // nobody could report it.
    return bool(f.flush());
}

int run(const std::vector<std::string>& args) {
    if (args.size() != 3 || (args[0] != "pack" && args[0] != "unpack"))
        return inspectfail("usage: inspect zed pack|unpack IN OUT");
    std::vector<uint8_t> in, out;
    if (!readbytes(args[1], in)) return inspectfail("can't open " + args[1]);
    if (args[0] == "pack") {
        // zed_pack takes an int length, so larger inputs must be turned away before the cast
        // below.
        if (in.size() > 0x7FFFFFFF) return inspectfail(args[1] + " is too large");
        out = zed_pack(in.data(), int(in.size()));
    } else if (!zed_unpack(in.data(), in.size(), out)) {
        return inspectfail("damaged zed block '" + args[1] + "'");
    }
    if (!writebytes(args[2], out)) return inspectfail("can't write " + args[2]);
    return 0;
}

const bool registered = registercommand({"zed", "pack|unpack IN OUT", "packs a file into a .zed block or unpacks one", run});

}  // namespace
