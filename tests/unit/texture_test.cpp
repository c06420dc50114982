/*
 * Checks the texture slots: which slot newtex hands out, how findtex matches names and shares a
 * slot, and how freetex counts references down until the texels go. Ids made through make() are
 * kept in held, one entry per reference, and TearDown frees them and then expects the usage
 * statistics to be back at zero. A test that takes or drops a reference must therefore keep held
 * in step.
 */
#include "engine/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/memory.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "platform/msgbox.h"
#include "scene/body.h"

namespace {

// A w x h texture (log2 sizes) whose texels the slot will own.
mat texmat(int logw, int logh, uint32_t flags = 0) {
    mat m{};
    m.mlogw = logw;
    m.mlogh = logh;
    m.mhflags = flags;
    m.nseq = 1;
    // Counted in texels of 2 bytes each: logs 3 and 3 give 64 texels, 128 bytes.
    int n = (1 << logw) * (1 << logh);
    m.mtexdata = static_cast<uint16_t*>(memalloc(n * 2));
    m.mpixels = m.mtexdata;
    return m;
}

struct texturetest : ::testing::Test {
    plat::transcript_msgbox boxes;
    std::vector<int> held;  // one reference each, dropped at the end

    void SetUp() override {
        plat::set_msgbox(&boxes);
        setfatalthrows(true);
        use3d = 0;
    }
    void TearDown() override {
        for (int id : held) freetex(id);
        EXPECT_EQ(gettexstats().curused, 0);
        EXPECT_EQ(gettexstats().curbytes, 0);
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
    }
    int make(const std::string& name, int logw = 3, int logh = 3) {
        mat m = texmat(logw, logh);
        int id = newtex(&m, name.c_str());
        EXPECT_EQ(m.mid, id);
        held.push_back(id);
        return id;
    }
    void drop(int id) {
        freetex(id);
        // Removes a single entry, so other references to the same id are still dropped by
        // TearDown. The id must be in held, because erasing end() is undefined.
        held.erase(std::find(held.begin(), held.end(), id));
    }
};

TEST_F(texturetest, lowestfreeslotisreused) {
    for (int i = 0; i < 6; i++) EXPECT_EQ(make("t" + std::to_string(i)), i);
    drop(5);
    EXPECT_EQ(make("again5"), 5);
    // Slot 4 is freed before slot 2, yet 2 is handed out first: the lowest number wins, not the
    // order of freeing.
    drop(4);
    drop(2);
    EXPECT_EQ(make("again2"), 2);
    EXPECT_EQ(make("again4"), 4);
    EXPECT_EQ(make("next"), 6);
}

TEST_F(texturetest, allslotsusedisfatal) {
    // 1 x 1 textures keep this cheap. They all share the name "t", as newtex takes a new slot
    // without looking for a match.
    for (int i = 0; i < maxtextures; i++) ASSERT_EQ(make("t", 0, 0), i);
    mat m{};
    try {
        newtex(&m, "one too many");
        FAIL() << "a slot past the end was handed out";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.title, "err");
        EXPECT_EQ(e.text, "outa textures");
    }
}

TEST_F(texturetest, namesarecaseexactandcut) {
    // The stored name is cut, but the name asked for is not, so all 70 letters miss while the
    // first 63 match.
    std::string longname(70, 'n');
    int id = make(longname);
    make("Ice.tga");
    EXPECT_EQ(std::string(texname(id)), longname.substr(0, maxtexname));

    struct lookup {
        std::string name;
        int found;
    } cases[] = {{longname, 0}, {longname.substr(0, 63), 1}, {"Ice.tga", 1}, {"ice.tga", 0}, {"ICE.TGA", 0}};
    for (const auto& c : cases) {
        mat out{};
        // No slot has a negative id, so -7 shows whether a failed lookup wrote to out.
        out.mid = -7;
        EXPECT_EQ(findtex(&out, c.name.c_str()), c.found) << c.name;
        if (c.found) {
            held.push_back(out.mid);  // findtex added a reference
            EXPECT_GE(out.mid, 0);
        } else {
            EXPECT_EQ(out.mid, -7);  // left alone
        }
    }
}

TEST_F(texturetest, referencecountsandstatistics) {
    mat m = texmat(4, 5, HAS565);  // 16 x 32
    m.nseq = 3;
    int id = newtex(&m, "movie.565");
    // 1024 bytes; the three frames of nseq do not multiply the size.
    EXPECT_EQ(gettexstats().curbytes, 16 * 32 * 2);
    EXPECT_EQ(gettexstats().curused, 1);

    mat shared{};
    ASSERT_EQ(findtex(&shared, "movie.565"), 1);
    EXPECT_EQ(shared.mid, id);
    EXPECT_EQ(shared.mtexdata, m.mtexdata);
    EXPECT_EQ(texrefs(id), 2);
    ASSERT_NE(texheader(&shared), nullptr);
    EXPECT_EQ(texheader(&shared)->nseq, 3);

    freetex(id);
    EXPECT_EQ(texrefs(id), 1);
    EXPECT_EQ(gettexstats().curused, 1);
    freetex(id);  // the last reference frees the texels
    EXPECT_EQ(gettexstats().curused, 0);
    EXPECT_EQ(gettexstats().curbytes, 0);
    // The maxima are not lowered by freeing, and earlier tests in the same process may have raised
    // them, hence "at least".
    EXPECT_GE(gettexstats().maxbytes, 16 * 32 * 2);
    EXPECT_GE(gettexstats().maxused, 1);

    // A freed slot hands out nothing of the texture it held.
    EXPECT_EQ(texheader(&shared), nullptr);
    mat out{};
    EXPECT_EQ(findtex(&out, "movie.565"), 0);

    try {
        freetex(id);
        FAIL() << "a free slot was freed again";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.title, "err");
        EXPECT_EQ(e.text, "free too much tex, id " + std::to_string(id));
    }
}

}  // namespace
