// The vector and matrix utilities: deep copies that release what they took
// when an allocation fails, and the no-op rules for missing vectors and
// empty counts.
#include "scaling/matrix.h"

#include "alloc_failure.h"
#include "test_matrix.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DmxAlloc, EmptyCountsGiveNoMatrix)
{
    EXPECT_EQ(nullptr, dmx_alloc(0, 3));
    EXPECT_EQ(nullptr, dmx_alloc(3, 0));
    EXPECT_EQ(nullptr, dmx_alloc(-1, 3));
    EXPECT_EQ(nullptr, dmx_alloc(3, -1));
}

TEST(DmxAlloc, AFailedAllocationReleasesEverythingTakenSoFar)
{
    // The row-pointer array, then three rows; the leak check of the
    // sanitized build catches a row left behind.
    for (long nth = 1; nth <= 4; nth++) {
        // Only dmx_alloc runs while the failure is armed, so nth counts its own allocations: 1 is
        // the row-pointer array, 2 to 4 are the three rows.
        alloc_failure_arm(nth);
        dmx matrix = dmx_alloc(3, 2);
        alloc_failure_disarm();
        EXPECT_EQ(nullptr, matrix) << "allocation " << nth;
    }
}

TEST(DmxClone, CopiesEveryRowDeeply)
{
    TestMatrix source(Rows{{1.0, 2.0}, {3.0, -0.0}, {NAN, 6.0}});
    dmx copy = dmx_clone(source.data, 3, 2);
    ASSERT_NE(nullptr, copy);
    // Changed after the clone, so a copy that shared row 0 with the source would show 99.0 instead
    // of 1.0 below.
    source.data[0][0] = 99.0;
    EXPECT_TRUE(same_values({1.0, 2.0}, copy[0]));
    EXPECT_TRUE(same_values({3.0, -0.0}, copy[1]));
    EXPECT_TRUE(same_values({NAN, 6.0}, copy[2]));
    EXPECT_NE(source.data[1], copy[1]);
    dmx_free(copy, 3);
}

TEST(DmxClone, AFailedAllocationReleasesEverythingTakenSoFar)
{
    // Built before the failure is armed, so its own allocations do not count; the clone needs
    // four, one for the row pointers and one for each row.
    TestMatrix source(Rows{{1.0}, {2.0}, {3.0}});
    for (long nth = 1; nth <= 4; nth++) {
        alloc_failure_arm(nth);
        dmx copy = dmx_clone(source.data, 3, 1);
        alloc_failure_disarm();
        EXPECT_EQ(nullptr, copy) << "allocation " << nth;
    }
}

TEST(DvecClone, CopiesOrGivesNull)
{
    const double values[] = {1.5, -2.5};
    dvec copy = dvec_clone(values, 2);
    EXPECT_TRUE(same_values({1.5, -2.5}, copy));
    block_free(copy);
    // A missing source or a count of 0 or less gives the same null as a failed allocation, so the
    // result alone does not tell a caller which it was.
    EXPECT_EQ(nullptr, dvec_clone(nullptr, 2));
    EXPECT_EQ(nullptr, dvec_clone(values, 0));
    EXPECT_EQ(nullptr, dvec_clone(values, -1));
    alloc_failure_arm(1);
    EXPECT_EQ(nullptr, dvec_clone(values, 2));
    alloc_failure_disarm();
}

TEST(VectorUtilities, MissingVectorsAndEmptyCountsChangeNothing)
{
    double destination[2] = {7.0, 8.0};
    const double source[2] = {1.0, 2.0};
    // These four calls and the three with a null vector below must leave 7.0 and 8.0 in place; the
    // one check after them covers all seven.
    for (int count : {0, -1}) {
        dvec_copy(destination, source, count);
        fvec_set(destination, count, 0.0);
    }
    dvec_copy(destination, nullptr, 2);
    dvec_copy(nullptr, source, 2);
    fvec_set(nullptr, 2, 0.0);
    EXPECT_TRUE(same_values({7.0, 8.0}, destination));

    // A count of 1 writes the first element and must leave the 8.0 behind it alone.
    dvec_copy(destination, source, 1);
    EXPECT_TRUE(same_values({1.0, 8.0}, destination));
    fvec_set(destination, 2, -0.0);
    EXPECT_TRUE(same_values({-0.0, -0.0}, destination));
}

}  // namespace
