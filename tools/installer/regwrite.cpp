/*
 * Creates, fills and removes the registry key named by the three identity parts, turning failures
 * into boxes or a 0 result. reg_setstring works only on a key that exists, so a new install has to
 * call reg_makekey before it.
 */
#include "tools/installer/regwrite.h"

#include "platform/registry.h"
#include "tools/installer/toolbox.h"
#include "tools/installer/toolconfig.h"

namespace {

const std::string machine = "HKEY_LOCAL_MACHINE\\";

}  // namespace

void reg_makekey(const std::string& company, const std::string& product, const std::string& third) {
    std::string key = machine + "Software";
    if (!plat::registry::createkey(key)) msgbox("Error", "Open Key Fail");
    for (const std::string* part : {&company, &product, &third}) {
        key += "\\" + *part;
        // The number in the box is the length of the part: a failed level "ABC" reads "Key
        // Fail:ABC 3".
        if (!plat::registry::createkey(key)) msgbox("Error", "Key Fail:%s %d", part->c_str(), static_cast<int>(part->size()));
    }
}

int reg_setstring(const std::string& company, const std::string& product, const std::string& third,
                  const std::string& name, const std::string& text) {
    std::string key = installkey(company, product, third);
    if (!plat::registry::openkey(key)) {
        // installkey starts with the same root text as machine, so cutting that many characters
        // leaves "Software\..." for the box.
        msgbox("Error", "Couldn't Open Key:%s", key.substr(machine.size()).c_str());
        return 0;
    }
    return plat::registry::setstring(key, name, text) ? 1 : 0;
}

int deleteinstallkey(const std::string& company, const std::string& product, const std::string& third) {
    if (company.empty() || product.empty() || third.empty()) return 0;
    if (!plat::registry::openkey(machine + "SOFTWARE")) return 0;
    return plat::registry::deletekey(installkey(company, product, third)) ? 1 : 0;
}
