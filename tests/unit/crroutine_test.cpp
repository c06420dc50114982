// The program editor's parts on their own: the wheel's turns and scroll,
// its list of slot pictures and their dimming, the timeline's maps, the
// tune list and the import of a tune, and the program's add and delete
// rules on small move scenes.
#include "game/crroutine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/bodyrec.h"
#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/music.h"
#include "engine/window.h"
#include "game/gamemain.h"
#include "game/moves.h"
#include "game/program.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "scene/body.h"
#include "scene/tree.h"
#include "tests/support/testsupport.h"
#include "tests/unit/midifiles.h"
#include "tests/unit/movescenes.h"

namespace {

// Gives each case the same wheel: 128 slots of 20 pixels around x = 300, with 10 units of scroll
// for each slot. All of these are globals, so TearDown puts them back for whichever case runs
// next.
struct editorvars : testing::Test {
    plat::transcript_msgbox boxes;

    void SetUp() override {
        plat::set_msgbox(&boxes);
        setfatalthrows(true);
        numslots = 128;
        wheelslot = 0;
        wheelcenter = 300;
        wheelwidth = 20;
        slotfactor = -10;
        compspeed = 3;
        // A fresh record has no turn running, which turnwheelby and but_add need before they do
        // anything.
        wheelturning = wheelturn{};
    }
    void TearDown() override {
        numslots = 128;
        wheelslot = 0;
        wheelwidth = wheelcenter = slotfactor = 0;
        crack0lo = crack5lo = crack0hi = crack5hi = 0;
        wheelturning = wheelturn{};
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
    }
};

// ---- the wheel

TEST_F(editorvars, aclickturnsbythefloorofthemousesslotwidths) {
    // The slot offset is floor((mousex - 300) / 20). A click at 250 gives floor(-2.5) = -3, so
    // from slot 1 the target is -2, while wheelslot wraps to 126. The unwrapped target keeps the
    // direction of the turn.
    struct clickcase {
        int from, mousex, slot, target;
    } cases[] = {
        {10, 270, 8, 8},     // 1.5 widths left: floor -2
        {10, 310, 10, 10},   // half a width right: kept
        {10, 300, 10, 10},   // the centre slot's left edge
        {10, 299, 9, 9},
        {1, 250, 126, 1 - 3},  // across slot 0: the target stays unwrapped
        {127, 340, 1, 129},
    };
    for (const clickcase& c : cases) {
        wheelslot = c.from;
        // Clears the turn begun by the previous case, or this click would be ignored.
        wheelturning = wheelturn{};
        turnwheelby(c.mousex);
        EXPECT_EQ(wheelslot, c.slot) << c.from << " " << c.mousex;
        EXPECT_EQ(wheelturning.target, c.target) << c.from << " " << c.mousex;
        EXPECT_EQ(wheelturning.prevslot, c.from);
        EXPECT_EQ(wheelturning.left, 20);
    }
    // A click while the wheel turns is ignored.
    wheelslot = 10;
    // With no turn running, a click at 250 would go to 10 - 3 = slot 7.
    wheelturning.left = 3;
    turnwheelby(250);
    EXPECT_EQ(wheelslot, 10);
    EXPECT_EQ(wheelturning.left, 3);
}

TEST_F(editorvars, aturnlastsaslongateveryspeed) {
    // Indexed by compspeed. The frame count follows the speed so that a turn takes the same time:
    // 10 frames at speed 1 against 20 at speed 3.
    const int frames[4] = {20, 10, 15, 20};
    for (int speed = 0; speed < 4; speed++) {
        compspeed = speed;
        EXPECT_EQ(wheelturnlength(), frames[speed]);
    }
}

// From 2 to 120 is 118 slots forwards but 10 backwards, so the target is 2 - 10 = -8. From 0 to 65
// the way back is 63 slots, one shorter than half the wheel.
TEST_F(editorvars, acategoryturnstheshortwayevenwhileturning) {
    struct catcase {
        int from, to, target;
    } cases[] = {
        {2, 120, -8},   // backwards across slot 0
        {120, 2, 130},  // forwards across it
        {10, 20, 20},
        {0, 64, 64},    // exactly half way: forwards
        {0, 65, -63},
    };
    for (const catcase& c : cases) {
        wheelslot = c.from;
        // Unlike a click, this call takes over a running turn and starts its count again at the
        // full 20.
        wheelturning.left = 7;  // turning already
        turnwheelto(c.to);
        EXPECT_EQ(wheelslot, c.to);
        EXPECT_EQ(wheelturning.prevslot, c.from);
        EXPECT_EQ(wheelturning.target, c.target) << c.from << " to " << c.to;
        EXPECT_EQ(wheelturning.left, 20);
    }
}

TEST_F(editorvars, acategorybuttonfindsitsslotbynameinanycase) {
    categories[0] = catrec{40, "but_spins.lwo"};
    categories[1] = catrec{100, "but_ends.lwo"};
    numcategories = 2;
    tree button{};
    struct namecase {
        const char* name;
        int slot, target;
    } cases[] = {{"but_spins.lwo", 40, 40}, {"BUT_Ends.LWO", 100, -28}};
    // The wheel goes back to slot 0 each time, because the target depends on the start: 100 is
    // reached by 28 slots backwards, hence -28.
    for (const namecase& c : cases) {
        wheelslot = 0;
        std::snprintf(button.name, sizeof button.name, "%s", c.name);
        but_category(1, &button);
        EXPECT_EQ(wheelslot, c.slot) << c.name;
        EXPECT_EQ(wheelturning.target, c.target) << c.name;
    }
    // A button whose name is in no category ends in a fatal box; it is not passed over.
    std::snprintf(button.name, sizeof button.name, "but_waltz.lwo");
    EXPECT_EQ(testsupport::fataltext([&] { but_category(1, &button); }), "err|catagory not found 'but_waltz.lwo'");
    // The category table is global and has to be empty again for later cases.
    numcategories = 0;
    categories[0] = categories[1] = catrec{};
}

TEST_F(editorvars, thescrolleasesintothetargetandstayswithinaturn) {
    // One whole turn of scroll, 128 * -10. The scroll is kept between this and 0 even while the
    // unwrapped target lies outside the wheel.
    const float w = numslots * slotfactor;  // -1280
    wheelslot = 2;
    turnwheelto(120);
    std::vector<float> path;
    // Twenty steps are the whole turn at this speed. At the tenth the position is 2 - 10 / 2 =
    // slot -3, a scroll of 30, which wraps to 30 - 1280 = -1250.
    for (int i = 0; i < 20; i++) {
        stepwheel();
        path.push_back(wheelsx);
        EXPECT_LE(wheelsx, 0.0f);
        EXPECT_GE(wheelsx, w);
    }
    // Half way (t = 0.5): between slot 2 and slot -8 is slot -3, wrapped.
    EXPECT_FLOAT_EQ(path[9], -3 * slotfactor + w);
    EXPECT_FLOAT_EQ(path.back(), 120 * slotfactor);
    // Eased: slow at both ends, the short way only (never near slot 64).
    EXPECT_LT(std::fabs(path[1] - path[0]), std::fabs(path[10] - path[9]));
    // Slots 2 to 0 scroll from -20 to 0, and slots 128 to 120 from -1280 to -1200. A value between
    // those bands would mean the wheel went the long way round.
    for (float x : path) EXPECT_TRUE(x > -30.0f || x < -1190.0f) << x;
    // Still, the scroll is the slot's.
    stepwheel();
    EXPECT_FLOAT_EQ(wheelsx, 120 * slotfactor);
    EXPECT_EQ(wheelturning.left, 0);
}

// With a turn of -1280 the quarters end at -320 and -960. In the first quarter strip 0 is the
// scroll plus crack0lo, -100 + 1 = -99, and strip 5 is crack5lo alone. The last quarter uses the
// hi pair likewise, and in between the offsets are the plain scroll and 0.
TEST_F(editorvars, thestripsswapsidesnearthewheelsseam) {
    crack0lo = 1, crack5lo = 2, crack0hi = 3, crack5hi = 4;
    struct stripcase {
        float sx, strip0, strip5;
    } cases[] = {
        {-100, -99, 2},      // the first quarter
        {0, 1, 2},
        {-1000, -997, 4},    // the last quarter
        {-500, -500, 0},     // between
        {-320, -320, 0},     // a quarter exactly counts as between
        {-960, -960, 0},
    };
    for (const stripcase& c : cases) {
        float a = 0, b = 0;
        wheelstrips(c.sx, &a, &b);
        EXPECT_FLOAT_EQ(a, c.strip0) << c.sx;
        EXPECT_FLOAT_EQ(b, c.strip5) << c.sx;
    }
}

TEST_F(editorvars, wheelproptakestwowordsaslot) {
    // The words are passed as writable char pointers, so they are arrays and not string literals.
    char a[] = "wheel00.lwo", b[] = "slot00", c[] = "wheel01.lwo", d[] = "slot01";
    char* items[] = {a, b, c, d};
    std::vector<wheelpropentry> e = readwheelprop(items, 4, 2);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].object, "wheel01.lwo");
    EXPECT_EQ(e[1].surface, "slot01");
    // The second argument counts words, the third slots. Three words make one whole pair, which is
    // reported as 1 line against 2 slots.
    EXPECT_EQ(testsupport::fataltext([&] { readwheelprop(items, 3, 2); }),
              "err|numlines 1 in wheelprop.txt not equal to numslots 2 in config.txt");
    EXPECT_EQ(testsupport::fataltext([&] { readwheelprop(items, 4, 3); }),
              "err|numlines 2 in wheelprop.txt not equal to numslots 3 in config.txt");
}

TEST_F(editorvars, settingsthewheeldividesbyarerefusedatload) {
    // Two different needles, so each case below breaks just the one setting that its box names.
    leftneedle = 150, rightneedle = 490;
    struct refusal {
        int slots;
        float width;
        int right;
        const char* box;
    } cases[] = {
        {129, 20, 490, "err|numslots 129 in config.txt is not within 1..128"},
        {0, 20, 490, "err|numslots 0 in config.txt is not within 1..128"},
        {128, 0, 490, "err|wheelwidth in config.txt is 0"},
        {128, 20, 150, "err|leftneedle and rightneedle in config.txt are both 150"},
    };
    // No wheelprop.txt is written here, yet the boxes name the settings: these are tested before
    // the file is needed.
    for (const refusal& c : cases) {
        numslots = c.slots;
        wheelwidth = c.width;
        rightneedle = c.right;
        EXPECT_EQ(testsupport::fataltext([] { loadwheelprop(); }), c.box);
    }
    leftneedle = rightneedle = 0;
}

TEST_F(editorvars, adimmedslotshowsitspicturehalvedinitsownformat) {
    // Each flag selects the 16-bit pixel layout that the picture is dimmed in; no flag means 555.
    // Halving with another layout's function would mix bits between the channels.
    struct fmtcase {
        uint32_t flags;
        uint16_t (*dim)(uint16_t);
    } cases[] = {
        {HAS4BALPHA, dimpix4444}, {HAS1BALPHA, dimpix1555}, {HAS565, dimpix565}, {0, dimpix555}};
    for (const fmtcase& c : cases) {
        std::vector<uint16_t> texels{0xFFFF, 0x1234, 0x8421, 0x7BDE};
        mat m{};
        // Width and height are given as powers of two: 1 and 1 make the 2 x 2 picture of four
        // texels.
        m.mlogw = 1, m.mlogh = 1, m.mid = -1;
        m.mpixels = texels.data();
        m.mhflags = c.flags;
        slotrec& s = slots[3];
        s.picture = &m;
        // An untouched copy, taken before any dimming. Both dimming and restoring start from it,
        // so repeated changes do not darken the picture further.
        s.saved = texels;
        // shown is the state the pixels are in, available the state wanted. Work is done where the
        // two differ, and shown then follows.
        s.shown = 1;
        s.available = 0;
        dimslot(3);
        for (size_t i = 0; i < texels.size(); i++) EXPECT_EQ(texels[i], c.dim(s.saved[i])) << c.flags << " " << i;
        EXPECT_EQ(s.shown, 0);
        // Unchanged availability leaves the picture alone.
        texels[0] = 0x5555;
        dimslots();
        EXPECT_EQ(texels[0], 0x5555);
        // Available again: its own pixels back.
        s.available = 1;
        dimslot(3);
        EXPECT_EQ(texels, s.saved);
        // The slot table is global and this entry points at the local picture, so it is cleared
        // before that goes out of scope.
        s = slotrec{};
    }
}

// ---- the timeline

TEST_F(editorvars, thetimelinemapstwominutesontothebarandthemouse) {
    // A straight line from the first value at frame 0 to the second at frame 3600. It works
    // downwards as well: 4 + (2 - 4) * 900 / 3600 = 3.5.
    EXPECT_FLOAT_EQ(needlemap(0.01f, 10.0f, 0), 0.01f);
    EXPECT_FLOAT_EQ(needlemap(0.01f, 10.0f, 3600), 10.0f);
    EXPECT_FLOAT_EQ(needlemap(0.0f, 10.0f, 1800), 5.0f);
    EXPECT_FLOAT_EQ(needlemap(4.0f, 2.0f, 900), 3.5f);
    leftneedle = 150, rightneedle = 490;
    // The frame is (x - 150) * 3600 / 340, cut toward zero. At 100 that is -529.4 and becomes
    // -529: positions left of the bar are not clamped here.
    EXPECT_EQ(timerframe(150), 0);
    EXPECT_EQ(timerframe(490), 3600);
    EXPECT_EQ(timerframe(320), 1800);
    EXPECT_EQ(timerframe(100), -529);  // toward zero
    EXPECT_EQ(timerframe(151), 10);    // 10.6
    leftneedle = rightneedle = 0;
}

// ---- the jukebox

struct jukebox : editorvars {
    testsupport::tempdir dir;
    plat::scripted_filedialog dialog;

    void SetUp() override {
        // The base fixture comes first, for the message boxes and the throwing fatal errors that
        // these cases use too.
        editorvars::SetUp();
        plat::set_filedialog(&dialog);
        domusic = 0;
        // Each line is file name, title and an enabled flag, parted by commas.
        dir.write("data/routine/tunes.txt", "tune00.mid,Silver,1\ntune01.mid,Snow,0\n");
        dir.write("data/sound/tune00.mid", midifiles::text(midifiles::tune(96, 4)));
        setdataroot(dir.str().c_str());
        dirstack_chdir("");
        // Reading comes after the data root is set, so that the list in the temporary folder is
        // the one found.
        readtunes("tunes.txt");
        tune = 0;
    }
    void TearDown() override {
        freetunes();
        domusic = 1;
        tune = 10;
        // The dialog is a member of this fixture, so the global pointer must be dropped before it
        // is destroyed.
        plat::set_filedialog(nullptr);
        editorvars::TearDown();
    }
    // Reads the list from disk, so the checks cover what was saved and not just the tunes held in
    // memory.
    std::string list() const { return testsupport::readfile(dir.path / "data" / "routine" / "tunes.txt"); }
};

TEST_F(jukebox, nextandpreviousskipdisabledtunesandfindnonewhenallare) {
    freetunes();
    tunes = {{"a.mid", "A", 1}, {"b.mid", "B", 0}, {"c.mid", "C", 1}, {"d.mid", "D", 0}};
    // The count is kept apart from the vector and has to be set by hand when the vector is filled
    // directly.
    numtunes = 4;
    // Steps pass over disabled tunes and wrap at both ends: from 2 forwards, tune 3 is off, so the
    // next is 0. The starting tune may itself be disabled.
    struct stepcase {
        int from, dir, want;
    } cases[] = {{0, 1, 2}, {2, 1, 0}, {0, -1, 2}, {2, -1, 0}, {1, 1, 2}, {3, -1, 2}};
    for (const stepcase& c : cases) {
        tune = c.from;
        EXPECT_EQ(steptune(c.dir), c.want) << c.from << " " << c.dir;
    }
    for (tunerecord& t : tunes) t.enabled = 0;
    // With nothing enabled the search gives up after the list and returns -1; an empty list gives
    // the same.
    EXPECT_EQ(steptune(1), -1);
    EXPECT_EQ(steptune(-1), -1);
    freetunes();
    EXPECT_EQ(steptune(1), -1);
}

TEST_F(jukebox, addtunewritesthewholelistorkeepsit) {
    // File names are compared without regard to case.
    EXPECT_EQ(tunelist_contains("TUNE01.MID"), 1);
    EXPECT_EQ(tunelist_contains("tune02.mid"), 0);
    ASSERT_EQ(addtune("Ice Dance.mid", "ICE DANCE", 1), 1);
    EXPECT_EQ(numtunes, 3);
    EXPECT_EQ(list(), "tune00.mid,Silver,1\ntune01.mid,Snow,0\nIce Dance.mid,ICE DANCE,1\n");
    EXPECT_EQ(tunelist_contains("ice dance.MID"), 1);
    // A list that cannot be written is not grown.
    std::filesystem::remove(dir.path / "data" / "routine" / "tunes.txt");
    // A folder in the list's place makes opening it for writing fail on any platform, whatever the
    // user's rights.
    std::filesystem::create_directory(dir.path / "data" / "routine" / "tunes.txt");
    EXPECT_EQ(addtune("x.mid", "X", 1), 0);
    // The count and the vector must agree, so both are checked after the failed write.
    EXPECT_EQ(numtunes, 3);
    EXPECT_EQ(tunes.size(), 3u);
}

TEST_F(jukebox, animportedtunekeepsitsnameandgetsacapitaltitle) {
    midifiles::bytes tunefile = midifiles::tune(480, 8);
    dir.write("elsewhere/Ice Dance.mid", midifiles::text(tunefile));
    // The dialog hands out one queued answer per call. With the queue empty it acts as if the user
    // cancelled, which the last part relies on.
    dialog.answers.push_back((dir.path / "elsewhere" / "Ice Dance.mid").string());
    crroutine_importmidi(1, nullptr);
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].title, "Load a File");
    ASSERT_EQ(dialog.shown[0].filters.size(), 1u);
    EXPECT_EQ(dialog.shown[0].filters[0].description, "midi files (mid)");
    EXPECT_EQ(dialog.shown[0].filters[0].pattern, "*.mid");
    EXPECT_EQ(testsupport::readfile(dir.path / "data" / "sound" / "Ice Dance.mid"), midifiles::text(tunefile));
    EXPECT_EQ(list(), "tune00.mid,Silver,1\ntune01.mid,Snow,0\nIce Dance.mid,ICE DANCE,1\n");
    // The new tune, at index 2, becomes the chosen one.
    EXPECT_EQ(tune, 2);
    EXPECT_TRUE(boxes.shown.empty());
    // The same file again, in any case, adds nothing.
    dialog.answers.push_back((dir.path / "elsewhere" / "Ice Dance.mid").string());
    crroutine_importmidi(1, nullptr);
    // The list already has this name, so no second entry is made.
    EXPECT_EQ(numtunes, 3);
    // Cancel does nothing.
    crroutine_importmidi(1, nullptr);
    EXPECT_EQ(numtunes, 3);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(jukebox, animportthelistcannotholdisrefusedwithabox) {
    // The first name has 33 characters with its ending. A comma would split the line in the list
    // file, and the last file starts like MIDI but has no valid content behind it.
    struct refused {
        const char* name;
        std::string bytes;
        const char* box;
    } cases[] = {
        {"A Very Long Name For A Tune 1.mid", midifiles::text(midifiles::tune(96, 4)), "longer than 31"},
        {"Waltz, Slow.mid", midifiles::text(midifiles::tune(96, 4)), "holds a comma"},
        {"notes.mid", "MThd but not really", "not a MIDI file"},
    };
    for (const refused& c : cases) {
        // Boxes pile up in the transcript, so it is emptied to count this case's box alone.
        boxes.shown.clear();
        dir.write(std::string("elsewhere/") + c.name, c.bytes);
        dialog.answers.push_back((dir.path / "elsewhere" / c.name).string());
        crroutine_importmidi(1, nullptr);
        ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
        EXPECT_NE(boxes.shown[0].text.find(c.box), std::string::npos) << boxes.shown[0].text;
        // A refused file must not be left behind in the sound folder either.
        EXPECT_FALSE(std::filesystem::exists(dir.path / "data" / "sound" / c.name)) << c.name;
        EXPECT_EQ(numtunes, 2);
    }
    EXPECT_EQ(list(), "tune00.mid,Silver,1\ntune01.mid,Snow,0\n");
}

// ---- adding and deleting moves

using movescenes::scene;

// Slots 0-4 and 9-14 move her 1000 to the right (from the centre a second
// one leaves the rink); 8 does too but has no editor sound; 5 stays; 6 is
// a jump with an ending, 7 one whose ending leaves the rink.
enum { RIGHT = 0, STAY = 5, JUMP = 6, JUMPOUT = 7, QUIET = 8, LAND = 15, OUT = 16 };

// Builds a table of 17 moves from five small scenes. A move's index is its line in the list, so
// the constants above hold as long as the lines keep their order.
struct moves : editorvars {
    movescenes::data d;

    void SetUp() override {
        editorvars::SetUp();
        // The first number is the last frame and each key is a frame followed by a position, so
        // this one slides 1000 along x by frame 10.
        d.add("right.lws", scene(10, {{0, 0, 0, 0}, {10, 1000, 0, 0}}));
        d.add("stay.lws", scene(10, {{0, 0, 0, 0}}));
        d.add("jump.lws", scene(20, {{0, 0, 0, 0}}));
        d.add("land.lws", scene(20, {{0, 0, 0, 0}}));
        d.add("out.lws", scene(20, {{0, 0, 0, 0}, {20, -3000, 0, 0}}));
        std::string list;
        // The second word is the slot and the third the editor sound, -1 meaning none. The two
        // jumps share one scene and differ in the ending named after alt.
        for (int s = 0; s < 15; s++) {
            if (s == STAY)
                list += "stay.lws 5 152 1\n";
            else if (s == JUMP)
                list += "jump.lws 6 153 1 part 1 of 2 alt 1 land.lws\n";
            else if (s == JUMPOUT)
                list += "jump.lws 7 153 1 part 1 of 2 alt 1 out.lws\n";
            else
                list += "right.lws " + std::to_string(s) + (s == QUIET ? " -1 1\n" : " 151 1\n");
        }
        // The endings have slot -1: they are not on the wheel and come into a program through
        // their jump.
        list += "land.lws -1 -1 1 part 2 of 2\nout.lws -1 -1 1 part 2 of 2\n";
        d.list(list);
        d.load();
        ASSERT_EQ(nummoves, 17);
        numslots = 15;
        program = seqprogram{};
        // Availability depends on the slot count and on where the program ends, so it is worked
        // out after both are set.
        updateslotavail();
    }
    void TearDown() override {
        freemovetable();
        freebodies();
        program = seqprogram{};
        editorvars::TearDown();
        while (dirstack_depth() > 0) dirstack_pop();
    }
    void add(int slot) {
        wheelslot = slot;
        // but_add does nothing during a turn, and an earlier refused add may have started one.
        wheelturning = wheelturn{};
        but_add(1, nullptr);
    }
    std::vector<int> entries() const {
        std::vector<int> out;
        for (int i = 0; i < program.count; i++) out.push_back(program.entries[i].sequence);
        return out;
    }
};

TEST_F(moves, ajumpcomeswithitsendingorneitherisadded) {
    EXPECT_EQ(numavailslots, 14);  // all but the jump whose ending leaves
    add(JUMP);
    EXPECT_EQ(entries(), (std::vector<int>{JUMP, LAND}));
    EXPECT_EQ(program.custom, 1);
    add(JUMPOUT);
    EXPECT_EQ(entries(), (std::vector<int>{JUMP, LAND}));
    // The pose went to the program's end.
    EXPECT_EQ(rout_totframes, 42);
}

TEST_F(moves, amovethatleavesfewerthanafifthoftheslotsisrefused) {
    // A fifth of 15 slots is 3. After this move just STAY and JUMP would fit, and 2 is too few, so
    // the program is left as it was.
    add(RIGHT);  // afterwards only the two moves that stay in place fit
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(wheelslot, STAY);  // the wheel turns to the first slot left from 5 on
    EXPECT_EQ(wheelturning.left, wheelturnlength());
    EXPECT_EQ(numavailslots, 14);
    // A move without an editor sound skips the rule.
    add(QUIET);
    EXPECT_EQ(entries(), (std::vector<int>{QUIET}));
    // The same 2 slots that the rule would have refused are accepted here, since the rule is tied
    // to the sound.
    EXPECT_EQ(numavailslots, 2);
    // Out there, even a move that stays put would leave too few.
    add(STAY);
    EXPECT_EQ(entries(), (std::vector<int>{QUIET}));
    EXPECT_EQ(wheelslot, STAY);
}

TEST_F(moves, addingwhiletheturnrunsisignored) {
    wheelslot = STAY;
    // The selected move would fit, so the running turn is the one thing that stops it.
    wheelturning.left = 4;
    but_add(1, nullptr);
    EXPECT_TRUE(entries().empty());
}

TEST_F(moves, deletetakesbothpartsofajump) {
    add(STAY);
    add(JUMP);
    add(STAY);
    add(JUMP);
    ASSERT_EQ(entries(), (std::vector<int>{STAY, JUMP, LAND, STAY, JUMP, LAND}));
    // The last entry is an ending, so the jump before it goes too; a plain move goes alone.
    but_delete(1, nullptr);
    EXPECT_EQ(entries(), (std::vector<int>{STAY, JUMP, LAND, STAY}));
    but_delete(1, nullptr);
    EXPECT_EQ(entries(), (std::vector<int>{STAY, JUMP, LAND}));
    but_delete(1, nullptr);
    EXPECT_EQ(entries(), (std::vector<int>{STAY}));
    // One move of frames 0 to 10 is left, 11 frames.
    EXPECT_EQ(rout_totframes, 11);
    but_delete(1, nullptr);
    // The press before this one emptied the program; deleting from an empty one changes nothing.
    but_delete(1, nullptr);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(rout_totframes, 0);
    // An ending left alone at the front goes by itself.
    program.entries[0].sequence = LAND;
    program.count = 1;
    but_delete(3, nullptr);
    EXPECT_TRUE(entries().empty());
}

TEST_F(moves, eraseemptiestheprogram) {
    add(STAY);
    add(JUMP);
    // Cleared so that the check below shows erasing sets it again.
    program.custom = 0;
    but_startover(1, nullptr);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(program.custom, 1);
    // With the program empty she is back at the centre, where 14 of the 15 slots fit.
    EXPECT_EQ(numavailslots, 14);
}

}  // namespace
