/*
 * Checks that the setup file and the registry values end up in the right strings, using a
 * temporary folder as both data root and registry store. The fixture redirects both before a test
 * runs and makes fatal boxes throw, so a failing read can be caught and its text compared.
 * Afterwards it turns the throwing and the box recorder off again.
 */
#include "engine/identity.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/dirstack.h"
#include "engine/window.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "tests/support/testsupport.h"

namespace {

struct identity : testing::Test {
    plat::transcript_msgbox boxes;
    testsupport::tempdir dir;
    void SetUp() override {
        plat::set_msgbox(&boxes);
        setfatalthrows(true);
        // The registry has to point into the temporary folder before a key is touched, so that
        // keys created by one test are gone for the next.
        setenv("DORN_REGISTRY", (dir.str() + "/registry").c_str(), 1);
        setdataroot(dir.str().c_str());
        dir.write("data/x", "");
        dirstack_chdir("");
    }
    void TearDown() override {
        unsetenv("DORN_REGISTRY");
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
    }
};

}  // namespace

TEST_F(identity, setuplinesarereadwhole) {
    std::string longline(70, 'p');
    struct {
        std::string file, company, product, third;
    } cases[] = {
        {"Halvorn\nDorn Skating\nSkate\n", "Halvorn", "Dorn Skating", "Skate"},
        {"Halvorn\r\nDorn Skating\r\nSkate\r\n", "Halvorn", "Dorn Skating", "Skate"},
        {"Halvorn\nDorn\n", "Halvorn", "Dorn", ""},
        {"Halvorn\n" + longline + "\nThird", "Halvorn", longline, "Third"},
        {std::string(62, 'c') + "\nb\nc\n", std::string(62, 'c'), "b", "c"},
        {"", "", "", ""},
    };
    for (auto& c : cases) {
        dir.write("data/CONFIG/Setup.txt", c.file);
        readsetup();
        EXPECT_EQ(setupcompany, c.company);
        EXPECT_EQ(setupproduct, c.product);
        EXPECT_EQ(setupthird, c.third);
        EXPECT_EQ(dirstack_depth(), 0);
    }
}

TEST_F(identity, missingsetupisfatal) {
    try {
        // No Setup.txt was written for this test, so the read has to throw. The depth check at the
        // end shows that the folder stack is unwound on this path too.
        readsetup();
        FAIL() << "no fatal box";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.title, "Error");
        EXPECT_EQ(e.text, "Can't read setup.txt");
    }
    EXPECT_EQ(dirstack_depth(), 0);
}

TEST_F(identity, registryreaders) {
    EXPECT_STREQ(reg_getinstallpath("Halvorn", "Dorn", "Skate"), "");
    std::string key = "HKEY_LOCAL_MACHINE\\Software\\Halvorn\\Dorn\\Skate";
    ASSERT_TRUE(plat::registry::createkey(key));
    ASSERT_TRUE(plat::registry::setstring(key, "InstallPath", "C:\\GAMES\\DORN"));
    ASSERT_TRUE(plat::registry::setstring(key, "CDDATADIR", std::string(255, 'd')));
    EXPECT_STREQ(reg_getinstallpath("halvorn", "DORN", "skate"), "C:\\GAMES\\DORN");
    EXPECT_EQ(std::string(reg_getcddatadir("Halvorn", "Dorn", "Skate")), std::string(255, 'd'));
    // 255 characters still come back whole; one more gives an empty string, not a shortened one.
    ASSERT_TRUE(plat::registry::setstring(key, "CDDATADIR", std::string(256, 'd')));
    EXPECT_STREQ(reg_getcddatadir("Halvorn", "Dorn", "Skate"), "");
    EXPECT_STREQ(reg_getinstallpath("Halvorn", "Dorn", "Other"), "");
}
