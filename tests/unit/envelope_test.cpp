// Envelopes against values worked out by hand.
#include "scene/envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct keydef {
    int frm;
    float val;
    float tension = 0, continuity = 0, bias = 0;
    int linear = 0;
};

// An envelope over its own key vector.
struct testenv {
    std::vector<envkey> keys;
    envelope env{};
    testenv(std::initializer_list<keydef> defs, int behavior = STOP) {
        for (const keydef& d : defs) {
            envkey k{};
            k.frm = d.frm;
            k.val = d.val;
            k.linear = d.linear;
            k.tension = d.tension;
            k.continuity = d.continuity;
            k.bias = d.bias;
            keys.push_back(k);
        }
        env.nkeys = static_cast<int>(keys.size());
        env.keys = keys.empty() ? nullptr : keys.data();
        env.endbehavior = behavior;
        env_prepare(&env);
    }
    float at(int f) const { return env_eval(&env, f); }
};

TEST(Envelope, ThreeKeyCurve) {
    testenv e({{0, 0}, {10, 10}, {20, 0}});
    // Segment 0: L = 10, D = 10, O = 1 x (10 / 10) x (0 + 10) = 10,
    // N = 1 x (10 / 20) x (10 - 10) = 0; a = (10 + 0 - 20) / 1000 = -0.01,
    // b = (30 - 20 - 0) / 100 = 0.1, c = 10 / 10 = 1, d = 0.
    EXPECT_FLOAT_EQ(e.keys[0].a, -0.01f);
    EXPECT_FLOAT_EQ(e.keys[0].b, 0.1f);
    EXPECT_FLOAT_EQ(e.keys[0].c, 1.0f);
    EXPECT_FLOAT_EQ(e.keys[0].d, 0.0f);
    EXPECT_EQ(e.env.lastkeyframe, 20);
    // Frame 5: -0.01 x 125 + 0.1 x 25 + 5 = 6.25.
    EXPECT_FLOAT_EQ(e.at(5), 6.25f);
    // Segment 1: O = (10 / 20) x (10 - 10) = 0, N = (10 / 10) x (-10 + 0) = -10;
    // a = (0 - 10 + 20) / 1000 = 0.01, b = (-30 - 0 + 10) / 100 = -0.2, c = 0,
    // d = 10; frame 15: 1.25 - 5 + 10 = 6.25.
    EXPECT_FLOAT_EQ(e.at(15), 6.25f);
    EXPECT_FLOAT_EQ(e.at(10), 10.0f);
}

TEST(Envelope, TensionContinuityBias) {
    // Tension 1 everywhere: O = N = 0, a = -2 x 10 / 1000 = -0.02,
    // b = 3 x 10 / 100 = 0.3; frame 2: -0.16 + 1.2 = 1.04, frame 5: 5.
    testenv tense({{0, 0, 1}, {10, 10, 1}, {20, 0, 1}});
    EXPECT_FLOAT_EQ(tense.at(2), 1.04f);
    EXPECT_FLOAT_EQ(tense.at(5), 5.0f);
    // Bias 1 at the middle key: N = (10 / 20) x (1 x 2 x 10 + 1 x 0 x -10) = 10
    // with O = 10: a = 0, b = (30 - 20 - 10) / 100 = 0, c = 1: straight.
    testenv biased({{0, 0}, {10, 10, 0, 0, 1}, {20, 0}});
    EXPECT_FLOAT_EQ(biased.at(5), 5.0f);
    EXPECT_FLOAT_EQ(biased.at(3), 3.0f);
    // Continuity -1 at key 0: O = 1 x (10 / 10) x (0 x 1 x 0 + 2 x 1 x 10) = 20,
    // N = 0 as in the plain curve: a = (20 + 0 - 20) / 1000 = 0,
    // b = (30 - 40 - 0) / 100 = -0.1, c = 20 / 10 = 2; frame 5: -2.5 + 10 = 7.5.
    testenv cont({{0, 0, 0, -1}, {10, 10}, {20, 0}});
    EXPECT_FLOAT_EQ(cont.at(5), 7.5f);
}

TEST(Envelope, StraightSegments) {
    // Two keys are a line whatever their parameters: 20 over 10 frames.
    testenv two({{0, 0, 0.7f, -0.5f, 0.3f}, {10, 20, -0.4f, 0.9f, -1}});
    EXPECT_FLOAT_EQ(two.at(2), 4.0f);
    EXPECT_FLOAT_EQ(two.at(5), 10.0f);
    // A linear key straightens the segment that ends at it only.
    testenv lin({{0, 0}, {10, 10, 0, 0, 0, 1}, {20, 0}});
    EXPECT_FLOAT_EQ(lin.at(5), 5.0f);
    EXPECT_FLOAT_EQ(lin.at(15), 6.25f);  // as in the three-key curve
}

struct endcase {
    int behavior;
    int frame;
    float want;
};

TEST(Envelope, EndBehaviours) {
    // Keys (10, 0) and (30, 20): value = frame - 10 on the line, which also
    // extrapolates before the first key; frames <= 0 give the first key.
    const endcase cases[] = {
        {RESET, 5, -5},   {RESET, 20, 10},  {RESET, 30, 20},  {RESET, 31, 7.5f /* default */},
        {RESET, -3, 0},   {STOP, 5, -5},    {STOP, 20, 10},   {STOP, 45, 20},
        {STOP, 0, 0},     {REPEAT, 5, -5},  {REPEAT, 20, 10}, {REPEAT, 31, -9 /* as frame 1 */},
        {REPEAT, 45, 5 /* as 15 */},        {REPEAT, 60, 20 /* as 30 */}, {REPEAT, 0, 0},
        {7, 45, 20 /* another number plays as STOP */},
    };
    envdefault = 7.5f;
    for (const endcase& c : cases) {
        testenv e({{10, 0}, {30, 20}}, c.behavior);
        EXPECT_FLOAT_EQ(e.at(c.frame), c.want) << "behaviour " << c.behavior << " frame " << c.frame;
    }
    // Keys (0, 0), (30, 30) repeating: 31 plays as 1, 60 as 30,
    // and -29 as ((-30) mod 30) + 1 = 1.
    testenv rep({{0, 0}, {30, 30}}, REPEAT);
    EXPECT_FLOAT_EQ(rep.at(31), 1.0f);
    EXPECT_FLOAT_EQ(rep.at(60), 30.0f);
    EXPECT_FLOAT_EQ(rep.at(-29), 1.0f);
    envdefault = 0.0f;
}

TEST(Envelope, DegenerateKeys) {
    // No keys: nothing to prepare; every frame gives the envelope default.
    testenv none({});
    EXPECT_EQ(none.env.lastkeyframe, 0);
    envdefault = 1.0f;
    EXPECT_FLOAT_EQ(none.at(5), 1.0f);
    envdefault = 0.0f;
    EXPECT_FLOAT_EQ(none.at(5), 0.0f);

    // Two keys on one frame: that segment is flat, the others stay finite.
    testenv twin({{0, 0}, {10, 5}, {10, 8}, {20, 0}});
    for (int f = -2; f <= 25; f++) EXPECT_TRUE(std::isfinite(twin.at(f))) << f;
    EXPECT_NEAR(twin.at(10), 5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(twin.keys[1].d, 5.0f);
    EXPECT_FLOAT_EQ(twin.keys[1].c, 0.0f);
    testenv pair({{5, 1}, {5, 3}});
    EXPECT_FLOAT_EQ(pair.at(3), 1.0f);  // t = -2 on the flat segment
    EXPECT_FLOAT_EQ(pair.at(7), 3.0f);  // past the last key

    // Keys out of order leave no empty frame span to divide by.
    testenv back({{0, 0}, {10, 10}, {0, 5}});
    for (int f = -2; f <= 12; f++) EXPECT_TRUE(std::isfinite(back.at(f))) << f;

    // One key: its value everywhere.
    testenv one({{4, 2.5f}});
    EXPECT_FLOAT_EQ(one.at(1), 2.5f);
    EXPECT_FLOAT_EQ(one.at(9), 2.5f);
}

TEST(Envelope, CopiesOwnTheirKeys) {
    testenv e({{0, 0}, {10, 10}, {20, 0}});
    envelope copy;
    env_copy(&copy, &e.env);
    ASSERT_NE(copy.keys, e.env.keys);
    e.keys[1].val = 99;
    EXPECT_FLOAT_EQ(copy.keys[1].val, 10.0f);
    EXPECT_FLOAT_EQ(env_eval(&copy, 5), 6.25f);
    env_freekeys(&copy);
    EXPECT_EQ(copy.keys, nullptr);
    EXPECT_EQ(copy.nkeys, 0);
}

}  // namespace
