#include "barsvm.h"
#include "test_support.h"

#include <gtest/gtest.h>

TEST(Example5, OtherRunModesDoNothing)
{
    for (int mode : {0, 4, -1})
        EXPECT_EQ(0, Example5(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0,
                              0, 0.0, 0, nullptr, 0.0, 0.0, nullptr, 0, 0, mode, 0));
}
