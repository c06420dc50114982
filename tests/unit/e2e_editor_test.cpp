// The program editor on the sample data, as a player uses it: opened from
// the activities, a program composed on the wheel from three categories,
// the timeline growing, a jump deleted, the program saved as a new file
// and loaded back, a tune picked on the jukebox and heard after its delay,
// a tune imported, and the program tried on the training rink. Pictures go
// to <build>/e2e-shots/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/music.h"
#include "game/configvars.h"
#include "game/crroutine.h"
#include "game/gamemain.h"
#include "game/moves.h"
#include "game/program.h"
#include "game/rink.h"
#include "game/screen.h"
#include "game/states.h"
#include "platform/audio.h"
#include "platform/filedialog.h"
#include "scene/imagefile.h"
#include "scene/tree.h"
#include "tests/e2e/runner.h"
#include "tests/unit/midifiles.h"

namespace {

using midifiles::rms;

constexpr int editorstate = 3, skatestate = 9;

std::filesystem::path shots() {
    std::filesystem::path p = std::filesystem::path(DORN_BUILD_DIR) / "e2e-shots";
    std::filesystem::create_directories(p);
    return p;
}

int categoryslot(const char* button) {
    for (int i = 0; i < numcategories; i++)
        if (std::string(categories[i].name) == button) return categories[i].wheelslot;
    return -1;
}

// A player's .seq file of those moves.
std::string seqtext(int music, const std::vector<int>& moves) {
    std::string s = "custom\nmusic " + std::to_string(music) + "\n";
    for (int m : moves) s += std::to_string(m) + "\n";
    return s;
}

std::vector<int> entries() {
    std::vector<int> out;
    for (int i = 0; i < program.count; i++) out.push_back(program.entries[i].sequence);
    return out;
}

struct editor : testing::Test {
    e2e::game g;
    plat::scripted_filedialog dialog;

    void SetUp() override {
        g.copyalldata();
        // A game played on the data tree leaves its last program behind.
        std::filesystem::remove(g.dir.path / "data" / "routine" / "default.seq");
        plat::set_filedialog(&dialog);
        g.audio.keep = true;
        g.start();
    }
    void TearDown() override { plat::set_filedialog(nullptr); }
    void waitfor(int s, int limit = 600) {
        ASSERT_TRUE(g.rununtil(s, limit)) << "state " << s << " not entered";
        g.run(limit, [](int) { return screenphase != phase_interactive; });
        ASSERT_EQ(screenphase, phase_interactive) << "state " << s;
        g.run(2);
    }
    // A quick tap on the object of the current screen; false when it is
    // not shown. The handler has run when this returns.
    bool clickon(const char* object) {
        int x = 0, y = 0;
        if (!e2e::screenpos(object, &x, &y)) return false;
        g.click(g.frame() + 2, x, y);
        g.run(6);
        return true;
    }
    void waitturn() {
        g.run(40, [](int) { return wheelturning.left > 0; });
    }
    void shot(const char* name) { EXPECT_TRUE(g.savepng((shots() / name).string())) << name; }
    float lengthbar() const { return findtreebody("timer green length.lwo")->scalestep.x; }
    // The jukebox's title texture.
    std::vector<uint16_t> title(uint32_t* flags = nullptr) const {
        mat* m = findmat(findtreebody("musicnme.lwo"), "musicnme");
        int w = 0, h = 0;
        uint16_t* px = matinfo(m, &w, &h, nullptr);
        if (flags) *flags = m->mhflags;
        return std::vector<uint16_t>(px, px + w * h);
    }
    // The mix up to now.
    size_t mixed() {
        uint32_t bits = 0;
        plat::audio().status(0, bits);
        return g.audio.kept.size();
    }
    void openeditor() {
        waitfor(0);
        ASSERT_TRUE(clickon("butactvy.lwo"));
        waitfor(1);
        ASSERT_TRUE(clickon("butroutn.lwo"));
        ASSERT_TRUE(g.rununtil(editorstate, 200));
        g.run(30);
        shot("editor-intro.png");  // the camera and the controls coming in
        waitfor(editorstate);
    }
};

TEST_F(editor, composesavesloadsplaysandtriesaprogram) {
    openeditor();
    // No program was edited yet: the editor starts empty, without Save.
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(findtreebody("butsave.lwo")->visible, 0);
    EXPECT_EQ(wheelslot, 0);
    shot("editor.png");

    // Spins: the wheel turns backwards over slot 0, the short way.
    int spins = categoryslot("but_spins.lwo");
    ASSERT_GT(spins, numslots / 2);
    ASSERT_TRUE(clickon("but_spins.lwo"));
    EXPECT_EQ(wheelslot, spins);
    EXPECT_EQ(wheelturning.target, spins - numslots);
    std::vector<float> scroll;
    g.run(40, [&](int) {
        scroll.push_back(wheelsx);
        return wheelturning.left > 0;
    });
    const float tiny = 0.01f * std::abs(slotfactor);
    for (float x : scroll)  // never over the slots between 0 and the spins
        EXPECT_TRUE(x <= spins * slotfactor + tiny || x >= -tiny) << x;
    EXPECT_FLOAT_EQ(wheelsx, spins * slotfactor);

    // Add, then a connecting move, then an edge jump; the timeline grows
    // with each.
    std::vector<int> lengths{rout_totframes};
    std::vector<float> bars{lengthbar()};
    auto addmove = [&] {
        ASSERT_TRUE(clickon("but_add.lwo"));
        g.run(2);
        lengths.push_back(rout_totframes);
        bars.push_back(lengthbar());
    };
    addmove();
    ASSERT_EQ(entries(), (std::vector<int>{slottomove(spins)}));
    ASSERT_TRUE(clickon("but_conct.lwo"));
    waitturn();
    addmove();
    int edge = categoryslot("but_edgjmp.lwo");
    ASSERT_TRUE(clickon("but_edgjmp.lwo"));
    EXPECT_EQ(wheelturning.target, edge);  // forwards, the short way
    waitturn();
    addmove();
    int jump = slottomove(edge);
    ASSERT_TRUE(ismultipartstart(jump));
    std::vector<int> composed{slottomove(spins), slottomove(categoryslot("but_conct.lwo")), jump,
                              movetable[jump].followups[0]};
    ASSERT_EQ(entries(), composed);
    for (size_t i = 1; i < lengths.size(); i++) {
        EXPECT_GT(lengths[i], lengths[i - 1]);
        EXPECT_GT(bars[i], bars[i - 1]);
    }
    EXPECT_EQ(findtreebody("butsave.lwo")->visible, 1);
    EXPECT_EQ(program.custom, 1);
    g.run(20);
    shot("editor-program.png");

    // Dragging along the timeline puts her where the mouse is in the program.
    int tx = 0, ty = 0;  // the timeline's row
    ASSERT_TRUE(e2e::screenpos("timer.lwo", &tx, &ty));
    int to = lengths.back() / 2;
    int mid = leftneedle + (rightneedle - leftneedle) * to / 7200;
    int end = leftneedle + (rightneedle - leftneedle) * to / 3600;
    int f0 = g.frame() + 2;
    g.mouseto(f0 - 1, leftneedle + 2, ty);
    g.press(f0);
    g.mouseto(f0 + 3, mid, ty);
    g.mouseto(f0 + 6, end, ty);
    g.release(f0 + 9);
    std::map<int, int> at;  // frame -> rout_curframe
    g.run(12, [&](int f) {
        at[f - f0] = rout_curframe;
        return true;
    });
    EXPECT_NEAR(at[1], timerframe(leftneedle + 2), 3);
    EXPECT_NEAR(at[4], timerframe(mid), 3);
    EXPECT_NEAR(at[8], timerframe(end), 3);
    EXPECT_NEAR(findtreebody("timer red position.lwo")->vel.x,
                needlemap(needletransx2st, needletransx2end, rout_curframe), 0.05f);

    // Delete Last Move takes the jump and its ending.
    ASSERT_TRUE(clickon("butdelete.lwo"));
    EXPECT_EQ(entries(), (std::vector<int>(composed.begin(), composed.begin() + 2)));
    EXPECT_EQ(rout_totframes, lengths[2]);
    addmove();
    ASSERT_EQ(entries(), composed);

    // Save as a new file, erase, load it back; saved again, the same bytes.
    std::filesystem::path mine = g.dir.path / "data" / "routine" / "mine";
    dialog.answers.push_back(mine.string());
    ASSERT_TRUE(clickon("butsave.lwo"));
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_TRUE(dialog.shown[0].save);
    EXPECT_EQ(dialog.shown[0].filters[0].description, "seqlist (seq)");
    std::string expected = seqtext(tune, composed);
    EXPECT_EQ(g.file("data/routine/mine.seq"), expected);
    ASSERT_TRUE(clickon("butstartover.lwo"));
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(rout_totframes, 0);
    dialog.answers.push_back(mine.string() + ".seq");
    ASSERT_TRUE(clickon("butload.lwo"));
    EXPECT_FALSE(dialog.shown.back().save);
    EXPECT_EQ(entries(), composed);
    EXPECT_EQ(rout_totframes, lengths.back());
    dialog.answers.push_back((g.dir.path / "data" / "routine" / "again.seq").string());
    ASSERT_TRUE(clickon("butsave.lwo"));
    EXPECT_EQ(g.file("data/routine/again.seq"), expected);
    // Cancelled dialogs change nothing; a file of unknown moves is refused
    // with a box and leaves the program as it was.
    ASSERT_TRUE(clickon("butload.lwo"));
    ASSERT_TRUE(clickon("butsave.lwo"));
    EXPECT_EQ(entries(), composed);
    g.write("data/routine/broken.seq", "music 1\n3\n999\n");
    dialog.answers.push_back((g.dir.path / "data" / "routine" / "broken.seq").string());
    ASSERT_TRUE(clickon("butload.lwo"));
    ASSERT_EQ(g.boxes.shown.size(), 1u);
    EXPECT_NE(g.boxes.shown[0].text.find("names move 999"), std::string::npos) << g.boxes.shown[0].text;
    g.boxes.shown.clear();
    EXPECT_EQ(entries(), composed);
    EXPECT_EQ(curstate, editorstate);

    // The jukebox: the title on its band; the next tune stops the music,
    // shows its title and starts 1.2 s later.
    uint32_t flags = 0;
    std::vector<uint16_t> titled = title(&flags);
    uint8_t band[3] = {77, 12, 29};
    uint16_t bandpixel = 0;
    convert24to16(band, &bandpixel, flags, 1, 1);
    EXPECT_EQ(titled[8 * 256 + 3], bandpixel);
    EXPECT_EQ(titled[21 * 256 + 200], bandpixel);  // past the end of the title
    ASSERT_EQ(musicstate(), music_playing);
    int before = tune;
    ASSERT_TRUE(clickon("but_msup.lwo"));
    EXPECT_NE(title(), titled);
    EXPECT_NE(tune, before);
    EXPECT_EQ(tunes[size_t(tune)].enabled, 1);
    EXPECT_EQ(musicstate(), music_loaded);
    ASSERT_EQ(pendingtune.pending, 1);
    size_t pressed = mixed();
    uint32_t startat = pendingtune.at;
    g.run(200, [&](int) { return musicstate() != music_playing; });
    ASSERT_EQ(musicstate(), music_playing);
    EXPECT_GE(int32_t(gettime() - startat), 0);
    EXPECT_LT(int32_t(gettime() - startat), 100);
    size_t started = mixed();
    g.run(45);
    size_t later = mixed();
    // The button's whoosh is over after half a second; then silence until the tune.
    size_t halfsecond = plat::mixrate;  // interleaved stereo: 2 x 0.5 s of frames
    ASSERT_GT(started, pressed + 2 * halfsecond);
    EXPECT_LT(rms(g.audio.kept, pressed + halfsecond + halfsecond / 4, started - halfsecond / 4), 1.0);
    EXPECT_GT(rms(g.audio.kept, started, later), 300.0);

    // Import a tune made elsewhere: it keeps its name and plays.
    midifiles::bytes icedance = midifiles::tune(480, 16, 132);
    g.write("Ice Dance.mid", midifiles::text(icedance));
    dialog.answers.push_back((g.dir.path / "Ice Dance.mid").string());
    ASSERT_TRUE(clickon("import.lwo"));
    std::string list = g.file("data/routine/tunes.txt");
    EXPECT_NE(list.find("\nIce Dance.mid,ICE DANCE,1\n"), std::string::npos) << list;
    EXPECT_EQ(g.file("data/sound/Ice Dance.mid"), midifiles::text(icedance));
    EXPECT_EQ(tunes[size_t(tune)].file, "Ice Dance.mid");
    EXPECT_EQ(musicstate(), music_playing);

    // The training rink: the editor comes back at once with the program.
    int shown = stateframes;
    ASSERT_TRUE(clickon("butrnk2.lwo"));
    EXPECT_LT(stateframes, shown);  // the screen was entered again
    EXPECT_EQ(curstate, editorstate);
    EXPECT_EQ(rinknum, 1);
    g.run(3);
    EXPECT_EQ(screenphase, phase_interactive);  // no intro when returning
    EXPECT_EQ(musicstate(), music_playing);     // nor a new start of the tune
    EXPECT_EQ(entries(), composed);
    EXPECT_EQ(g.file("data/routine/default.seq"), seqtext(tune, composed));
    shot("editor-training.png");

    // Try It: she skates the program on the training rink to its end, and
    // the editor comes back with it.
    ASSERT_TRUE(clickon("but_prg1.lwo"));
    ASSERT_TRUE(g.rununtil(skatestate, 20));
    EXPECT_EQ(page3, 1);
    EXPECT_EQ(rinknum, 1);
    std::vector<int> skated;
    g.run(3 * lengths.back() + 600, [&](int) {
        tree* body = curstate == skatestate ? findtreebody("skaterroo.lwo") : nullptr;
        if (body && body->seq.seqlist) {
            int entry = int(body->seq.seqlist - program.entries);
            if (skated.empty() || skated.back() != entry) skated.push_back(entry);
        }
        return curstate == skatestate;
    });
    ASSERT_EQ(curstate, editorstate) << "the skate did not end";
    EXPECT_EQ(skated, (std::vector<int>{0, 1, 2, 3}));
    waitfor(editorstate);
    EXPECT_EQ(entries(), composed);
    EXPECT_EQ(page3, 0);
    EXPECT_EQ(program.custom, 1);
    EXPECT_EQ(rout_totframes, lengths.back());

    // Play starts her from the top; the favourite routine replaces the
    // program and hides its button.
    g.run(30);
    ASSERT_TRUE(clickon("butgo.lwo"));
    EXPECT_LT(rout_curframe, 10);
    ASSERT_TRUE(clickon("butvelm.lwo"));
    std::vector<int> favourite = entries();
    EXPECT_FALSE(favourite.empty());
    EXPECT_NE(favourite, composed);
    EXPECT_EQ(program.custom, 0);
    EXPECT_EQ(findtreebody("butvelm.lwo")->visible, 0);
    ASSERT_TRUE(clickon("butdelete.lwo"));  // a change makes it her own again
    EXPECT_EQ(program.custom, 1);
    EXPECT_EQ(findtreebody("butvelm.lwo")->visible, 1);

    // Erased and left, the editor keeps the last program in default.seq and
    // goes back to the favourite routine.
    std::string kept = g.file("data/routine/default.seq");
    ASSERT_TRUE(clickon("butstartover.lwo"));
    EXPECT_EQ(findtreebody("butsave.lwo")->visible, 0);
    ASSERT_TRUE(clickon("butbka.lwo"));
    ASSERT_TRUE(g.rununtil(1, 200));
    EXPECT_EQ(g.file("data/routine/default.seq"), kept);
    EXPECT_EQ(entries(), favourite);
    for (auto& b : g.boxes.shown) ADD_FAILURE() << b.title << ": " << b.text;
}

}  // namespace
