#include "tests/support/testsupport.h"

#include "engine/window.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

tempdir::tempdir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dorntest.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path = tmpl;
}

tempdir::~tempdir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::filesystem::path tempdir::write(const std::string& rel, const std::string& bytes) const {
    std::filesystem::path p = path / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << bytes;
    return p;
}

std::string readfile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string fataltext(const std::function<void()>& f) {
    try {
        f();
    } catch (const fatal_error& e) {
        return e.title + "|" + e.text;
    }
    return "no fatal box";
}

}  // namespace testsupport
