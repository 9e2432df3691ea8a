// libsvm's blocks and their records: what a record releases, what it keeps,
// and how workers' blocks and failures reach the call's record.
#include "libsvm/libsvm_memory.h"
#include "libsvm/libsvm_record.h"

#include "alloc_failure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace {

// Allocates `count` blocks of every kind on the calling thread, frees every
// other one and reallocates the rest bigger, keeping their contents.
std::vector<void *> allocate_blocks(int count)
{
    std::vector<void *> kept;
    for (int i = 0; i < count; i++) {
        // The kind follows i % 3 and the fate i % 2, so six rounds take each kind through both:
        // malloc is freed at i = 0 and kept at 3, calloc kept at 1 and freed at 4, the array freed
        // at 2 and kept at 5.
        void *block = i % 3 == 0   ? libsvm_malloc(16)
                      : i % 3 == 1 ? libsvm_calloc(4, 4)
                                   : libsvm_new_array<double>(2);
        std::memset(block, i, 16);
        if (i % 2 == 0) {
            libsvm_free(block);
            continue;
        }
        // Byte 15 is the last of the 16 old ones, so finding i there shows that the contents moved
        // along to their end.
        char *moved = static_cast<char *>(libsvm_realloc(block, 4096));
        EXPECT_EQ((char)i, moved[15]);
        kept.push_back(moved);
    }
    return kept;
}

TEST(LibsvmRecord, ReleasesWhatLibsvmLeftAndKeepsWhatItHandsOver)
{
    long before = alloc_live_blocks();
    struct libsvm_record record;
    libsvm_record_begin(&record, nullptr);
    std::vector<void *> left = allocate_blocks(40);
    libsvm_record_end(&record);
    EXPECT_EQ(before, alloc_live_blocks()) << "the record releases the blocks left in it";

    libsvm_record_begin(&record, nullptr);
    std::vector<void *> kept = allocate_blocks(40);
    // Keeping must come before the end, which would otherwise release these blocks too. Of the 40
    // rounds the 20 with odd i leave a block, and those stay live until the loop below frees them.
    libsvm_record_keep(&record);
    libsvm_record_end(&record);
    EXPECT_EQ(before + (long)kept.size(), alloc_live_blocks());
    for (void *block : kept)
        libsvm_free(block);
    EXPECT_EQ(before, alloc_live_blocks());
}

TEST(LibsvmRecord, WorkersBlocksAndFailuresReachTheCallsRecord)
{
    const struct {
        const char *name;
        long failing_allocation;  // on one worker; 0 for none
    } cases[] = {{"no failure", 0}, {"the first allocation", 1}, {"a later one", 30}};
    for (const auto &c : cases) {
        long before = alloc_live_blocks();
        struct libsvm_record record;
        libsvm_record_begin(&record, nullptr);
        std::vector<void *> caller_blocks = allocate_blocks(10);
        std::vector<std::vector<void *>> worker_blocks(4);
        std::vector<std::thread> workers;
        for (size_t w = 0; w < worker_blocks.size(); w++)
            workers.emplace_back([&, w] {
                struct libsvm_record mine;
                libsvm_record_begin(&mine, &record);
                try {
                    if (w == 0 && c.failing_allocation != 0)
                        alloc_failure_arm(c.failing_allocation);
                    // When this throws, the list of pointers is lost and worker_blocks[w] stays
                    // empty. Only the record still knows the blocks made so far.
                    worker_blocks[w] = allocate_blocks(200);
                } catch (const std::bad_alloc &) {
                    libsvm_record_fail(&mine);
                }
                // The worker's blocks outlive its own record: they pass to the caller's, as does
                // the failure.
                libsvm_record_end(&mine);
            });
        for (std::thread &worker : workers)
            worker.join();
        alloc_failure_disarm();
        EXPECT_EQ(c.failing_allocation != 0, libsvm_record_failed(&record) != 0) << c.name;
        // The caller frees some of the workers' blocks itself.
        for (void *block : worker_blocks[1])
            libsvm_free(block);
        // The blocks of worker 1, freed above, must be out of the record by now, or they would be
        // released twice.
        libsvm_record_end(&record);
        EXPECT_EQ(before, alloc_live_blocks()) << c.name;
    }
}

TEST(LibsvmRecord, AFailedAllocationThrowsAndLeavesTheBlockThatWasToGrow)
{
    struct libsvm_record record;
    libsvm_record_begin(&record, nullptr);
    char *block = static_cast<char *>(libsvm_malloc(8));
    std::strcpy(block, "kept");
    alloc_failure_arm(1);
    EXPECT_THROW(libsvm_realloc(block, 1 << 20), std::bad_alloc);
    alloc_failure_arm(1);
    EXPECT_THROW(libsvm_new<std::vector<int>>(3), std::bad_alloc);
    alloc_failure_disarm();
    EXPECT_STREQ("kept", block);
    // No failure is armed any more, so the sizes themselves must be refused: a negative count, and
    // 16 times the largest size_t, which no size_t holds.
    EXPECT_THROW(libsvm_new_array<double>(-1), std::bad_alloc);
    EXPECT_THROW(libsvm_calloc((size_t)-1, 16), std::bad_alloc);
    libsvm_record_end(&record);
}

}  // namespace
