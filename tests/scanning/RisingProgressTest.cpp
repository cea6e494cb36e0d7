#include "scanning/RisingProgress.h"

#include <gtest/gtest.h>

#include <vector>

// Progress never goes back: a value is taken only above the last one taken, so an equal value
// and a lower one that a slower thread sets late are both refused.
TEST(RisingProgressTest, TakesOnlyValuesAboveTheLastOneTaken)
{
    const struct
    {
        std::vector<double> set;
        std::vector<double> taken;
    } rows[] = {
        {{0.5, 0.4}, {0.5}},
        {{1.0 / 6.0, 1.0 / 6.0, 1.0}, {1.0 / 6.0, 1.0}},
        {{0.2, 0.9, 0.3, 0.3, 1.0}, {0.2, 0.9, 1.0}},
    };
    for (const auto &row : rows) {
        RisingProgress progress;
        std::vector<double> taken;
        for (const double value : row.set) {
            if (progress.raiseTo(value))
                taken.push_back(value);
        }
        EXPECT_EQ(taken, row.taken);
        EXPECT_EQ(progress.value(), row.taken.back());
    }
}
