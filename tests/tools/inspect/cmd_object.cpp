// inspect object FILE.lwo OUT.obj: loads a LightWave object into a body as
// the game does (in the object's folder, so that its pictures are found) and
// writes its vertices, texture coordinates and triangles, one group per
// surface, as Wavefront OBJ.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene/body.h"
#include "tests/tools/inspect/inspect.h"

namespace {

bool writeobj(const std::string& path, const body& b) {
    std::ofstream out(path);
    if (!out) return false;
    out << "# " << b.name << ": " << b.nvert << " vertices, " << b.nface << " triangles, " << b.ngroup
        << " surfaces\n";
    out << "# vt are the body's texels as stored: v grows downwards in the picture\n";
    out.precision(9);
    for (int v = 0; v < b.nvert; v++) {
        const vec& p = b.verts[0][v];
        out << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    }
    for (int v = 0; v < b.nvert; v++) out << "vt " << b.texels[v].u << ' ' << b.texels[v].v << '\n';
    for (int g = 0; g < b.ngroup; g++) {
        const group& gr = b.groups[g];
        out << "g " << b.matnames[gr.matidx] << '\n';
        for (int k = gr.face; k < gr.face + gr.nface; k++) {
            out << 'f';
            for (uint32_t i : b.faces[k].v) out << ' ' << i + 1 << '/' << i + 1;
            out << '\n';
        }
    }
    return bool(out.flush());
}

int run(const std::vector<std::string>& args) {
    if (args.size() != 2) return inspectfail("usage: inspect object FILE.lwo OUT.obj");
    std::string folder, name;
    splitpath(args[0], folder, name);
    std::filesystem::path outpath = std::filesystem::absolute(args[1]);
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    if (ec) return inspectfail("can't enter " + folder);
    int b = loadbody(name.c_str());
    if (!writeobj(outpath.string(), bodies[b])) return inspectfail("can't write " + outpath.string());
    clearbodymark();
    freebodies();
    return 0;
}

const bool registered = registercommand(
    {"object", "FILE.lwo OUT.obj", "loads an object into a body and writes it as Wavefront OBJ", run});

}  // namespace
