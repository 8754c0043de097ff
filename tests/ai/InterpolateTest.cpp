#include "match/Interpolate.h"
#include <gtest/gtest.h>

using eng::Vec3;

TEST(Interpolate, EaseInOutCubicAcceleratesThenDecelerates) {
    const auto f = &Interpolate::EaseInOutCubic;
    struct Case { float elapsed; float expected; };
    // start 2, distance 8, duration 4: u = elapsed / 2.
    const Case cases[] = {
        {0, 2},                      // start
        {1, 2 + 8 * 0.5f * 0.125f},  // u = 0.5: first half, u^3
        {2, 6},                      // halfway
        {3, 2 + 8 * 0.5f * (-0.125f + 2)}, // u = 1.5: (u-2)^3 + 2
        {4, 10},                     // end
        {9, 10},                     // past the duration: held at the end
    };
    for (const Case& c : cases) EXPECT_NEAR(f(2, 8, c.elapsed, 4), c.expected, 1e-5f) << "elapsed " << c.elapsed;
    EXPECT_EQ(Interpolate::Ease(Interpolate::EaseType::EaseInOutCubic), f);
    EXPECT_EQ(int(Interpolate::EaseType::EaseInOutCubic), 6);
}

TEST(Interpolate, NewBezierGivesSlicesPlusTwoPointsFromFirstToLastControlPoint) {
    const std::vector<Vec3> pts{{1, 2, 0}, {5, 4, -10}, {-3, 0, -20}};
    const auto ease = Interpolate::Ease(Interpolate::EaseType::EaseInOutCubic);
    const auto s = Interpolate::NewBezier(ease, pts, 10);
    ASSERT_EQ(s.size(), 12u);
    EXPECT_EQ(s.front(), pts.front());
    EXPECT_NEAR(glm::length(s.back() - pts.back()), 0, 1e-5f);
    // The reduction, worked by hand for one component at step 3 of 11.
    auto e = [&](float a, float b) { return ease(a, b - a, 3, 11); };
    const float x01 = e(1, 5), x12 = e(5, -3);
    EXPECT_NEAR(s[3].x, e(x01, x12), 1e-5f);
    // With linear easing and two points the samples are evenly spaced.
    const auto lin = Interpolate::NewBezier(&Interpolate::Linear, {{0, 0, 0}, {0, 0, -11}}, 10);
    for (size_t i = 0; i < lin.size(); ++i) EXPECT_NEAR(lin[i].z, -float(i), 1e-5f);
}
