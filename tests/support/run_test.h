// A fixture for Example5 runs: generated bars, arguments whose base name is
// "stem" in a scratch folder, and a prediction buffer whose elements hold
// `untouched` until a run writes them.
#ifndef BARSVM_TESTS_RUN_TEST_H
#define BARSVM_TESTS_RUN_TEST_H

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

class RunTest : public testing::Test {
protected:
    static constexpr double untouched = 12345.0;

    RunTest(int history_bars, int predict_bars, unsigned seed, size_t buffer_size = 64)
        : bars(random_bars(history_bars, seed)), buffer(buffer_size, untouched)
    {
        args.history_bars = history_bars;
        args.predict_bars = predict_bars;
        args.base_name = scratch.file("stem");
    }

    // Whether no element of the buffer from `first` on was written.
    bool untouched_from(size_t first) const
    {
        for (size_t i = first; i < buffer.size(); i++)
            if (buffer[i] != untouched)
                return false;
        return true;
    }

    ScratchDir scratch;
    Bars bars;
    RunArgs args;
    std::vector<double> buffer;
};

#endif
