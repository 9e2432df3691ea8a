#include "engine/shuffles.h"

#include "engine/median.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// A whole number below `bound`, without bias, from the engine's raw 32-bit
// output (whose sequence the C++ standard fixes, while its distributions'
// are left to each library): the high half of the output times the bound,
// drawn again in the rare case that would favour some values (Lemire's
// method, which needs no division but in that case).
uint32_t draw_below(std::mt19937 &engine, uint32_t bound)
{
    uint64_t product = (uint64_t)engine() * bound;
    if ((uint32_t)product < bound) {
        const uint32_t threshold = (uint32_t)(-bound) % bound;
        while ((uint32_t)product < threshold)
            product = (uint64_t)engine() * bound;
    }
    return (uint32_t)(product >> 32);
}

}  // namespace

double signals_total(const std::vector<SignalBlock> &blocks)
{
    double total = 0.0;
    for (const SignalBlock &block : blocks) {
        double sum = 0.0;
        for (size_t j = 0; j < block.signal.size(); j++)
            sum += block.value[j][(size_t)block.signal[j]];
        total += sum;
    }
    return total;
}

std::vector<std::vector<double>> shuffled_totals(const std::vector<std::vector<SignalBlock>> &sets,
                                                 const ShuffleOptions &options)
{
    std::mt19937 engine((std::mt19937::result_type)(options.seed ^ options.seed >> 32));
    std::vector<std::vector<double>> totals((size_t)std::max(options.shuffles, 0),
                                            std::vector<double>(sets.size(), 0.0));
    if (sets.empty())
        return totals;
    std::vector<size_t> order;
    for (std::vector<double> &total : totals)
        for (size_t b = 0; b < sets[0].size(); b++) {
            // One Fisher-Yates order of the block's bars for every set.
            const size_t n = sets[0][b].signal.size();
            order.resize(n);
            for (size_t j = 0; j < n; j++)
                order[j] = j;
            for (size_t j = n; j > 1; j--)
                std::swap(order[j - 1], order[draw_below(engine, (uint32_t)j)]);
            for (size_t k = 0; k < sets.size(); k++) {
                const SignalBlock &block = sets[k][b];
                double sum = 0.0;
                for (size_t j = 0; j < n; j++)
                    sum += block.value[j][(size_t)block.signal[order[j]]];
                total[k] += sum;
            }
        }
    return totals;
}

double share_at_least(const std::vector<double> &totals, double total)
{
    if (totals.empty())
        return NAN;
    // Sums of the same outcomes in another order may differ in their last
    // bits.
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(total));
    size_t at_least = 0;
    for (double shuffled : totals)
        at_least += shuffled >= total - tolerance;
    return (double)(1 + at_least) / (double)(1 + totals.size());
}

ShuffleTest test_against(std::vector<double> totals, double total, const ShuffleOptions &options)
{
    ShuffleTest test;
    test.shuffles = (int)totals.size();
    test.seed = options.seed;
    test.p_value = share_at_least(totals, total);
    test.median = totals.empty() ? NAN : median(std::move(totals));
    return test;
}

ShuffleTest shuffle_test(const std::vector<SignalBlock> &blocks, const ShuffleOptions &options)
{
    std::vector<double> totals;
    for (const std::vector<double> &shuffle : shuffled_totals({blocks}, options))
        totals.push_back(shuffle[0]);
    return test_against(std::move(totals), signals_total(blocks), options);
}
