// The six column statistics on the columns that matter: ordinary, constant,
// a single row, NaN and minus infinity; and null for missing or empty input
// or a failed allocation.
#include "scaling/statistics.h"

#include "alloc_failure.h"
#include "test_matrix.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The signature that all six functions share, taking row pointers, the row count and the column
// count, so that one loop can run them from a table.
typedef dvec (*Statistic)(const double *const *, int, int);

struct NamedStatistic {
    const char *name;
    Statistic function;
};

// The order matters: both arrays of expected values below are indexed by position in this table.
const NamedStatistic statistics[] = {
    {"fmx_mean", fmx_mean}, {"fmx_std", fmx_std},     {"fmx_max", fmx_max},
    {"fmx_min", fmx_min},   {"fmx_range", fmx_range}, {"fmx_midrange", fmx_midrange}};

// One column, and what each statistic gives for it.
struct ColumnCase {
    const char *name;
    std::vector<double> column;
    double mean, std, max, min, range, midrange;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ColumnCase; failures then show the case's name instead of its bytes.
void PrintTo(const ColumnCase &c, std::ostream *out)
{
    *out << c.name;
}

class ColumnStatistics : public testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnStatistics, GiveTheExpectedValue)
{
    const ColumnCase &c = GetParam();
    Rows rows;
    // Each value becomes a row of its own, so {1, 2, 3} is a matrix of three rows and one column.
    for (double x : c.column)
        rows.push_back({x});
    TestMatrix matrix(rows);
    const double expected[] = {c.mean, c.std, c.max, c.min, c.range, c.midrange};
    for (size_t s = 0; s < 6; s++) {
        dvec result = statistics[s].function(matrix.data, matrix.rows, 1);
        EXPECT_TRUE(same_values({expected[s]}, result)) << statistics[s].name;
        // Each result belongs to the caller. EXPECT carries on after a failure, so the block is
        // released then too.
        block_free(result);
    }
    EXPECT_TRUE(same_rows(rows, matrix.values())) << "the matrix is only read";
}

const double inf = INFINITY;

// The values after each column follow the member order: mean, std, max, min, range, midrange. For
// AllMinusInfinity, minus infinity is not above the starting maximum -DBL_MAX, which therefore
// stays; the range is -DBL_MAX minus minus infinity, so plus infinity, and the deviation is NaN
// because infinity less infinity has no value. A single row has deviation 0, where dividing by one
// less than the row count would give 0/0.
INSTANTIATE_TEST_SUITE_P(
    Scaling, ColumnStatistics,
    testing::Values(
        // The sample deviation divides the squares, 2, by 2 and not by 3.
        ColumnCase{"OneTwoThree", {1.0, 2.0, 3.0}, 2.0, 1.0, 3.0, 1.0, 2.0, 2.0},
        ColumnCase{"Constant", {5.0, 5.0, 5.0}, 5.0, 0.0, 5.0, 5.0, 0.0, 5.0},
        ColumnCase{"SingleRow", {7.5}, 7.5, 0.0, 7.5, 7.5, 0.0, 7.5},
        ColumnCase{"SingleNegativeZero", {-0.0}, -0.0, 0.0, -0.0, -0.0, 0.0, -0.0},
        // A NaN is never a maximum or minimum, so the finite starting values
        // stay and their difference overflows.
        ColumnCase{"AllNaN", {NAN, NAN}, NAN, NAN, -DBL_MAX, DBL_MAX, -inf, 0.0},
        ColumnCase{"OneNaN", {1.0, NAN, 3.0}, NAN, NAN, 3.0, 1.0, 2.0, 2.0},
        ColumnCase{"AllMinusInfinity", {-inf, -inf}, -inf, NAN, -DBL_MAX, -inf, inf, -inf},
        ColumnCase{"PlusInfinity", {1.0, inf}, inf, NAN, inf, 1.0, inf, inf}),
    [](const testing::TestParamInfo<ColumnCase> &info) { return std::string(info.param.name); });

TEST(ColumnStatistics, ValueJBelongsToColumnJ)
{
    TestMatrix matrix(Rows{{1.0, 2.0, 5.0}, {2.0, 4.0, 5.0}, {3.0, 6.0, 5.0}});
    // One entry for each statistic, one value for each column. Column 1 holds 2, 4, 6: mean 4,
    // deviation the root of (4 + 0 + 4) / 2, so 2, maximum 6, minimum 2, range 4, midrange 4. The
    // columns differ, so a swapped index shows.
    const std::vector<double> expected[] = {{2.0, 4.0, 5.0}, {1.0, 2.0, 0.0},
                                            {3.0, 6.0, 5.0}, {1.0, 2.0, 5.0},
                                            {2.0, 4.0, 0.0}, {2.0, 4.0, 5.0}};
    for (size_t s = 0; s < 6; s++) {
        dvec result = statistics[s].function(matrix.data, 3, 3);
        EXPECT_TRUE(same_values(expected[s], result)) << statistics[s].name;
        block_free(result);
    }
}

TEST(ColumnStatistics, MissingOrEmptyInputOrNoMemoryGivesNull)
{
    TestMatrix matrix(Rows{{1.0, 2.0}, {3.0, 4.0}});
    for (const NamedStatistic &s : statistics) {
        EXPECT_EQ(nullptr, s.function(nullptr, 2, 2)) << s.name;
        EXPECT_EQ(nullptr, s.function(matrix.data, 0, 2)) << s.name;
        EXPECT_EQ(nullptr, s.function(matrix.data, -1, 2)) << s.name;
        EXPECT_EQ(nullptr, s.function(matrix.data, 2, 0)) << s.name;
        EXPECT_EQ(nullptr, s.function(matrix.data, 2, -1)) << s.name;
        // The input is valid this time, so a null can only come from the failed allocation.
        alloc_failure_arm(1);
        dvec result = s.function(matrix.data, 2, 2);
        alloc_failure_disarm();
        EXPECT_EQ(nullptr, result) << s.name;
    }
}

}  // namespace
