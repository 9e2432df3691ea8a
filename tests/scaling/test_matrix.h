// A dmx built from rows of values for the tests of src/scaling, released
// with the object, and comparisons that treat NaN as equal to NaN and tell
// -0.0 from +0.0.
#ifndef BARSVM_TESTS_SCALING_TEST_MATRIX_H
#define BARSVM_TESTS_SCALING_TEST_MATRIX_H

#include "scaling/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

// The outer index is the row, the inner one the column.
typedef std::vector<std::vector<double>> Rows;

struct TestMatrix {
    // The width comes from the first row, so each later row must have at least as many values.
    explicit TestMatrix(const Rows &values)
        : rows((int)values.size()), columns(values.empty() ? 0 : (int)values[0].size())
    {
        // Without rows nothing is allocated and `data` keeps its null initializer, which gives
        // tests an empty matrix.
        if (rows == 0)
            return;
        data = dmx_alloc(rows, columns);
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < columns; j++)
                data[i][j] = values[(size_t)i][(size_t)j];
    }
    ~TestMatrix() { dmx_free(data, rows); }
    // The destructor frees `data`, so a copy would free the same rows twice.
    TestMatrix(const TestMatrix &) = delete;
    TestMatrix &operator=(const TestMatrix &) = delete;

    // Copies the current contents, so a test can compare them with the rows it started from after
    // the code under test has run.
    Rows values() const
    {
        Rows out((size_t)rows);
        for (int i = 0; i < rows; i++)
            out[(size_t)i].assign(data[i], data[i] + columns);
        return out;
    }

    int rows;
    int columns;
    dmx data = nullptr;
};

inline bool same_double(double a, double b)
{
    // With == alone a NaN would differ from itself and -0.0 would equal +0.0, hence the NaN test
    // first and the sign comparison after it.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// `actual` carries no length: it must hold at least as many values as `expected`, and values
// beyond those are not looked at. The first difference ends the comparison and is the one
// reported.
inline testing::AssertionResult same_values(const std::vector<double> &expected,
                                            const double *actual)
{
    if (actual == nullptr)
        return testing::AssertionFailure() << "result is null";
    for (size_t j = 0; j < expected.size(); j++)
        if (!same_double(expected[j], actual[j]))
            return testing::AssertionFailure()
                   << "value " << j << " is " << actual[j] << ", expected " << expected[j];
    return testing::AssertionSuccess();
}

// The row counts are compared, the row lengths are not: each actual row must be at least as long
// as the expected one.
inline testing::AssertionResult same_rows(const Rows &expected, const Rows &actual)
{
    if (expected.size() != actual.size())
        return testing::AssertionFailure() << actual.size() << " rows, expected "
                                           << expected.size();
    for (size_t i = 0; i < expected.size(); i++) {
        testing::AssertionResult row = same_values(expected[i], actual[i].data());
        if (!row)
            return testing::AssertionFailure() << "row " << i << ": " << row.message();
    }
    return testing::AssertionSuccess();
}

#endif
