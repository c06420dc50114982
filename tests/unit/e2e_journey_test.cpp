// The whole game played as a child plays it, on the sample data, by mouse
// and keyboard on the virtual clock: the licence and the intro, home, a
// skater dressed, given a face and its colours and photographed, a program
// composed on the wheel with a tune and saved, then the tournament: the
// regionals, sectionals, nationals and worlds, each skated with every jump
// hit on the power meter, kiss-and-cry and the awards, to the victory movie
// and home again. It checks the states entered in order and the files
// written, and keeps a picture of each screen in <build>/e2e-shots/.
//
// The same script is played twice, each time by a game of its own in a
// child process on a fresh copy of the data; both must show the same
// frames.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input.h"
#include "game/costume.h"
#include "game/crroutine.h"
#include "game/crskater.h"
#include "game/face.h"
#include "game/kissncry.h"
#include "game/meter.h"
#include "game/moves.h"
#include "game/program.h"
#include "game/rink.h"
#include "game/screen.h"
#include "game/states.h"
#include "platform/filedialog.h"
#include "scene/jpeg.h"
#include "scene/tree.h"
#include "tests/e2e/runner.h"

namespace {

namespace fs = std::filesystem;

constexpr int home = 0, activities = 1, crskater = 2, editor = 3, firstround = 5, skate = 9, kissandcry = 10,
              awards = 11, licence = 12, intro = 13, victory = 17;
const char* const roundnames[] = {"regionals", "sectionals", "nationals", "worlds"};

// The states a player passes through, each once in a row.
// clang-format off
const std::vector<int> expectedorder = {
    home, licence, intro, home, activities,
    crskater, activities, editor, activities,
    5, skate, kissandcry, awards,
    6, skate, kissandcry, awards,
    7, skate, kissandcry, awards,
    8, skate, kissandcry, awards,
    victory, home};
// clang-format on

// What one play of the journey leaves for the comparison.
struct outcome {
    bool ended = false;  // the child ended normally
    std::vector<std::string> failures;
    std::vector<int> order;        // the states entered
    std::vector<uint64_t> hashes;  // every frame's
};

class journey {
public:
    e2e::game g;
    plat::scripted_filedialog dialog;
    bool pictures;  // write the screens' pictures (the first play only)

    explicit journey(bool pictures) : pictures(pictures) {
        setenv("DORN_REGISTRY", (g.dir.str() + "/registry").c_str(), 1);
        g.startstate = -1;  // the sample configuration's start: the licence
        g.hasheveryframe = true;
        g.copyalldata();
        plat::set_filedialog(&dialog);
    }
    ~journey() {
        g.stop();
        plat::set_filedialog(nullptr);
        unsetenv("DORN_REGISTRY");
    }

    void play();

private:
    fs::path data(const std::string& rel) const { return g.dir.path / "data" / rel; }
    void shot(const std::string& name) {
        if (pictures) {
            EXPECT_TRUE(g.shot("journey_" + name + ".png")) << name;
        }
    }
    void waitfor(int s, int limit = 600) {
        ASSERT_TRUE(g.rununtilinteractive(s, limit))
            << "state " << s << " not interactive; in state " << curstate << ", phase " << screenphase
            << (g.ended ? ", the game ended" : "");
    }
    // A click on an object of the screen, then frames enough for its handler.
    void clickon(const char* object, int frames = 30) {
        int x = 0, y = 0;
        ASSERT_TRUE(e2e::screenpos(object, &x, &y)) << object << " is not on the screen";
        g.click(g.frame() + 2, x, y);
        g.run(frames);
    }
    // A left click at a point of the screen.
    void clickat(int x, int y, int frames = 5) {
        g.click(g.frame() + 2, x, y);
        g.run(frames);
    }
    void waitturn() {
        g.run(60, [](int) { return wheelturning.left > 0; });
    }

    void start();
    void createskater();
    void composeprogram();
    bool addmove(const char* category, int lo, int hi);
    void nextslot();
    void compete(int round);
    void skateprogram(int round);
    void skipintro(int s);
    void kissandcryscreen(int round);
    void awardsscreen(int round);
    void checkfiles();

    std::string costume, seq;  // the files as saved
};

void journey::play() {
    start();
    if (testing::Test::HasFatalFailure()) return;
    createskater();
    if (testing::Test::HasFatalFailure()) return;
    composeprogram();
    if (testing::Test::HasFatalFailure()) return;
    clickon("buttourn.lwo");
    for (int round = 0; round < 4; round++) {
        compete(round);
        if (testing::Test::HasFatalFailure()) return;
    }
    // The victory movie, to its end, then home.
    ASSERT_TRUE(g.rununtil(victory, 200));
    g.run(100);
    shot("victory");
    waitfor(home, 2000);
    shot("home_after");
    checkfiles();
    for (auto& b : g.boxes.shown) ADD_FAILURE() << "box " << b.title << ": " << b.text;
}

// ---- the start: the licence, the intro, home, the activities

void journey::start() {
    g.start();
    ASSERT_TRUE(g.rununtil(licence, 3));
    g.run(30);
    shot("licence");
    ASSERT_TRUE(g.rununtil(intro, 600));
    g.run(100);
    shot("intro");
    waitfor(home, 400);
    shot("home");
    clickon("butactvy.lwo");
    waitfor(activities);
    shot("activities");
}

// ---- Create Skater: costume, face and colours, a snapshot, saved

void journey::createskater() {
    clickon("butcsktr.lwo");
    waitfor(crskater);
    const unsigned leotard = costumegroups[grp_leotard].current, skirt = costumegroups[grp_skirt].current,
                   boots = costumegroups[grp_boots].current;
    clickon("butleot.lwo");
    clickon("butacess.lwo");
    clickon("butskirt.lwo");
    clickon("butskate.lwo");
    clickon("butskate.lwo");
    EXPECT_NE(costumegroups[grp_leotard].current, leotard);
    EXPECT_NE(costumegroups[grp_skirt].current, skirt);
    EXPECT_NE(costumegroups[grp_boots].current, boots);

    // Her face from the faces folder; skin and hair picked from it.
    dialog.answers.push_back(data("faces/mia.jpg").string());
    clickon("butloadfce.lwo");
    ASSERT_NE(facepicture.pixels, nullptr);
    g.run(20);
    const int skin[3] = {skinred, skingreen, skinblue}, hair[3] = {hairred, hairgreen, hairblue};
    clickon("butskin.lwo");
    // In the preview: her cheek, then the hair above her forehead.
    clickat(cropdx0 + (cropdx1 - cropdx0) * 40 / 100, cropdy0 + (cropdy1 - cropdy0) * 70 / 100);
    clickon("buthair.lwo");
    clickat(cropdx0 + (cropdx1 - cropdx0) / 2, cropdy0 + (cropdy1 - cropdy0) * 19 / 100);
    const int skin2[3] = {skinred, skingreen, skinblue}, hair2[3] = {hairred, hairgreen, hairblue};
    EXPECT_FALSE(std::equal(skin, skin + 3, skin2)) << "the skin colour changed";
    EXPECT_FALSE(std::equal(hair, hair + 3, hair2)) << "the hair colour changed";
    EXPECT_TRUE(skinred > 200 && skinred > skingreen && skingreen > skinblue) << "a skin colour";
    EXPECT_TRUE(hairred < 160 && hairred > hairgreen && hairgreen > hairblue) << "a brown";
    g.run(40);
    shot("crskater");

    // A snapshot for the scrapbook, then the skater saved under a name.
    clickon("butbook.lwo", 40);
    EXPECT_TRUE(fs::exists(data("scrapbook/cos00002.jpg")));
    dialog.answers.push_back(data("costume/journey").string());
    clickon("butsave.lwo");
    ASSERT_TRUE(fs::exists(data("costume/journey.cos")));
    costume = g.file("data/costume/journey.cos");
    clickon("butbka.lwo");
    waitfor(activities);
    EXPECT_EQ(g.file("data/costume/default.cos"), costume);
}

// ---- the program editor: a program of every variety, a tune, saved

// Turns the wheel on by one slot: a click one and a half slot widths
// right of its centre, on the wheel part there.
void journey::nextslot() {
    const int x = int(wheelcenter + 1.5f * wheelwidth) * xres / 640;
    for (int i = 0; i <= 10; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "wheel%02d.lwo", i);
        int cx = 0, cy = 0;
        tree* t = findtreebody(name);
        if (t && e2e::screenpos(name, &cx, &cy) && treehit(x, cy, t)) {
            int before = wheelslot;
            clickat(x, cy, 3);
            waitturn();
            ASSERT_NE(wheelslot, before) << "the wheel did not turn";
            return;
        }
    }
    FAIL() << "no wheel part at x " << x;
}

// Turns the wheel to the category, on to the first slot from lo to hi whose
// move can be added, and adds it; false when none can.
bool journey::addmove(const char* category, int lo, int hi) {
    clickon(category, 8);
    waitturn();
    for (int tries = 0; tries <= hi - lo + 4; tries++) {
        if (wheelslot >= lo && wheelslot <= hi && slots[wheelslot].available) {
            int before = program.count;
            clickon("but_add.lwo", 8);
            return program.count > before;
        }
        if (wheelslot > hi) return false;
        nextslot();
        if (testing::Test::HasFatalFailure()) return false;
    }
    return false;
}

void journey::composeprogram() {
    clickon("butroutn.lwo");
    waitfor(editor);
    EXPECT_EQ(program.count, 0);
    struct pick {
        const char* category;
        int lo, hi;  // the wheel slots of the moves wanted
    };
    // Slots by the move list: 0..8 opening and crossovers, 9..16 turns,
    // 17..21 edge jumps, 22..26 toe jumps, 27..29 split jumps, 30..34
    // spins, 35..38 spirals, 39..42 combinations, 43..46 final poses. The
    // jumps are the easy ones of their kinds.
    const pick opening{"but_opening.lwo", 0, 3}, crossover{"but_opening.lwo", 4, 7}, turn{"but_conct.lwo", 9, 16},
        edgejump{"but_edgjmp.lwo", 17, 18}, toejump{"but_toepk.lwo", 22, 23}, splitjump{"but_split.lwo", 27, 29},
        spin{"but_spins.lwo", 30, 32}, spiral{"but_spirals.lwo", 35, 38}, combination{"but_comb.lwo", 39, 42},
        pose{"but_ends.lwo", 43, 46};
    const pick cycle[] = {crossover, edgejump, spin, turn, toejump, spiral, splitjump, combination};
    ASSERT_TRUE(addmove(opening.category, opening.lo, opening.hi));
    // Round the categories until the program, with its final pose, is long
    // enough for full marks.
    for (int i = 0; rout_totframes < 2730 && i < 40; i++) {
        const pick& p = cycle[i % std::size(cycle)];
        addmove(p.category, p.lo, p.hi);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
    }
    ASSERT_TRUE(addmove(pose.category, pose.lo, pose.hi));
    EXPECT_GE(rout_totframes, 2700);  // 90 seconds
    EXPECT_EQ(idlevarieties(), 0);
    g.run(30);

    // Another tune from the jukebox, heard after its pause.
    const int first = tune;
    clickon("but_msup.lwo", 60);
    EXPECT_NE(tune, first);
    shot("editor");

    // Saved under a name; leaving keeps it as the program of the game.
    dialog.answers.push_back(data("routine/journey").string());
    clickon("butsave.lwo");
    seq = "custom\nmusic " + std::to_string(tune) + "\n";
    for (int i = 0; i < program.count; i++) seq += std::to_string(program.entries[i].sequence) + "\n";
    EXPECT_EQ(g.file("data/routine/journey.seq"), seq);
    clickon("butbka.lwo");
    waitfor(activities);
    EXPECT_EQ(g.file("data/routine/default.seq"), seq);
}

// ---- the tournament

void journey::compete(int round) {
    SCOPED_TRACE(roundnames[round]);
    waitfor(firstround + round);
    EXPECT_EQ(roundnum, round);
    shot(roundnames[round]);
    clickon("butcomp.lwo", 5);
    ASSERT_TRUE(g.rununtil(skate, 60));
    EXPECT_EQ(rinknum, rinktournament);
    skateprogram(round);
    if (testing::Test::HasFatalFailure()) return;
    kissandcryscreen(round);
    if (testing::Test::HasFatalFailure()) return;
    awardsscreen(round);
}

// The whole program on the ice: each jump's needle started with a click as
// it falls and stopped with another once it is in the sweet spot.
void journey::skateprogram(int round) {
    int jumps = 0;
    for (int i = 0; i < program.count; i++) jumps += ismultipartstart(program.entries[i].sequence);
    const int pictureat = std::min(2 + round, jumps);  // the jump whose stop is pictured
    int lastneedle = needle_idle, started = 0, stopped = 0;
    bool photographed = false, pictured = false;
    g.mouseto(g.frame(), 320, 300);
    g.run(4000, [&](int f) {
        if (curstate != skate) return false;
        if (needlestate == needle_falling && lastneedle != needle_falling) {
            started++;
            g.click(f + 1, 320, 300);
        }
        if (needlestate == needle_rising && stopped < started && needlepercent(meterpos) >= currentdiff) {
            stopped++;
            g.click(f + 1, 320, 300);
            if (!pictured && stopped == pictureat) {
                shot(std::string(roundnames[round]) + "_skate");
                pictured = true;
            }
        }
        // Her skating photographed once, with the C key.
        if (round == 0 && !photographed && stopped == 3 && needlestate == needle_idle) {
            g.key(f + 1, key_c);
            photographed = true;
        }
        lastneedle = needlestate;
        return true;
    });
    ASSERT_EQ(curstate, kissandcry);
    EXPECT_GE(jumps, 4);
    EXPECT_EQ(started, jumps);
    EXPECT_EQ(stopped, jumps);
    EXPECT_TRUE(pictured);
    for (int i = 0; i < nummovelog; i++) EXPECT_GE(movelog[i].percent, movelog[i].difficulty) << "jump " << i;
    for (float j : judges) EXPECT_FLOAT_EQ(j, 6.0f);
}

// The long intros of the end of a round are cut short by a click, as an
// impatient child does.
void journey::skipintro(int s) {
    ASSERT_EQ(curstate, s);
    ASSERT_EQ(screenphase, phase_intro);
    clickat(320, 240, 2);
    waitfor(s, 10);
}

void journey::kissandcryscreen(int round) {
    g.run(600, [](int) { return !kisscry.done; });
    ASSERT_TRUE(kisscry.done);
    skipintro(kissandcry);
    EXPECT_FLOAT_EQ(kisscry.total, 48.0f);
    EXPECT_EQ(youplaced, 1);
    g.run(20);
    shot(std::string(roundnames[round]) + "_kissncry");
    if (round == 0) clickon("butbook.lwo", 40);
    clickon("butbka2.lwo", 10);
}

void journey::awardsscreen(int round) {
    ASSERT_TRUE(g.rununtil(awards, 60));
    g.run(90);
    skipintro(awards);
    shot(std::string(roundnames[round]) + "_awards");
    if (round == 0) clickon("butbook.lwo", 40);
    clickon("butbka.lwo", 10);
}

// ---- the files left behind

void journey::checkfiles() {
    EXPECT_EQ(g.file("data/costume/journey.cos"), costume);
    EXPECT_EQ(g.file("data/routine/journey.seq"), seq);
    const std::string pages = "cos00001.jpg\nska00001.jpg\ncos00002.jpg\nska00002.jpg\nkis00001.jpg\nawa00001.jpg\n";
    EXPECT_EQ(g.file("data/scrapbook/book1.scr"), pages);
    for (const char* page : {"cos00002.jpg", "ska00002.jpg", "kis00001.jpg", "awa00001.jpg"}) {
        std::string jpg = g.file(std::string("data/scrapbook/") + page);
        int w = 0, h = 0;
        uint8_t* px = decodejpegbytes(reinterpret_cast<const uint8_t*>(jpg.data()), jpg.size(), &w, &h);
        EXPECT_NE(px, nullptr) << page;
        EXPECT_GT(w, 100) << page;
        EXPECT_GT(h, 100) << page;
        std::free(px);
    }
}

// ---- the two plays, each in a child process

std::string oneline(std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// Forks a child that plays the journey and writes what it saw to report.
pid_t playinchild(bool pictures, const fs::path& report) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    std::vector<int> order;
    std::vector<uint64_t> hashes;
    {
        journey j(pictures);
        j.play();
        for (auto& e : j.g.entries) order.push_back(e.second);
        hashes = j.g.framehashes;
    }
    std::ofstream out(report);
    const testing::TestResult& r = *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < r.total_part_count(); i++)
        if (r.GetTestPartResult(i).failed())
            out << "fail " << r.GetTestPartResult(i).file_name() << ":" << r.GetTestPartResult(i).line_number() << " "
                << oneline(r.GetTestPartResult(i).message()) << "\n";
    out << "order";
    for (int s : order) out << " " << s;
    out << "\nhashes";
    for (uint64_t h : hashes) out << " " << h;
    out << "\n";
    out.close();
    std::_Exit(0);
}

outcome collect(pid_t pid, const fs::path& report) {
    outcome o;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return o;
    o.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "fail") {
            o.failures.push_back(line.substr(5));
        } else if (word == "order") {
            for (int s; words >> s;) o.order.push_back(s);
        } else if (word == "hashes") {
            for (uint64_t h; words >> h;) o.hashes.push_back(h);
        }
    }
    return o;
}

}  // namespace

TEST(e2ejourney, thewholetournamenttwicewiththesameframes) {
    testsupport::tempdir reports;
    const fs::path first = reports.path / "first", second = reports.path / "second";
    pid_t a = playinchild(true, first);
    pid_t b = playinchild(false, second);
    const outcome one = collect(a, first), two = collect(b, second);
    int run = 1;
    for (const outcome* o : {&one, &two}) {
        SCOPED_TRACE("play " + std::to_string(run++));
        EXPECT_TRUE(o->ended) << "the child did not end normally";
        for (const std::string& f : o->failures) ADD_FAILURE() << f;
        EXPECT_EQ(o->order, expectedorder);
    }
    ASSERT_GT(one.hashes.size(), 10000u);
    ASSERT_EQ(one.hashes.size(), two.hashes.size());
    size_t differ = 0;
    while (differ < one.hashes.size() && one.hashes[differ] == two.hashes[differ]) differ++;
    EXPECT_EQ(differ, one.hashes.size()) << "the plays' frames differ from frame " << differ;
}
