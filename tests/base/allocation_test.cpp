// The library's allocator: a byte size that would wrap is refused.
#include "base/allocation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

TEST(ArrayAlloc, RefusesACountWhoseByteSizeWouldWrap)
{
    EXPECT_EQ(nullptr, array_alloc(SIZE_MAX / 8 + 1, 8));
    EXPECT_EQ(nullptr, array_alloc(SIZE_MAX, 2));
    void *block = array_alloc(4, sizeof(double));
    EXPECT_NE(nullptr, block);
    block_free(block);
}

}  // namespace
