#include "bench/KeeperKicks.h"
#include <gtest/gtest.h>

// Seeded straight central kicks from 20 m: the hardest computer level saves more than the
// easiest, and neither keeps everything out or lets everything in.
TEST(KeeperSaveRate, HardestLevelSavesMoreThanTheEasiest) {
    const auto easy = keeperkicks::RunKicks(0, 100, 1);
    const auto hard = keeperkicks::RunKicks(12, 100, 1);
    ASSERT_EQ(easy.kicks, 100);
    ASSERT_EQ(hard.kicks, 100);
    EXPECT_GT(hard.saves, easy.saves);
    EXPECT_LT(hard.saves, 100);
    EXPECT_GT(hard.goals, 0);
    EXPECT_GT(easy.goals + easy.misses, 0);
}
