/*
 * Turns bars stored oldest first into newest-first arrays in which a bar carries averages
 * completed before it opened. build_history computes each average in file order, shifts it by one
 * bar, drops the oldest bars that the longest average does not cover, and reverses last.
 * with_next_bar and history_prefix derive further histories from that result and rely on
 * next_series holding the values for the bar that follows index 0. parse_series and series_name
 * convert between a definition and its text through one shared table of price names.
 */
#include "input/history.h"

#include "cli/errors.h"

#include <algorithm>
#include <cmath>

namespace {

// Must stay in the order of SeriesDefinition::Price: parse_series casts an index of this table to
// the enum, and series_name indexes it with the enum.
const char *const price_names[4] = {"open", "high", "low", "close"};

// The average of each bar, oldest first; bars before the first full window
// get none.  The exponential average starts from the simple average of the
// first `length` bars.
std::vector<double> moving_average(const std::vector<double> &values,
                                   const SeriesDefinition &definition)
{
    // Needs a length of at least 1, which parse_series enforces; out[length - 1] depends on it.
    size_t length = (size_t)definition.length;
    std::vector<double> out(values.size(), 0.0);
    if (values.size() < length)
        return out;
    double sum = 0.0;
    for (size_t k = 0; k < length; k++)
        sum += values[k];
    out[length - 1] = sum / (double)length;
    // With values 1, 2, 3, 7 and length 3 the first average is 2. The simple one goes on with (6 +
    // 7 - 1) / 3 = 4; the exponential one has alpha 0.5 and gives 2 + 0.5 * (7 - 2) = 4.5.
    double alpha = 2.0 / ((double)length + 1.0);
    for (size_t k = length; k < values.size(); k++) {
        if (definition.kind == SeriesDefinition::SMA) {
            sum += values[k] - values[k - length];
            out[k] = sum / (double)length;
        } else {
            out[k] = out[k - 1] + alpha * (values[k] - out[k - 1]);
        }
    }
    return out;
}

const std::vector<double> &price_of(const BarFile &bars, SeriesDefinition::Price price)
{
    switch (price) {
    case SeriesDefinition::OPEN: return bars.open;
    case SeriesDefinition::HIGH: return bars.high;
    case SeriesDefinition::LOW: return bars.low;
    default: return bars.close;
    }
}

// The average known at each bar's open: that of the bars before it.
std::vector<double> known_at_open(const std::vector<double> &averages)
{
    // Averages 0, 0, 2, 4 become 0, 0, 0, 2. The first defined entry moves from length - 1 to
    // length, which is why build_history drops `longest` bars and not one fewer.
    std::vector<double> out(averages.size(), 0.0);
    for (size_t k = 1; k < averages.size(); k++)
        out[k] = averages[k - 1];
    return out;
}

// The newest-first copy of values[from ...].
std::vector<double> newest_first(const std::vector<double> &values, size_t from)
{
    // Stopping `from` short of rend() drops the oldest values: 10, 20, 30, 40 with from 1 gives
    // 40, 30, 20. `from` must not exceed the size.
    return std::vector<double>(values.rbegin(), values.rend() - (std::ptrdiff_t)from);
}

}  // namespace

std::array<SeriesDefinition, 9> default_series()
{
    using S = SeriesDefinition;
    return {{{S::SMA, S::CLOSE, 3},
             {S::SMA, S::CLOSE, 8},
             {S::SMA, S::CLOSE, 21},
             {S::SMA, S::HIGH, 5},
             {S::SMA, S::HIGH, 13},
             {S::SMA, S::HIGH, 34},
             {S::SMA, S::LOW, 2},
             {S::SMA, S::LOW, 6},
             {S::SMA, S::LOW, 18}}};
}

SeriesDefinition parse_series(const std::string &given, const std::string &where)
{
    std::string text = given;
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    SeriesDefinition definition{SeriesDefinition::SMA, SeriesDefinition::CLOSE, 0};
    size_t colon = text.find(':');
    std::string kind = text.substr(0, 3);
    // A colon at index 3 means no digits, so "sma:close" fails here. npos is tested by itself
    // because it is also greater than 3.
    bool ok = colon != std::string::npos && colon > 3 && (kind == "sma" || kind == "ema");
    definition.kind = kind == "ema" ? SeriesDefinition::EMA : SeriesDefinition::SMA;
    if (ok) {
        std::string digits = text.substr(3, colon - 3);
        // Six digits at most keep std::stoi within int, and the digit test refuses signs and
        // spaces; a length of 0 is refused two lines further on.
        ok = digits.size() <= 6 && digits.find_first_not_of("0123456789") == std::string::npos;
        definition.length = ok ? std::stoi(digits) : 0;
        ok = ok && definition.length >= 1;
    }
    int price = -1;
    if (ok)
        for (int p = 0; p < 4; p++)
            if (text.substr(colon + 1) == price_names[p])
                price = p;
    if (!ok || price < 0)
        throw InputError(where + ": \"" + given +
                         "\" is not a series (sma or ema, a length, a colon and open, high, "
                         "low or close, as in sma21:close)");
    definition.price = (SeriesDefinition::Price)price;
    return definition;
}

std::string series_name(const SeriesDefinition &definition)
{
    return std::string(definition.kind == SeriesDefinition::SMA ? "sma" : "ema") +
           std::to_string(definition.length) + ":" + price_names[definition.price];
}

History build_history(const BarFile &bars, const std::array<SeriesDefinition, 9> &series)
{
    int longest = 1;
    for (const SeriesDefinition &definition : series)
        longest = std::max(longest, definition.length);
    size_t count = bars.stamp.size();
    // The default series have 34 as their longest length, so 100 bars leave 66. With 20 bars
    // `from` is 20 and every array comes out empty.
    size_t from = std::min(count, (size_t)longest);
    History history;
    history.left_out = (int)from;
    history.has_time = bars.has_time;
    history.stamp = newest_first(bars.stamp, from);
    history.entry = newest_first(bars.open, from);
    history.low = newest_first(bars.low, from);
    history.high = newest_first(bars.high, from);
    history.close = newest_first(bars.close, from);
    for (size_t s = 0; s < series.size(); s++) {
        std::vector<double> averages = moving_average(price_of(bars, series[s].price), series[s]);
        // Taken before the shift, so it includes the newest bar.
        history.next_series[s] = averages.empty() ? 0.0 : averages.back();
        history.series[s] = newest_first(known_at_open(averages), from);
    }
    return history;
}

History with_next_bar(const History &history)
{
    // Inserting at the front moves each existing bar up one index; left_out still counts the same
    // dropped bars.
    History next = history;
    for (std::vector<double> *prices :
         {&next.stamp, &next.entry, &next.low, &next.high, &next.close})
        prices->insert(prices->begin(), NAN);
    for (size_t s = 0; s < next.series.size(); s++)
        next.series[s].insert(next.series[s].begin(), history.next_series[s]);
    return next;
}

// `count` must lie between 0 and history.size(), since it is subtracted from end() unchecked.
History history_prefix(const History &history, int count)
{
    auto oldest = [&](const std::vector<double> &values) {
        return std::vector<double>(values.end() - count, values.end());
    };
    History prefix;
    prefix.left_out = history.left_out;
    prefix.has_time = history.has_time;
    prefix.stamp = oldest(history.stamp);
    prefix.entry = oldest(history.entry);
    prefix.low = oldest(history.low);
    prefix.high = oldest(history.high);
    prefix.close = oldest(history.close);
    // The next bar of the prefix is the history's bar after it.
    prefix.next_series = history.next_series;
    // With 10 bars and count 4 the prefix holds old indices 6 to 9, so the bar after it is index
    // 10 - 4 - 1 = 5. With all bars kept there is none, and the history's own next_series stands.
    if (count < history.size())
        for (size_t s = 0; s < history.series.size(); s++)
            prefix.next_series[s] = history.series[s][(size_t)(history.size() - count - 1)];
    for (size_t s = 0; s < history.series.size(); s++)
        prefix.series[s] = oldest(history.series[s]);
    return prefix;
}
