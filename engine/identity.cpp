/*
 * Reads the three-part installation identity from a text file and looks up registry values under a
 * key built from such parts. The two halves meet only through the caller, who passes the parts to
 * the registry readers.
 */
#include "engine/identity.h"

#include <string>

#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/window.h"
#include "platform/registry.h"

std::string setupcompany, setupproduct, setupthird;

namespace {

// The longest value the readers accept.
constexpr size_t maxregtext = 255;

// False only when the file ends before any character; a blank line gives true, and a last line
// without a line feed is kept.
bool readline(FILE* f, std::string& out) {
    out.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        out += static_cast<char>(c);
    }
    return any;
}

std::string readvalue(const char* company, const char* product, const char* third, const char* name) {
    std::string key = std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\") + company + "\\" + product + "\\" + third;
    std::optional<std::string> v = plat::registry::querystring(key, name);
    if (!v || v->size() > maxregtext) return {};
    return *v;
}

}  // namespace

void readidentity(FILE* f, std::string& company, std::string& product, std::string& third) {
    readline(f, company);
    readline(f, product);
    readline(f, third);
}

void readsetup() {
    dirstack_push("config");
    FILE* f = fopendata("setup.txt", "rt");
    if (!f) {
        // The pop comes first because errorbox does not return.
        dirstack_pop();
        errorbox("Error", "Can't read setup.txt");
    }
    readidentity(f, setupcompany, setupproduct, setupthird);
    dirstack_pop();
    std::fclose(f);
}

const char* reg_getinstallpath(const char* company, const char* product, const char* third) {
    // The returned pointer refers to this string, so it has to outlive the call.
    static std::string installpath;
    installpath = readvalue(company, product, third, "InstallPath");
    return installpath.c_str();
}

const char* reg_getcddatadir(const char* company, const char* product, const char* third) {
    static std::string cddatadir;
    cddatadir = readvalue(company, product, third, "CDDATADIR");
    return cddatadir.c_str();
}
