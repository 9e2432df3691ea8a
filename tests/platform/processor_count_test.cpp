// The processor count that a call's threads come from: the processors that
// the process may run on, its affinity mask on Windows as on Linux.
#include "platform/platform.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ProcessorCount, IsTheProcessorsOfTheAffinityMask)
{
    const std::vector<int> allowed = allowed_processors();
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ((int)allowed.size(), processor_count());
    for (size_t count : {size_t(1), size_t(2)}) {
        if (count > allowed.size())
            continue;
        SCOPED_TRACE(count);
        ASSERT_TRUE(confine(std::vector<int>(allowed.begin(), allowed.begin() + count)));
        EXPECT_EQ((int)count, processor_count());
    }
    ASSERT_TRUE(confine(allowed));
    EXPECT_EQ((int)allowed.size(), processor_count());
}

}  // namespace
