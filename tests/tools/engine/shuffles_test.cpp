// The shuffle test: signals dealt out again within each block only, the
// same for the same seed, and the share of shuffles at least as good, for
// one set of signals and for the best of many.
#include "engine/shuffles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// A block of `bars` bars whose buy is worth `worth[j]` and whose sell the
// opposite, with the signals given.
SignalBlock block(const std::vector<double> &worth, const std::vector<int> &signal)
{
    SignalBlock b;
    for (double w : worth)
        b.value.push_back({w, -w, 0.0});
    b.signal = signal;
    return b;
}

TEST(Shuffles, SignalsMoveWithinTheirBlocksOnly)
{
    // Every signal right: buys where a buy gains, sells where a sell does.
    std::vector<double> worth;
    std::vector<int> right;
    for (int j = 0; j < 60; j++) {
        worth.push_back(j % 2 == 0 ? 1.0 : -1.0);
        right.push_back(j % 2 == 0 ? CLASS_BUY : CLASS_SELL);
    }
    const ShuffleOptions options{500, 7};
    const ShuffleTest perfect = shuffle_test({block(worth, right), block(worth, right)}, options);
    EXPECT_EQ(perfect.shuffles, 500);
    EXPECT_EQ(perfect.p_value, 1.0 / 501);  // no shuffle is as good
    EXPECT_LT(perfect.median, 120.0);

    // A block of buys that gain and one of sells that gain: whatever the
    // order within each, the total stays; across them it would not.
    const ShuffleTest kept = shuffle_test({block(std::vector<double>(30, 1.0),
                                                 std::vector<int>(30, CLASS_BUY)),
                                           block(std::vector<double>(30, -1.0),
                                                 std::vector<int>(30, CLASS_SELL))},
                                          options);
    EXPECT_EQ(kept.p_value, 1.0);
    EXPECT_EQ(kept.median, 60.0);

    // The same seed, the same shuffles; another seed, others.
    const std::vector<std::vector<SignalBlock>> sets = {{block(worth, std::vector<int>(60, 0))},
                                                        {block(worth, right)}};
    EXPECT_EQ(shuffled_totals(sets, options), shuffled_totals(sets, options));
    EXPECT_NE(shuffled_totals(sets, options), shuffled_totals(sets, {500, 8}));
    EXPECT_TRUE(shuffled_totals(sets, {0, 7}).empty());
    EXPECT_TRUE(std::isnan(shuffle_test({block(worth, right)}, {0, 7}).p_value));
}

TEST(Shuffles, TheBestOfManyChanceSignalsIsNoEdgeOnceThePickIsCounted)
{
    // Forty trials, each of twenty sets of random signals on the same
    // random outcomes: the best set of a trial mostly looks good against
    // its own shuffles, and rarely against the best of the twenty under
    // the same shuffles, as chance signals should.
    std::mt19937 random(3);
    std::normal_distribution<double> normal(0.0, 1.0);
    int good_alone = 0, good_of_all = 0;
    for (int trial = 0; trial < 40; trial++) {
        std::vector<double> worth(100);
        for (double &w : worth)
            w = normal(random);
        std::vector<std::vector<SignalBlock>> sets;
        size_t best = 0;
        for (size_t k = 0; k < 20; k++) {
            std::vector<int> signal(worth.size());
            for (int &s : signal)
                s = (int)(random() % 3);
            sets.push_back({block(worth, signal)});
            if (signals_total(sets[k]) > signals_total(sets[best]))
                best = k;
        }
        std::vector<double> alone, best_of_all;
        for (const std::vector<double> &shuffle : shuffled_totals(sets, {200, (uint64_t)trial})) {
            alone.push_back(shuffle[best]);
            best_of_all.push_back(*std::max_element(shuffle.begin(), shuffle.end()));
        }
        const double total = signals_total(sets[best]);
        good_alone += share_at_least(alone, total) < 0.05;
        good_of_all += share_at_least(best_of_all, total) < 0.05;
    }
    EXPECT_GE(good_alone, 18) << good_alone;
    EXPECT_LE(good_of_all, 6) << good_of_all;
}

}  // namespace
