#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "game/configvars.h"
#include "platform/filedialog.h"
#include "game/crskater.h"
#include "game/screen.h"
#include "game/states.h"
#include "scene/tree.h"
#include "tests/e2e/runner.h"

namespace {

TEST(scratch, positions) {
    e2e::game g;
    g.copyalldata();
    g.write("data/config/config3.txt", "state 2\n");
    g.start();
    ASSERT_TRUE(g.rununtil(2, 50));
    g.run(200, [](int) { return screenphase != phase_interactive; });
    g.run(3);
    for (const char* o : {"butleot.lwo", "butbka.lwo", "movemain.lwo", "movecrop.lwo", "butload.lwo", "butloadfce.lwo", "movecenter.lwo"}) {
        int x = 0, y = 0;
        bool ok = e2e::screenpos(o, &x, &y);
        std::printf("%s %d %d %d\n", o, ok, x, y);
    }
    g.savepng("/tmp/scratch/crskater.png");
    findtreebody("turntable.lwo")->visible = 0;
    g.run(2);
    g.savepng("/tmp/scratch/noturn.png");
    findtreebody("turntable.lwo")->visible = 1;
    for (int i = 0; i < 8; i++) {
        g.run(22);
        g.savepng("/tmp/scratch/spin" + std::to_string(i) + ".png");
    }
    plat::scripted_filedialog dlg;
    plat::set_filedialog(&dlg);
    dlg.answers.push_back((g.dir.path / "data/faces/mia.jpg").string());
    int x = 0, y = 0;
    ASSERT_TRUE(e2e::screenpos("butloadfce.lwo", &x, &y));
    g.click(g.frame() + 2, x, y);
    g.run(60);
    g.savepng("/tmp/scratch/face.png");
    for (const char* o : {"movemain.lwo", "movecrop.lwo", "movecenter.lwo", "movelefttop.lwo", "moverightbottom.lwo", "butskin.lwo"}) {
        bool ok = e2e::screenpos(o, &x, &y);
        std::printf("%s %d %d %d\n", o, ok, x, y);
    }
    plat::set_filedialog(nullptr);
    for (auto& b : g.boxes.shown) std::printf("box %s: %s\n", b.title.c_str(), b.text.c_str());
}

}  // namespace
