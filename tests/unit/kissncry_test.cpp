// Kiss-and-cry on the sample data: the marks revealed on the virtual clock
// with their spoken numbers, the cards and the name drawn, the crowd and its
// fade, the place, the way back offered and where leaving goes.
#include "game/kissncry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/dirstack.h"
#include "engine/music.h"
#include "engine/sound.h"
#include "engine/window.h"
#include "game/face.h"
#include "game/snapshot.h"
#include "platform/audio.h"
#include "platform/window.h"
#include "scene/imagefile.h"
#include "tests/unit/tournament.h"

namespace {

using tournament::enter;
using tournament::g;
using tournament::leavefor;
using tournament::textureof;

const auto* env = testing::AddGlobalTestEnvironment(new tournament::environment);

struct kissncry : testing::Test {
    void SetUp() override {
        ASSERT_NE(g, nullptr);
        for (float& j : judges) j = 5.0f;
        roundnum = 0;
        compete = 0;
        page3 = 0;
        playername = "MIA";
        tournament::rivals(44.0f, 42.0f, 41.0f);
    }
    void TearDown() override {
        freefacepicture();
        if (curstate == 10) leavefor(0);
    }
    static uint32_t now() { return gettime(); }
};

// The glyph widths of num24.tsp, digits 0..9 then the point.
std::vector<int> digitwidths() {
    tspsprite* set = nullptr;
    dirstack_push("helperobj");
    int n = readtsp(&set, "num24.tsp");
    dirstack_pop();
    std::vector<int> w;
    for (int i = 0; i < n; i++) w.push_back(set[i].width);
    freetsp(set, n);
    return w;
}

// The columns of a card that are not white: [first, last], or (-1, -1).
std::pair<int, int> inkedcolumns(const tournament::texels& t, uint16_t white) {
    int first = -1, last = -1;
    for (int x = 0; x < t.w; x++)
        for (int y = 0; y < t.h; y++)
            if (t.at(x, y) != white) {
                if (first < 0) first = x;
                last = x;
            }
    return {first, last};
}

TEST(kissncrymarks, eachmarksaysitsownnumber) {
    for (int k = 0; k <= 20; k++) {
        char text[8];
        std::snprintf(text, sizeof text, "%d.%d", 4 + k / 10, k % 10);
        EXPECT_EQ(kissncry_scoresound(text), 46 + k) << text;
    }
    for (const char* none : {"3.9", "6.1", "9.9", "", "5", "5,6", ".56", "x.5"})
        EXPECT_EQ(kissncry_scoresound(none), -1) << none;
}

// The first mark 2.3 s after the screen opens, the next ones 1.3 s apart,
// the total with the eighth; each card drawn with the digits' glyphs.
TEST_F(kissncry, themarkscomeoutonthevirtualclock) {
    const float marks[8] = {5.6f, 4.3f, 6.0f, 5.0f, 4.8f, 5.9f, 5.2f, 4.4f};
    for (int i = 0; i < 8; i++) judges[i] = marks[i];
    uint32_t opened = now();
    enter(10);
    std::vector<uint32_t> revealed;
    std::vector<std::string> texts;
    uint32_t framestart = opened;
    int seen = 1;
    g->run(600, [&](int) {
        if (kisscry.nextjudge != seen) {
            revealed.push_back(framestart);
            texts.push_back(kisscry.scoretext);
            seen = kisscry.nextjudge;
        }
        framestart = now();
        return !kisscry.done;
    });
    ASSERT_TRUE(kisscry.done);
    ASSERT_EQ(revealed.size(), 8u);
    const uint32_t frame = 34;  // a frame at 30 a second, rounded up
    EXPECT_GT(revealed[0] - opened, firstreveal);
    EXPECT_LE(revealed[0] - opened, firstreveal + frame);
    for (size_t i = 1; i < revealed.size(); i++) {
        EXPECT_GT(revealed[i] - revealed[i - 1], revealgap) << i;
        EXPECT_LE(revealed[i] - revealed[i - 1], revealgap + frame) << i;
    }
    // The number drawn last is the total, drawn with the eighth mark.
    EXPECT_EQ(texts.back(), "41.2");
    EXPECT_FLOAT_EQ(kisscry.total, 41.2f);
    EXPECT_FLOAT_EQ(scoreavg, 41.2f / 8);

    // Cards show three characters from x 1, the total four from x 10, each
    // glyph of num24.tsp advancing by its width on white.
    std::vector<int> w = digitwidths();
    ASSERT_EQ(w.size(), 11u);
    auto drawnwidth = [&w](const char* text) {
        int width = 0;
        for (const char* c = text; *c; c++) width += w[size_t(*c == '.' ? 10 : *c - '0')];
        return width;
    };
    const char* const shown[8] = {"5.6", "4.3", "6.0", "5.0", "4.8", "5.9", "5.2", "4.4"};
    tournament::texels first = textureof("judge1.lwo", "judge1");
    ASSERT_NE(first.pixels, nullptr);
    const uint16_t white = first.at(0, 0);  // column 0 is left white
    for (int n = 1; n <= 8; n++) {
        std::string obj = "judge" + std::to_string(n);
        tournament::texels t = textureof((obj + ".lwo").c_str(), obj.c_str());
        ASSERT_NE(t.pixels, nullptr);
        int width = drawnwidth(shown[n - 1]);
        auto [lo, hi] = inkedcolumns(t, white);
        EXPECT_GE(lo, 1) << obj;
        EXPECT_LT(hi, 1 + width) << obj;
        EXPECT_GT(hi, 1 + width - w[0]) << obj << ": the last digit is drawn";
        for (int x = 0; x < t.w; x++) EXPECT_EQ(t.at(x, 0), white) << obj << ": the top rows stay white";
    }
    tournament::texels total = textureof("ovrallscr.lwo", "ovrallscr");
    int width = drawnwidth("41.2");
    auto [lo, hi] = inkedcolumns(total, white);
    EXPECT_GE(lo, 10);
    EXPECT_LT(hi, 10 + width);
    EXPECT_GT(hi, 10 + width - w[0]);
}

// A lowscore below 4.0 shows and counts as 4.0 for every judge.
TEST_F(kissncry, amarkbelowfourshowsandcountsasfour) {
    for (float& j : judges) j = 3.2f;
    judges[7] = 4.0f;
    enter(10);
    for (float s : kisscry.shown) EXPECT_FLOAT_EQ(s, 4.0f);
    EXPECT_FLOAT_EQ(kisscry.total, 32.0f);
    EXPECT_FLOAT_EQ(scoreavg, 4.0f);
}

// The name plate changes only where the name is drawn: from x 0, y 10,
// twelve24.tsp glyphs at their width.
TEST_F(kissncry, thenameisdrawnontheplatefromitsleftedge) {
    playername = "";
    enter(10);
    tournament::texels t = textureof("kncname.lwo", "kncname");
    ASSERT_NE(t.pixels, nullptr);
    std::vector<uint16_t> plain(t.pixels, t.pixels + t.w * t.h);
    leavefor(0);
    playername = "MIA";
    enter(10);
    t = textureof("kncname.lwo", "kncname");
    int right = -1, top = t.h, changed = 0;
    for (int y = 0; y < t.h; y++)
        for (int x = 0; x < t.w; x++)
            if (t.at(x, y) != plain[size_t(y * t.w + x)]) {
                changed++;
                right = std::max(right, x);
                top = std::min(top, y);
            }
    EXPECT_GT(changed, 30);
    EXPECT_GE(top, 10);
    EXPECT_LT(right, 3 * 24);  // three capitals of an 18-point font
}

// The applause loops on its own channel while the marks come out; leaving
// fades it over 15 steps of 100 ms and stops it.
TEST_F(kissncry, thecrowdloopsandfadesawayonthewayout) {
    enter(10);
    int crowd = kisscry.crowdchannel;
    ASSERT_GE(crowd, 0);
    uint32_t bits = 0;
    ASSERT_TRUE(plat::audio().status(soundchannelvoice(crowd), bits));
    EXPECT_TRUE(bits & plat::status_playing);
    EXPECT_TRUE(bits & plat::status_looping);
    kisscry.done = 1;  // no marks: the crowd alone
    g->run(100);       // the cheer at the start is over

    g->audio.keep = true;
    g->audio.kept.clear();
    uint32_t before = now();
    kissncry_fadecrowd();
    uint32_t took = now() - before;
    g->audio.keep = false;
    EXPECT_GE(took, 1500u);
    EXPECT_LT(took, 1600u);
    EXPECT_EQ(kisscry.crowdchannel, -1);
    EXPECT_EQ(Sound_IsPlaying(crowd), 0);

    // Its level in the first and the last tenth of a second of the fade.
    auto level = [&](size_t from, size_t frames) {
        double sum = 0;
        for (size_t i = from * 2; i < (from + frames) * 2 && i < g->audio.kept.size(); i++)
            sum += double(g->audio.kept[i]) * g->audio.kept[i];
        return std::sqrt(sum / double(frames * 2));
    };
    const size_t tenth = plat::mixrate / 10;
    ASSERT_GE(g->audio.kept.size() / 2, 15 * tenth);
    double first = level(0, tenth), last = level(14 * tenth, tenth);
    EXPECT_GT(first, 100.0);
    EXPECT_LT(last, first * 0.1);
}

// A quit during the fade ends the wait at once; the frame loop sees it.
TEST_F(kissncry, aquitendsthefadeatonce) {
    enter(10);
    ASSERT_GE(kisscry.crowdchannel, 0);
    plat::postquitmessage(0);
    uint32_t before = now();
    kissncry_fadecrowd();
    EXPECT_LT(now() - before, 100u);
    EXPECT_EQ(kisscry.crowdchannel, -1);
    EXPECT_EQ(pumpmessages(), 0);
    plat::message m{};
    while (plat::peekmessage(m)) plat::getmessage(m);  // the test goes on
    EXPECT_EQ(pumpmessages(), 1);
}

// A 6.0 says its number and then the cheer for a perfect mark.
TEST_F(kissncry, asixpointohsaysitsnumberandcheers) {
    for (float& j : judges) j = 6.0f;
    plat::pcmformat f;
    auto length = [&f](int voice) {
        uint32_t bytes = 0;
        return plat::audio().describe(voice, f, bytes) ? bytes : 0u;
    };
    // The sounds can be told apart by their lengths.
    std::vector<uint32_t> lengths;
    for (int id : {66, 67, 68, 69}) lengths.push_back(length(soundvoice(id)));
    for (size_t i = 0; i < lengths.size(); i++)
        for (size_t j = i + 1; j < lengths.size(); j++) ASSERT_NE(lengths[i], lengths[j]);
    enter(10);
    g->run(200, [](int) { return kisscry.nextjudge == 1; });
    ASSERT_EQ(kisscry.nextjudge, 2);
    bool said = false, cheered = false;
    for (int ch = 0; ch < numsoundchannels; ch++) {
        if (Sound_IsPlaying(ch) != 1) continue;
        uint32_t n = length(soundchannelvoice(ch));
        said |= n == lengths[0];
        cheered |= n == lengths[3];
    }
    EXPECT_TRUE(said);
    EXPECT_TRUE(cheered);
}

struct waycase {
    int placedtotal;  // the player's total beats the rivals (1) or not (0)
    int compete, page3;
    const char* shown;
};

// Exactly one way back: to the awards when placed in the tournament, back
// to the program editor after "Try Your Program", else home.
TEST_F(kissncry, onewaybackisshown) {
    const waycase cases[] = {
        {1, 1, 0, "butbka2.lwo"}, {0, 1, 0, "butbka.lwo"},  {1, 0, 1, "butbka3.lwo"},
        {0, 0, 1, "butbka3.lwo"}, {1, 0, 0, "butbka.lwo"},  {0, 0, 0, "butbka.lwo"},
        {1, 1, 1, "butbka2.lwo"},
    };
    for (const waycase& c : cases) {
        for (float& j : judges) j = c.placedtotal ? 5.9f : 4.0f;
        compete = c.compete;
        page3 = c.page3;
        enter(10);
        EXPECT_EQ(youplaced, c.placedtotal ? 1 : 0);
        for (const char* b : {"butbka.lwo", "butbka2.lwo", "butbka3.lwo"})
            EXPECT_EQ(findtreebody(b)->visible != 0, std::strcmp(b, c.shown) == 0)
                << b << " with compete " << c.compete << ", page3 " << c.page3;
        leavefor(0);
    }
}

struct exitcase {
    const char* what;
    float mark;
    int compete, page3, target;
    int entered, round, competing, music;
};

// Where leaving goes: a skate that is not placed ends the tournament at the
// activities whatever the button said; the menu tune comes back unless the
// skate was practice from the editor.
TEST_F(kissncry, leavinggoeswherethetournamentsays) {
    const exitcase cases[] = {
        {"placed, to the awards", 5.9f, 1, 0, 11, 11, 2, 1, music_playing},
        {"not placed in the tournament", 4.0f, 1, 0, 0, 1, 0, 0, music_playing},
        {"a skate for fun", 4.0f, 0, 0, 0, 0, 2, 0, music_playing},
        {"practice from the editor", 5.9f, 0, 1, 3, 3, 2, 0, music_loaded},
    };
    for (const exitcase& c : cases) {
        for (float& j : judges) j = c.mark;
        roundnum = 2;
        compete = c.compete;
        page3 = c.page3;
        enter(10);
        EXPECT_NE(musicstate(), music_playing) << c.what;
        EXPECT_EQ(leavefor(c.target), c.entered) << c.what;
        EXPECT_EQ(roundnum, c.round) << c.what;
        EXPECT_EQ(compete, c.competing) << c.what;
        EXPECT_EQ(page3, 0) << c.what;
        EXPECT_EQ(musicstate(), c.music) << c.what;
        if (curstate == 11) leavefor(0);
    }
}

// With her own face she sits beside the star: the bench's skater goes, the
// pair's scenes come under their nulls, the star's playing.
TEST_F(kissncry, withherownfaceshesitsbesidethestar) {
    allocrgb(&facepicture, 64, 64);
    std::memset(facepicture.pixels, 200, 64 * 64 * 3);
    enter(10);
    tree* you = findtree("withvelmnull");
    tree* star = findtree("velmwithyounull");
    ASSERT_EQ(you->nchildren, 1);
    ASSERT_EQ(star->nchildren, 1);
    tree* skater = findtree("bodheadingnull");
    for (tree* p = skater; p; p = p->parent)
        if (p == you) skater = nullptr;
    EXPECT_EQ(skater, nullptr) << "the only skater left is the one beside the star";
    EXPECT_NE(findtree_r(star, "starheadingnull"), nullptr);
    EXPECT_TRUE(seq_isplaying(star->children[0]));
    g->run(3);
    leavefor(0);
}

// Snapshot For Scrapbook puts the whole screen into the book as a "kis"
// page, the marks and all.
TEST_F(kissncry, thesnapshotbuttonputsthescreenintothebook) {
    enter(10);
    g->run(400, [](int) { return !kisscry.done; });
    ASSERT_TRUE(kisscry.done);
    tournament::waitinteractive();
    std::string page = tournament::snapshotpage();
    ASSERT_NE(page, "");
    EXPECT_EQ(page.substr(0, 3), "kis") << page;
    EXPECT_TRUE(pendingsnaps.empty());
    const plat::frame& f = plat::lastframe();
    snaprect whole = snapshot_framerect({"", 0, 0, 639, 479}, f.width, f.height);
    EXPECT_EQ(tournament::pagesize(page), std::make_pair(whole.w, whole.h)) << page;
    EXPECT_EQ(curstate, 10);
}

}  // namespace
