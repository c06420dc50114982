/*
 * Reads the three identity lines and joins them into the registry key's path.
 */
#include "tools/installer/toolconfig.h"

#include <cstdio>

#include "platform/paths.h"

namespace {

void readline(FILE* f, std::string& out) {
    out.clear();
    // c is an int so that EOF stays distinct from a byte of value 255. At the end of the file out
    // simply stays empty.
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') out += static_cast<char>(c);
}

}  // namespace

bool readconfigtxt(std::string& company, std::string& product, std::string& third) {
    FILE* f = plat::openfile("config.txt", "rt");
    if (!f) return false;
    readline(f, company);
    readline(f, product);
    readline(f, third);
    std::fclose(f);
    return true;
}

std::string installkey(const std::string& company, const std::string& product, const std::string& third) {
    return "HKEY_LOCAL_MACHINE\\Software\\" + company + "\\" + product + "\\" + third;
}
