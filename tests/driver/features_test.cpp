// The 27 features of a bar and the bars that the training and prediction
// rows belong to.
#include "driver/features.h"
#include "driver/rows.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Owns the series values and lends them out through bars(). The returned pointers hold only while
// this object lives and its vectors keep their size; the stamp and price pointers are null, as
// features use series alone.
struct SeriesArrays {
    std::vector<double> values[SERIES_COUNT];
    struct host_bars bars() const
    {
        struct host_bars b = {nullptr, nullptr, nullptr, nullptr, {}};
        for (int s = 0; s < SERIES_COUNT; s++)
            b.series[s] = values[s].data();
        return b;
    }
};

// Series values that make every difference distinct: series s at bar b.
SeriesArrays distinct_series(int bars)
{
    // The product (s + 1) * (s + 2) gives neighbouring series unequal gaps, 4 between series 0 and
    // 1 but 6 between 1 and 2. The term 17 * b cancels within a bar; b * s does not, so a row that
    // took the wrong bar would differ too.
    SeriesArrays a;
    for (int s = 0; s < SERIES_COUNT; s++)
        for (int b = 0; b < bars; b++)
            a.values[s].push_back(1.3 + 0.0001 * ((s + 1) * (s + 2) + 17 * b) + 0.00001 * b * s);
    return a;
}

TEST(FeatureRow, FollowsTheFeatureTable)
{
    // feature n: bar offset, first and second series (0 = series1_a, ...).
    const int table[27][3] = {
        {0, 0, 1}, {0, 1, 2}, {0, 0, 2}, {0, 3, 4}, {0, 4, 5}, {0, 3, 5}, {0, 6, 7},
        {0, 7, 8}, {0, 6, 8}, {1, 0, 1}, {1, 1, 2}, {1, 0, 2}, {1, 3, 4}, {1, 4, 5},
        {1, 3, 5}, {1, 6, 7}, {1, 7, 8}, {1, 6, 8}, {2, 0, 1}, {2, 1, 2}, {2, 0, 2},
        {2, 3, 4}, {2, 4, 5}, {2, 3, 5}, {2, 6, 7}, {2, 7, 8}, {2, 6, 8}};
    SeriesArrays series = distinct_series(6);
    struct host_bars bars = series.bars();
    // Not bar 0, so that a row which ignored its bar argument would fail. With offsets up to 2 it
    // reads bars 2 to 4 of the six.
    const int bar = 2;
    const double point_size = 0.0001;
    double row[FEATURE_COUNT];
    feature_row(row, &bars, bar, point_size);
    for (int n = 0; n < FEATURE_COUNT; n++) {
        const int *f = table[n];
        // Exact comparison works because this subtracts first and then divides; multiplying by 1 /
        // point_size could differ in the last bit.
        double expected = (series.values[f[1]][bar + f[0]] - series.values[f[2]][bar + f[0]]) /
                          point_size;
        EXPECT_EQ(expected, row[n]) << "feature " << n + 1;
    }
}

TEST(FeatureRow, DifferencesInPoints)
{
    // point_size 0.25: a - b is 5 points, b - c 3 points at bar 0; half a
    // point at bar 1; group 2 constant; group 3 runs backwards.
    SeriesArrays s;
    // One row per series, one column per bar. All values are exact in binary, so literal results
    // can be compared: (3.25 - 2.0) / 0.25 = 5 and (1.0 - 2.0) / 0.25 = -4.
    const double rows[SERIES_COUNT][3] = {
        {3.25, 1.125, 0}, {2.0, 1.0, 0}, {1.25, 1.0, 0}, {7, 7, 7}, {7, 7, 7},
        {7, 7, 7}, {1.0, 0, 0}, {1.5, 0, 0}, {2.0, 0, 0}};
    for (int k = 0; k < SERIES_COUNT; k++)
        s.values[k].assign(rows[k], rows[k] + 3);
    struct host_bars bars = s.bars();
    double row[FEATURE_COUNT];
    feature_row(row, &bars, 0, 0.25);
    const double expected_bar0[9] = {5, 3, 8, 0, 0, 0, -2, -2, -4};
    for (int n = 0; n < 9; n++)
        EXPECT_EQ(expected_bar0[n], row[n]) << "feature " << n + 1;
    // Features from index 9 on belong to the next bar: 0.125 / 0.25 stays 0.5 and is not rounded
    // to whole points.
    EXPECT_EQ(0.5, row[9]);    // 1.125 - 1.0
    EXPECT_EQ(0.0, row[10]);   // 1.0 - 1.0
    EXPECT_EQ(0.5, row[11]);
    for (int n = 12; n < 15; n++)
        EXPECT_EQ(0.0, row[n]) << "feature " << n + 1;
}

class RowWindows : public testing::Test {
protected:
    // Exactly as many values as the run may read, so that a read past the
    // window is a heap overflow that the sanitizer reports.
    static const int history_bars = 12;
    Bars bars_data = random_bars(history_bars, 7);
    // Takes addresses from bars_data, which must stay declared before it because members are
    // initialized in that order.
    struct host_bars bars = {bars_data.stamp.data(), bars_data.entry.data(),
                             bars_data.low.data(), bars_data.high.data(), {}};
    struct run_data data = {0, 0, nullptr, nullptr, nullptr, nullptr};

    void SetUp() override
    {
        for (int s = 0; s < SERIES_COUNT; s++)
            bars.series[s] = bars_data.series[s].data();
    }
    // Releases what the row builders allocated, also when an ASSERT ends a test early.
    void TearDown() override { run_data_free(&data); }

    // The expected row comes from feature_row itself, so these tests check which bar a row belongs
    // to, not the formulas. The point size must equal the one passed to the builders.
    std::vector<double> row_of_bar(int bar)
    {
        std::vector<double> row(FEATURE_COUNT);
        feature_row(row.data(), &bars, bar, 0.0001);
        return row;
    }
};

TEST_F(RowWindows, TrainingRowsStartAtTheHorizon)
{
    struct label_rule rule = {3, 0.0002, 0.0010, 0.0010};
    // 12 - 3 - 2 = 7 rows at bars 3 to 9; the last one reads bar 11, the end of the arrays.
    data.training_rows = history_bars - rule.horizon - 2;
    ASSERT_EQ(0, rows_build_training(&data, &bars, &rule, 0.0001));
    for (int j = 0; j < data.training_rows; j++) {
        int bar = rule.horizon + j;
        EXPECT_EQ(bar_label(bars.entry_price, bars.low_price, bars.high_price, bar, &rule), data.label_vector[j]) << "row " << j;
        EXPECT_EQ(row_of_bar(bar), std::vector<double>(data.training_matrix[j],
                                                       data.training_matrix[j] + FEATURE_COUNT))
            << "row " << j;
    }
}

TEST_F(RowWindows, PredictionRowsStartAtTheNewestBarAndMatchTrainingRows)
{
    struct label_rule rule = {3, 0.0002, 0.0010, 0.0010};
    data.training_rows = history_bars - rule.horizon - 2;
    // No horizon is subtracted here: 10 rows at bars 0 to 9, again reading up to bar 11.
    data.prediction_rows = history_bars - 2;
    ASSERT_EQ(0, rows_build_training(&data, &bars, &rule, 0.0001));
    ASSERT_EQ(0, rows_build_prediction(&data, &bars, 0.0001));
    for (int j = 0; j < data.prediction_rows; j++) {
        std::vector<double> row(data.prediction_matrix[j], data.prediction_matrix[j] + FEATURE_COUNT);
        EXPECT_EQ(row_of_bar(j), row) << "row " << j;
        // The same bar sits horizon rows earlier in the training matrix: prediction row 3 equals
        // training row 0, and row 9 equals training row 6. Rows 0 to 2 have no counterpart.
        if (j >= rule.horizon) {
            std::vector<double> training(data.training_matrix[j - rule.horizon],
                                         data.training_matrix[j - rule.horizon] + FEATURE_COUNT);
            EXPECT_EQ(training, row) << "bar " << j;
        }
    }
}

TEST_F(RowWindows, NoRowsAllocateNothing)
{
    struct label_rule rule = {0, 0, 0, 0};
    // Both row counts are still 0 from the fixture, and building nothing counts as success.
    ASSERT_EQ(0, rows_build_training(&data, &bars, &rule, 0.0001));
    ASSERT_EQ(0, rows_build_prediction(&data, &bars, 0.0001));
    EXPECT_EQ(nullptr, data.label_vector);
    EXPECT_EQ(nullptr, data.training_matrix);
    EXPECT_EQ(nullptr, data.prediction_vector);
    EXPECT_EQ(nullptr, data.prediction_matrix);
}

}  // namespace
