// Builds small LightWave object files (FORM LWOB) for the object tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace lwotest {

inline std::string be16(uint16_t v) { return {char(v >> 8), char(v & 0xff)}; }
inline std::string be32(uint32_t v) { return be16(uint16_t(v >> 16)) + be16(uint16_t(v)); }
inline std::string f32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return be32(u);
}
inline std::string vec3(float x, float y, float z) { return f32(x) + f32(y) + f32(z); }
// Zero-terminated and padded to an even length.
inline std::string str(const std::string& s) {
    std::string b = s + '\0';
    if (b.size() & 1) b += '\0';
    return b;
}
inline std::string chunk(const char* tag, const std::string& data) { return tag + be32(uint32_t(data.size())) + data; }
inline std::string sub(const char* tag, const std::string& data) { return tag + be16(uint16_t(data.size())) + data; }
inline std::string form(const std::string& chunks) { return "FORM" + be32(uint32_t(chunks.size() + 4)) + "LWOB" + chunks; }

struct object {
    std::string pnts, pols;
    std::vector<std::string> names;
    std::vector<std::string> surfs;  // SURF chunk bodies after the name
    std::string extra;               // more chunks, appended last

    int point(float x, float y, float z) {
        pnts += vec3(x, y, z);
        return int(pnts.size() / 12) - 1;
    }
    // A polygon of any size; surface numbers are 1-based as in the file.
    void poly(std::initializer_list<int> idx, int surf) {
        pols += be16(uint16_t(idx.size()));
        for (int i : idx) pols += be16(uint16_t(i));
        pols += be16(uint16_t(surf));
    }
    void tri(int a, int b, int c, int surf = 1) { poly({a, b, c}, surf); }
    // A surface with its sub-chunks; returns its 1-based number.
    int surface(const std::string& name, const std::string& subs = "") {
        names.push_back(name);
        surfs.push_back(subs);
        return int(names.size());
    }
    std::string bytes() const {
        std::string srfs;
        for (auto& n : names) srfs += str(n);
        std::string c = chunk("PNTS", pnts) + chunk("SRFS", srfs) + chunk("POLS", pols);
        for (size_t i = 0; i < names.size(); i++) c += chunk("SURF", str(names[i]) + surfs[i]);
        return form(c + extra);
    }
};

// A cube from -1 to 1, 12 triangles facing outwards, all on surface 1.
inline object cube(const std::string& subs = "") {
    object o;
    for (int i = 0; i < 8; i++) o.point(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f);
    o.surface("cube", subs);
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto& q : quads) {
        o.tri(q[0], q[1], q[2]);
        o.tri(q[0], q[2], q[3]);
    }
    return o;
}

inline std::vector<uint8_t> asbytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace lwotest
