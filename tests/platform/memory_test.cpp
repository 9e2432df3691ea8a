// The library's heap: blocks made on one thread are resized and released
// on others, keep malloc's alignment, and come zeroed when asked; on
// Windows they come from the library's own heaps, one picked by each
// thread.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

bool aligned_as_malloc(const void *block)
{
    return (uintptr_t)block % (2 * sizeof(void *)) == 0;
}

TEST(PlatformMemory, BlocksOfOneThreadAreResizedAndReleasedOnAnother)
{
    const int threads = 24, blocks = 200;
    std::vector<std::vector<unsigned char *>> made((size_t)threads);
    std::vector<std::thread> makers;
    for (int t = 0; t < threads; t++)
        makers.emplace_back([&, t] {
            for (int b = 0; b < blocks; b++) {
                size_t size = (size_t)(1 + (b * 37 + t) % 3000);
                auto *block = static_cast<unsigned char *>(
                    b % 2 ? platform_alloc_zeroed(size) : platform_alloc(size));
                if (block != nullptr && b % 2 == 0)
                    memset(block, t, size);
                made[(size_t)t].push_back(block);
            }
        });
    for (std::thread &maker : makers)
        maker.join();
    std::vector<int> wrong((size_t)threads);
    std::vector<std::thread> users;
    // Thread t resizes and releases the blocks that thread t + 1 made.
    for (int t = 0; t < threads; t++)
        users.emplace_back([&, t] {
            int owner = (t + 1) % threads;
            for (int b = 0; b < blocks; b++) {
                unsigned char *block = made[(size_t)owner][(size_t)b];
                size_t size = (size_t)(1 + (b * 37 + owner) % 3000);
                unsigned char fill = b % 2 ? 0 : (unsigned char)owner;
                if (block == nullptr || !aligned_as_malloc(block)) {
                    wrong[(size_t)t]++;
                    continue;
                }
                for (size_t i = 0; i < size; i++)
                    wrong[(size_t)t] += block[i] != fill;
                auto *moved = static_cast<unsigned char *>(platform_realloc(block, size * 3));
                if (moved == nullptr || !aligned_as_malloc(moved)) {
                    wrong[(size_t)t]++;
                    platform_free(block);
                    continue;
                }
                for (size_t i = 0; i < size; i++)
                    wrong[(size_t)t] += moved[i] != fill;
                platform_free(moved);
            }
        });
    for (std::thread &user : users)
        user.join();
    for (int t = 0; t < threads; t++)
        EXPECT_EQ(0, wrong[(size_t)t]) << "thread " << t;
}

TEST(PlatformMemory, NullIsAnEmptyBlockToResizeAndNothingToRelease)
{
    platform_free(nullptr);
    void *block = platform_realloc(nullptr, 40);
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(aligned_as_malloc(block));
    platform_free(block);
    // A size that cannot be had with its header: refused, not wrapped.
    EXPECT_EQ(nullptr, platform_alloc(SIZE_MAX - 2));
    EXPECT_EQ(nullptr, platform_alloc_zeroed(SIZE_MAX - 2));
}

}  // namespace
