/*
 * Works out a book's figures from its equity curve and the totals of its trades. measure_book
 * stores the curve first, because measure_drawdown and measure_sharpe both read it from the book
 * and write their results back there.
 */
#include "engine/book.h"

#include <algorithm>
#include <cmath>

namespace {

const double seconds_per_year = 365.25 * 86400.0;

// The book's value is the starting capital, 100, plus its equity.
void measure_drawdown(Book &book)
{
    const std::vector<double> &equity = book.equity;
    const int n = (int)equity.size();
    double peak = 100.0, worst = 0.0;
    // A peak at -1 stands for the starting capital, one bar before the first.
    int peak_at = -1, worst_peak_at = -1, worst_trough_at = -1;
    for (int k = 0; k < n; k++) {
        const double value = 100.0 + equity[(size_t)k];
        if (value <= 0.0 && book.capital_lost_at < 0)
            book.capital_lost_at = k;
        if (value > peak) {
            peak = value;
            peak_at = k;
        }
        // The peak starts at 100 and only rises, so the division is sound. Equity 10, -1, 10 gives
        // values 110, 99, 110: a fall of 10 percent lasting 2 bars.
        const double fall = 100.0 * (peak - value) / peak;
        // The strict comparison keeps the earliest of equal falls.
        if (fall > worst) {
            worst = fall;
            worst_peak_at = peak_at;
            worst_trough_at = k;
        }
    }
    book.max_drawdown_percent = worst;
    if (worst_trough_at < 0)
        return;
    const double level = worst_peak_at < 0 ? 0.0 : equity[(size_t)worst_peak_at];
    int back = n - 1;
    for (int k = worst_trough_at + 1; k < n; k++)
        if (equity[(size_t)k] >= level) {
            back = k;
            break;
        }
    book.drawdown_bars = back - worst_peak_at;
}

void measure_sharpe(Book &book, const std::vector<double> &stamps)
{
    const size_t n = book.equity.size();
    book.sharpe = NAN;
    book.bars_per_year = NAN;
    // The negated test also refuses NaN stamps, and ensures a positive time span for the division
    // below.
    if (n < 2 || stamps.size() != n || !(stamps.back() > stamps.front()))
        return;
    book.bars_per_year = (double)(n - 1) / ((stamps.back() - stamps.front()) / seconds_per_year);
    double sum = 0.0, before = 0.0;
    for (double value : book.equity) {
        // The equity is cumulative, so each bar's return is its difference from the bar before,
        // the first one from 0.
        sum += value - before;
        before = value;
    }
    const double mean = sum / (double)n;
    double squares = 0.0;
    before = 0.0;
    for (double value : book.equity) {
        squares += (value - before - mean) * (value - before - mean);
        before = value;
    }
    const double deviation = std::sqrt(squares / (double)(n - 1));
    if (deviation > 0.0)
        book.sharpe = mean / deviation * std::sqrt(book.bars_per_year);
}

}  // namespace

Book measure_book(std::vector<double> equity, const std::vector<double> &stamps, double gains,
                  double losses, int held_bars, int slots)
{
    Book book;
    book.slots = slots;
    book.equity = std::move(equity);
    // Gains of 30 and losses of 10 on 4 slots return 5 percent, with a profit factor of 3.
    book.return_percent = (gains - losses) / slots;
    book.profit_factor = losses > 0.0 ? gains / losses : NAN;
    book.exposure = book.equity.empty() ? 0.0 : (double)held_bars / (double)book.equity.size();
    measure_drawdown(book);
    measure_sharpe(book, stamps);
    return book;
}
