// The set-up shared by the sound and stream tests: a data root in a fresh
// folder, the virtual clock, boxes to a transcript and a clocked output that
// keeps what it played.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/sound.h"
#include "engine/window.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "tests/support/testsupport.h"

namespace soundtest {

struct fixture : testing::Test {
    testsupport::tempdir dir;
    plat::virtual_clock clock;
    plat::clocked_output out;
    plat::transcript_msgbox boxes;

    void SetUp() override {
        plat::set_clock(&clock);
        plat::set_msgbox(&boxes);
        plat::set_audio_output(&out);
        setfatalthrows(true);
        out.keep = true;
        dosound = 1;
        std::filesystem::create_directories(dir.path / "data");
        setdataroot(dir.str().c_str());
        dirstack_chdir("");
    }
    void TearDown() override {
        plat::audio_faults() = plat::audiofaults{};
        Sound_Close();
        dosound = 1;
        setsoundreaphook(nullptr);
        setfatalthrows(false);
        plat::set_audio_output(nullptr);
        plat::set_msgbox(nullptr);
        plat::set_clock(nullptr);
    }
};

}  // namespace soundtest
