/*
 * Drives the table of named settings from both sides that can change it: text files read through
 * readconfig, and key presses sent to the on-screen overlay through debugvarkey. Each table row
 * points at a global variable, so the cases write through one path and then read the variable
 * itself, or the text debugvartext makes of it. Table, variables and overlay selection are shared
 * by the whole program, which is why the cases that change values hold a tablesnapshot. File cases
 * also need a data root in a temporary folder before they read, and overlay cases need debug mode
 * on before they press keys.
 */
#include "game/configvars.h"
#include "scene/lights.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/window.h"
#include "game/debugvars.h"
#include "platform/msgbox.h"
#include "tests/support/testsupport.h"

namespace {

// Saves every fixed row's variable and step, and restores them afterwards, so
// that the cases do not leak into each other.
struct tablesnapshot {
    struct saved {
        // Null for label rows, which then keep size 0 and have nothing to copy back.
        void* var;
        unsigned char bytes[8];
        int size;
        int step;
    };
    std::vector<saved> rows;
    // Values are copied as raw bytes, so one record fits every row type. The step is saved as well
    // because the overlay's keys change it in the table itself.
    tablesnapshot() {
        for (int i = 0; i < fixedconfigvars; i++) {
            const configvar& r = configvars[i];
            saved s{r.var, {}, 0, r.step};
            if (r.var) {
                // Float, int and enum rows all take 4 bytes. A new row type of another width needs
                // its own branch here, or too few or too many bytes would be copied.
                s.size = r.type == cv_byte ? 1 : r.type == cv_double ? 8 : 4;
                std::memcpy(s.bytes, r.var, s.size);
            }
            rows.push_back(s);
        }
    }
    ~tablesnapshot() {
        // Rows are matched by index, so the fixed rows must not move while a snapshot lives. Where
        // two rows share a variable, both saved the same bytes and the order of restoring makes no
        // difference.
        for (int i = 0; i < fixedconfigvars; i++) {
            if (rows[i].var) std::memcpy(rows[i].var, rows[i].bytes, rows[i].size);
            configvars[i].step = rows[i].step;
        }
        // Cuts off object rows that a case appended behind the fixed ones.
        numconfigvars = fixedconfigvars;
    }
};

// TearDown runs before the members are destroyed, so the message box pointer is cleared while
// boxes still exists. The snapshot, declared last, is destroyed first.
struct configfiles : testing::Test {
    plat::transcript_msgbox boxes;
    testsupport::tempdir dir;
    tablesnapshot snapshot;
    void SetUp() override {
        plat::set_msgbox(&boxes);
        // Fatal errors now arrive as a fatal_error exception, which fatal() below catches; without
        // this a broken file could not be tested in-process.
        setfatalthrows(true);
        dir.write("data/config/.keep", "");
        setdataroot(dir.str().c_str());
        ASSERT_TRUE(dirstack_chdir(""));
    }
    void TearDown() override {
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
    }
    void file(const char* name, const std::string& text) { dir.write(std::string("data/config/") + name, text); }
    // Joins title and text with a bar so that one comparison covers both. If nothing is thrown,
    // the returned sentence matches none of the expected messages and the check fails.
    std::string fatal(const char* name) {
        try {
            readconfig(name);
        } catch (const fatal_error& e) {
            return e.title + "|" + e.text;
        }
        return "no fatal box";
    }
};

}  // namespace

TEST(configtable, holdsthefixedrowsinorderwiththeirtypes) {
    std::map<uint32_t, int> types;
    for (int i = 0; i < fixedconfigvars; i++) types[configvars[i].type]++;
    // The five counts add up to 193 + 93 + 26 + 6 + 25 = 343, the total checked below, so adding
    // or removing a row means changing its type's count and the total together.
    EXPECT_EQ(types[cv_float], 193);
    EXPECT_EQ(types[cv_int], 93);
    EXPECT_EQ(types[cv_enum], 26);
    EXPECT_EQ(types[cv_byte], 6);
    EXPECT_EQ(types[cv_label], 25);
    EXPECT_EQ(numconfigvars, 343);
    EXPECT_STREQ(configvars[0].name, "---- new LOW LEVEL CAMERA ----");
    EXPECT_STREQ(configvars[1].name, "camtx");
    EXPECT_STREQ(configvars[fixedconfigvars - 1].name, "---- BUTTONS ----");
    EXPECT_STREQ(configvars[fixedconfigvars - 2].name, "bodyscale3z");

    // Every row but the labels names a variable; only two pairs share one.
    std::multiset<void*> vars;
    for (int i = 0; i < fixedconfigvars; i++) {
        EXPECT_EQ(configvars[i].var == nullptr, configvars[i].type == cv_label) << configvars[i].name;
        if (configvars[i].var) vars.insert(configvars[i].var);
    }
    EXPECT_EQ(vars.count(&zbscale[0]), 2u);
    EXPECT_EQ(vars.count(&onebitalpha), 2u);
    // The multiset keeps repeats and the set drops them, so the difference counts surplus names.
    // Two variables with two rows each give 2; a third accidental sharing would give 3.
    EXPECT_EQ(vars.size() - std::set<void*>(vars.begin(), vars.end()).size(), 2u);
    EXPECT_EQ(findconfigvar("zbscale[20]")->var, &zbscale[20]);
    EXPECT_EQ(findconfigvar("round")->var, &roundnum);
    EXPECT_EQ(findconfigvar("src16pitch")->var, &src16pitch);
}

TEST(configtable, rowsteps) {
    // Steps are whole numbers even for float rows, where 1024 means 1.0: camzoom's 256 moves it by
    // 256 / 1024 = 0.25.
    struct {
        const char* name;
        int step;
    } cases[] = {
        {"camtx", 16384}, {"camzoom", 256},     {"camaspect", 64}, {"scoreavg", 1},   {"lookaty", 4096},
        {"camspeed", 512}, {"zobj1", 32768},    {"zbscale[3]", 0}, {"zbscale", 64},   {"skinred", 4},
        {"curfacerot", 4}, {"alphacutoff", 4}, {"xres", 1},       {"bellwidth", 1024}, {"dir2z", 64},
    };
    for (auto& c : cases) EXPECT_EQ(findconfigvar(c.name)->step, c.step) << c.name;
}

TEST_F(configfiles, valuesareconvertedbytheirrowtype) {
    // The name to check can differ from the name in the text: colorkey 0 is read back through
    // 1bitalpha as 1. Narrowing drops high bits: 300 - 256 = 44 for a byte, and 4294967936 -
    // 4294967296 = 640 for an int.
    struct {
        const char* text;
        const char* name;  // row to check
        double want;
    } cases[] = {
        {"xres 800", "xres", 800},
        {"skinred 300", "skinred", 44},            // low 8 bits
        {"compspeed 3", "compspeed", 3},           // enums by number
        {"bitmode bitmode565", "bitmode", 0},      // not by name
        {"bitmode 1", "bitmode", 1},
        {"camzoom 2.5", "camzoom", 2.5},
        {"'pitch height' 12.5", "pitch height", 12.5},  // a name with a blank, quoted
        {"# a comment line\nyres 600 # and a trailing one", "yres", 600},
        {"fpswanted twenty", "fpswanted", 0},     // not a number
        {"colorkey 0", "1bitalpha", 1},           // the shared variable, inverted
        {"colorkey 1", "1bitalpha", 0},
        {"zbscale 0.5", "zbscale[0]", 0.5},
        {"xres 4294967936", "xres", 640},         // the low 32 bits
        {"ndirlights 3\nndirlights 5", "ndirlights", 5},
    };
    // The cases share one table and are not reset in between, so each starts from what the earlier
    // ones left. The snapshot restores the values after the last.
    for (auto& c : cases) {
        file("case.txt", c.text);
        readconfig("case.txt");
        configvar* row = findconfigvar(c.name);
        ASSERT_NE(row, nullptr) << c.name;
        // The variable must be read with its own width, chosen by the row's type; enums are stored
        // as ints and take the last branch.
        double got = row->type == cv_float  ? *static_cast<float*>(row->var)
                     : row->type == cv_byte ? *static_cast<uint8_t*>(row->var)
                                            : *static_cast<int*>(row->var);
        EXPECT_FLOAT_EQ(got, c.want) << c.text;
    }
    // Whatever directory readconfig enters while reading, it has left again by the time it
    // returns.
    EXPECT_EQ(dirstack_depth(), 0);
}

TEST_F(configfiles, alaterfileoverridesanearlierone) {
    file("config.txt", "xres 800\nyres 600\n");
    file("config2.txt", "xres 1024\n");
    // A file with nothing but a comment and blank lines is valid and changes no value.
    file("config3.txt", "# nothing here\n\n");
    readconfig("config.txt");
    readconfig("config2.txt");
    readconfig("config3.txt");
    EXPECT_EQ(xres, 1024);
    EXPECT_EQ(yres, 600);
}

TEST_F(configfiles, brokenfilesendtheprogramwiththeirmessage) {
    // Three words cannot form name and value pairs: yres is left without a value.
    file("odd.txt", "xres 800\nyres\n");
    file("unknown.txt", "xres 800\nnosuchrow 1\n");
    // Row names are matched with their case, so XRES does not find xres.
    file("cased.txt", "XRES 800\n");
    EXPECT_EQ(fatal("odd.txt"), "err|config.txt not right try lines like: state 7");
    EXPECT_EQ(fatal("unknown.txt"), "err|entry 'nosuchrow' not in the list");
    EXPECT_EQ(fatal("cased.txt"), "err|entry 'XRES' not in the list");
    EXPECT_EQ(fatal("missing.txt"), "err|can't open tokfile missing.txt");
    // The directory stack is level even though all four reads ended in an exception.
    EXPECT_EQ(dirstack_depth(), 0);
    EXPECT_EQ(xres, 800);  // pairs before an unknown name are kept
}

namespace {

// Every case starts with the overlay shown and row 0 selected. Values and steps that the keys
// change are put back by the snapshot.
struct overlay : testing::Test {
    tablesnapshot snapshot;
    void SetUp() override {
        enabledebprint = 1;
        debugvarson = 1;
        debugvarsel = 0;
    }
    void TearDown() override {
        debugvarson = 0;
        debugvarsel = 0;
        enabledebprint = 0;
    }
    // The distance from the table's start is the index that debugvarsel holds. The name must
    // exist, as the lookup's result is used unchecked.
    int rowof(const char* name) { return static_cast<int>(findconfigvar(name) - configvars); }
    // Key 0 has no action of its own, but the call still tidies the state: it raises a zero step
    // to 1 and pulls a selection past the end back into the table.
    void press(int key, int times = 1) {
        for (int i = 0; i < times; i++) debugvarkey(key);
    }
};

constexpr int kenter = 0x1C, kleft = 0xCB, kright = 0xCD, kdown = 0xD0, kpgdn = 0xD1, kpgup = 0xC9;
constexpr int kplus = 0x4E, kminus = 0x4A, kup = 0xC8;

}  // namespace

TEST_F(overlay, enterswitchestheoverlayonlyindebugmode) {
    // The fixture switched both on, so they are cleared first to show that Enter does nothing
    // outside debug mode.
    debugvarson = 0;
    enabledebprint = 0;
    press(kenter);
    EXPECT_EQ(debugvarson, 0);
    enabledebprint = 1;
    press(kenter);
    EXPECT_EQ(debugvarson, 1);
    press(kenter);
    EXPECT_EQ(debugvarson, 0);
}

TEST_F(overlay, stepsgrowandshrinkbyfour) {
    debugvarsel = rowof("camzoom");  // step 256
    press(kplus);
    EXPECT_EQ(configvars[debugvarsel].step, 1024);
    press(kplus);
    EXPECT_EQ(configvars[debugvarsel].step, 4096);
    press(kminus, 2);
    EXPECT_EQ(configvars[debugvarsel].step, 256);
    // The step has a ceiling: from 256, eight presses reach 256 * 4^8 = 16777216 and the other
    // twelve change nothing.
    press(kplus, 20);
    EXPECT_EQ(configvars[debugvarsel].step, 16777216);

    debugvarsel = rowof("zbscale[4]");  // step 0 becomes 1 once selected
    press(0);
    EXPECT_EQ(configvars[debugvarsel].step, 1);
    // Dividing 1 by 4 would give 0 and freeze the value, so the step stops at 1.
    press(kminus);
    EXPECT_EQ(configvars[debugvarsel].step, 1);
}

TEST_F(overlay, arrowschangethevaluebytype) {
    debugvarsel = rowof("camzoom");
    camzoom = 1.0f;
    press(kright);
    EXPECT_FLOAT_EQ(camzoom, 1.25f);
    // Two steps of 0.25 down from 1.25.
    press(kleft, 2);
    EXPECT_FLOAT_EQ(camzoom, 0.75f);

    debugvarsel = rowof("skinred");  // byte, step 4, wraps
    skinred = 2;
    // 2 - 4 = -2, which a byte holds as 254.
    press(kleft);
    EXPECT_EQ(skinred, 254);

    debugvarsel = rowof("compspeed");  // enums stop at both ends
    compspeed = 2;
    // Enums ignore the step and move one choice per press: 2 goes to 3 and stays there for the
    // other four.
    press(kright, 5);
    EXPECT_EQ(compspeed, 3);
    press(kleft, 9);
    EXPECT_EQ(compspeed, 0);

    debugvarsel = rowof("colorkey");
    onebitalpha = 1;  // shown as colorkey "yes", its first name
    // The row shows the variable inverted, so moving right to the second choice clears it. The
    // next press is already at the end.
    press(kright);
    EXPECT_EQ(onebitalpha, 0);
    press(kright);
    EXPECT_EQ(onebitalpha, 0);
}

TEST_F(overlay, selectionstaysinsidethetable) {
    press(kup);
    EXPECT_EQ(debugvarsel, 0);
    press(kpgdn, 100);
    EXPECT_EQ(debugvarsel, 342);
    // Five more flags than the table has room for, so the last five calls must be turned away. The
    // rows keep pointers to these flags, which start at zero.
    static int flags[maxobjconfigvars + 5];
    resetobjconfigvars();
    int added = 0;
    for (int& f : flags) added += addobjconfigvar("obj", &f);
    EXPECT_EQ(added, maxobjconfigvars);
    press(kpgdn, 10);
    // The last row is 343 + 30 - 1 = 372, with 30 object rows behind the fixed ones.
    EXPECT_EQ(debugvarsel, 372);
    press(kright);
    EXPECT_EQ(flags[maxobjconfigvars - 1], 1);  // an object row is its visible flag
    // This leaves the selection at 372, beyond the shortened table, until the next key call brings
    // it back to 342.
    resetobjconfigvars();
    press(0);
    EXPECT_EQ(debugvarsel, 342);
    press(kpgup);
    // A page is nine rows: 342 - 9 = 333.
    EXPECT_EQ(debugvarsel, 333);
    press(kdown);
    EXPECT_EQ(debugvarsel, 334);
}

TEST(overlaytext, rowtextsandramp) {
    tablesnapshot snapshot;
    xres = 640;
    compspeed = 3;
    camzoom = 3.0f;
    bitmode = 7;  // set by a file: shown as its number
    // Numeric rows show their step in brackets, an int's as it is and a float's divided by 1024.
    // Enum and label rows show none.
    struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"xres", "xres   640 [1]"},
        {"compspeed", "compspeed fast 30fps"},
        {"camzoom", "camzoom 3.000000 [0.250000]"},
        {"bitmode", "bitmode 7"},
        {"colorkey", "colorkey yes"},
        {"---- STATE ----", "---- STATE ----"},
    };
    for (auto& c : cases) {
        char text[300];
        debugvartext(static_cast<int>(findconfigvar(c.name) - configvars), text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    // The ramp falls by 16 a phase from 240 to 0 at 15, rests at 0 up to 32, and climbs back to
    // 240 at 47. Phases outside that range give 240.
    int ramp[][2] = {{0, 240}, {1, 224}, {15, 0}, {16, 0}, {31, 0}, {32, 0}, {33, 16}, {47, 240}, {48, 240}, {64, 240}, {-1, 240}};
    for (auto& r : ramp) EXPECT_EQ(debugramp(r[0]), r[1]) << r[0];
}

TEST(overlaydraw, drawsthewindowofrowsinthephasecolour) {
    tablesnapshot snapshot;
    // The fill value marks untouched pixels, so the checks can tell where nothing was drawn.
    std::vector<uint16_t> screen(640 * 480, 0x1234);
    uint16_t* savedbuffer = drawbuffer;
    int savedpitch = src16pitch;
    drawbuffer = screen.data();
    src16pitch = 640;
    draw2d_settarget(640, 480, 1);
    debugvarson = 1;
    debugvarsel = 0;
    globalkey = 0;
    debugvarphase = 0;
    drawdebugvars();
    // Counts the pixels of colour c on lines y0 up to but not including y1.
    auto count = [&](int y0, int y1, uint16_t c) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = 0; x < 640; x++) n += screen[y * 640 + x] == c;
        return n;
    };
    // Red, green and blue read the ramp 16 phases apart: at phase 0 that is ramp(0), ramp(16),
    // ramp(32) = 240, 0, 0.
    uint16_t red = makepixel(240, 0, 0);  // the ramp at phase 0
    EXPECT_GT(count(8, 16, red), 0);
    EXPECT_GT(count(8 + 8 * 34, 8 + 8 * 35, red), 0);  // the 35th row
    EXPECT_EQ(count(8 + 8 * 35, 480, 0x1234), 640 * (480 - 8 - 8 * 35));  // nothing below it
    EXPECT_EQ(count(0, 8, 0x1234), 640 * 8);

    globalkey = 0x0D;  // "=" moves the colour on
    drawdebugvars();
    EXPECT_EQ(debugvarphase, 1);
    // The phase moves before the rows are drawn, so this same call already uses (224, 0, 16).
    EXPECT_GT(count(8, 16, makepixel(debugramp(1), debugramp(17), debugramp(33))), 0);

    debugvarson = 0;
    globalkey = 0;
    // The buffer pointer has to leave the local vector before that is destroyed.
    drawbuffer = savedbuffer;
    src16pitch = savedpitch;
}

// The digit in a row's name picks the record and its last letter the field, so dir1i writes
// dirlights[1].i.
TEST_F(configfiles, lightrowsnamethefirstthreelightrecords) {
    file("lights.txt", "dir0r 200\ndir1i 0.5\ndir2z -1\n");
    readconfig("lights.txt");
    EXPECT_FLOAT_EQ(dirlights[0].r, 200.0f);
    EXPECT_FLOAT_EQ(dirlights[1].i, 0.5f);
    EXPECT_FLOAT_EQ(dirlights[2].z, -1.0f);
}
