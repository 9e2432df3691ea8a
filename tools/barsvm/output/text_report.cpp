/*
 * Formats command results as indented plain text on the stream it is given. The print functions
 * for the four commands start from the same input summary, and the evaluate and tune reports share
 * one path for scores and trades, so a change to that path shows in both. Bars are named by their
 * index in the history, where 0 is the newest, and an index becomes a date only when it is
 * printed. The small formatters return strings and keep no state, so the order of the calls
 * decides only the layout.
 */
#include "output/report.h"

#include "input/dates.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Index 0 is the newest bar, so a range printed from old to new starts with the larger index. The
// index is not checked here and must be below the history's size.
std::string date_of(const CommandResult &r, int index)
{
    return format_stamp(r.history->stamp[(size_t)index], r.history->has_time);
}

// The plus flag gives positive numbers a sign too. Replacing a value equal to zero with 0.0 drops
// the sign of a negative zero, which would otherwise print as -0.00.
std::string signed_number(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%+.*f", decimals, value == 0.0 ? 0.0 : value);
    return text;
}

std::string signed_points(double points)
{
    // Points within 0.005 of a whole number print without decimals: 12.003 gives +12, while 12.5
    // gives +12.50.
    return signed_number(points, std::fabs(points - std::round(points)) < 0.005 ? 0 : 2);
}

std::string signed_percent(double value)
{
    return signed_number(value, 2) + "%";
}

const char *point_source_text(PointSource source)
{
    // A source other than these two is reported as the command line option.
    switch (source) {
    case PointSource::PRICES: return "the smallest step of the prices";
    case PointSource::MODEL: return "the model's";
    default: return "--point";
    }
}

void print_input(FILE *out, const CommandResult &r)
{
    const History &h = *r.history;
    // The dates run from the oldest used bar, index size - 1, to the newest, index 0. An empty
    // history prints dashes, since date_of would read past the end of its stamps.
    std::fprintf(out,
                 "barsvm %s %s\n  %s, %d left out before the averages are defined, %d used "
                 "(%s ... %s)\n",
                 r.command.c_str(), r.input.file.c_str(),
                 plural((long)r.input.bars, "bar", "bars").c_str(), r.input.left_out, h.size(),
                 h.size() > 0 ? date_of(r, h.size() - 1).c_str() : "-",
                 h.size() > 0 ? date_of(r, 0).c_str() : "-");
    const Settings &s = r.settings;
    std::fprintf(out, "  point %s (%s), spread %s, %d-bar horizon\n",
                 number_text(s.point_size).c_str(), point_source_text(r.point_source),
                 plural(s.spread_points, "point", "points").c_str(), s.horizon);
}

void print_distances(FILE *out, const CommandResult &r, const std::vector<TrainingWindow> &windows)
{
    // The ranges below start from windows[0], so an empty list has to leave here.
    if (windows.empty())
        return;
    // Both ends start at the first window's values, so no made-up starting limit can end up in the
    // output.
    int low_stop = windows[0].stop_points, high_stop = low_stop;
    int low_target = windows[0].target_points, high_target = low_target;
    for (const TrainingWindow &w : windows) {
        low_stop = std::min(low_stop, w.stop_points);
        high_stop = std::max(high_stop, w.stop_points);
        low_target = std::min(low_target, w.target_points);
        high_target = std::max(high_target, w.target_points);
    }
    // Points given are the same for every window; the others are printed
    // with the range of what the windows gave.
    auto text = [&](const Distance &distance, int low, int high) {
        if (distance.kind == Distance::POINTS)
            return distance_text(distance);
        // Windows that gave stops from 180 to 240 points print as "180 ... 240 points", and equal
        // ends shrink to one number. The remark about each model is added only when there is more
        // than one window.
        return distance_text(distance) + ", " +
               (low == high ? std::to_string(low)
                            : std::to_string(low) + " ... " + std::to_string(high)) +
               " points" + (windows.size() > 1 ? " (each model's from its training window)" : "");
    };
    const Distance &stop = r.distances.stop, &target = r.distances.target;
    // When both distances are given alike, one line stands for the two, and its range is the one
    // measured on the stops.
    if (stop.kind == target.kind && stop.value == target.value)
        std::fprintf(out, "  stop and target: %s\n", text(stop, low_stop, high_stop).c_str());
    else
        std::fprintf(out, "  stop: %s; target: %s\n", text(stop, low_stop, high_stop).c_str(),
                     text(target, low_target, high_target).c_str());
}

void print_scores(FILE *out, const Evaluation &e)
{
    // The widths 12, 9, 17 and 15 are repeated in the row formats below; change them together or
    // the columns drift apart.
    std::fprintf(out, "\n  %-12s %9s   %-17s %-15s %-15s %s\n", "", "accuracy", "95% interval",
                 "buy prec/rec", "sell prec/rec", "none prec/rec");
    const std::pair<const char *, const Score *> rows[] = {
        {"model", &e.model}, {"majority", &e.majority}, {"always none", &e.none}};
    for (const auto &[name, score] : rows) {
        std::string interval =
            percent(score->accuracy_low) + " ... " + percent(score->accuracy_high);
        std::fprintf(out, "  %-12s %9s   %-17s", name, percent(score->accuracy).c_str(),
                     interval.c_str());
        // The last class is printed without padding, so that lines don't end in spaces.
        for (int c = 0; c < CLASS_COUNT; c++) {
            std::string pair =
                percent(score->precision[(size_t)c]) + "/" + percent(score->recall[(size_t)c]);
            std::fprintf(out, c + 1 < CLASS_COUNT ? " %-15s" : " %s", pair.c_str());
        }
        std::fputc('\n', out);
    }
    // The test looks only at bars where exactly one of the two is right, as bars that both get
    // right or both get wrong cannot tell them apart. "First" is the model and "second" the
    // majority.
    const McNemar &m = e.against_majority;
    const std::string verdict = mcnemar_verdict(m);
    std::fprintf(out,
                 "  model against majority, McNemar's exact test on the same bars: the model "
                 "alone right on %d,\n  the majority alone on %d, two-sided p = %.3g (%s)\n",
                 m.first_only, m.second_only, m.p_value,
                 verdict == "better"  ? "the model is right more often: better than the majority"
                 : verdict == "worse" ? "the majority is right more often: the model is worse"
                                      : "no evidence that they differ");
    std::fprintf(out, "\n  model's confusion matrix (rows: true label, columns: prediction)\n");
    // These headings are written by hand and must follow the class order, buy, sell, none, which
    // the loops below use for both rows and columns.
    std::fprintf(out, "  %-8s %6s %6s %6s\n", "", "buy", "sell", "none");
    for (int t = 0; t < CLASS_COUNT; t++) {
        std::fprintf(out, "  %-8s", class_names[t]);
        for (int p = 0; p < CLASS_COUNT; p++)
            std::fprintf(out, " %6d", e.model.confusion[(size_t)t][(size_t)p]);
        std::fputc('\n', out);
    }
}

// The book holds the drawdown as a positive percentage and the sign is turned here: 12.5 over 40
// bars prints as "-12.50%, 40 bars".
std::string drawdown_text(const Book &book)
{
    if (book.max_drawdown_percent == 0.0)
        return "none";
    return signed_percent(-book.max_drawdown_percent) + ", " +
           plural(book.drawdown_bars, "bar", "bars");
}

// NaN stands for a ratio that is undefined, and prints as a dash rather than as "nan".
std::string number_or_dash(double value)
{
    if (std::isnan(value))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value == 0.0 ? 0.0 : value);
    return text;
}

// The column widths match the heading line in print_trades. The trade count is passed separately
// because the buy and hold row shows a fixed 1.
void print_book_row(FILE *out, const char *name, const Book &book, int trades)
{
    std::fprintf(out, "    %-16s %9s   %-21s %7s %10s %9s %7d\n", name,
                 signed_percent(book.return_percent).c_str(), drawdown_text(book).c_str(),
                 number_or_dash(book.sharpe).c_str(), number_or_dash(book.profit_factor).c_str(),
                 percent(book.exposure).c_str(), trades);
}

// The comparison is exact, on the unrounded values: 4.001 beats 4.000 although both print as
// +4.00%.
const char *compared(double model, double other)
{
    return model > other ? "beats" : model < other ? "trails" : "equals";
}

// A book whose value reached zero: simple returns count on past the loss
// of the whole capital, an account would not.
void print_capital_lost(FILE *out, const CommandResult &r, const char *name, const Book &book,
                        int first)
{
    // capital_lost_at counts forward in time from the evaluation's oldest bar, while history
    // indices count back from the newest, hence the subtraction: with first = 499, a loss at 120
    // is history bar 379. A negative value means the capital was never lost.
    if (book.capital_lost_at >= 0)
        std::fprintf(out,
                     "    %s lost its whole capital by %s (simple returns count on, an "
                     "account\n    would have stopped)\n",
                     name, date_of(r, first - book.capital_lost_at).c_str());
}

// The returns are compared first and then set against chance, because a return that beats both
// rivals can still come from luck in the timing.
void print_verdict(FILE *out, const Evaluation &e)
{
    const double model = e.outcome.book.return_percent;
    const double hold = e.outcome.buy_and_hold.book.return_percent;
    const double majority = e.majority_outcome.book.return_percent;
    std::fprintf(out,
                 "\n    the model's book, %s, %s buy and hold (%s) and %s the majority (%s);\n",
                 signed_percent(model).c_str(), compared(model, hold),
                 signed_percent(hold).c_str(), compared(model, majority),
                 signed_percent(majority).c_str());
    const ShuffleTest &t = e.shuffled;
    // Without shuffles there is no p-value or median to show, so the function ends before the text
    // that quotes them.
    if (t.shuffles == 0) {
        std::fprintf(out, "    no shuffle test (--shuffles 0) tells its timing from chance\n");
        return;
    }
    // The p-value appears twice, as a share of the shuffles and as a number: 0.031 reads "3.1%"
    // and "p = 0.031". Below 0.05 the wording changes, and 0.05 itself still counts as no
    // evidence.
    std::fprintf(out,
                 "    its signals shuffled %d times within each model's bars did as well or "
                 "better\n    in %s of the shuffles (p = %.3g, median %s):\n    %s\n",
                 t.shuffles, percent(t.p_value).c_str(), t.p_value,
                 signed_percent(t.median).c_str(),
                 t.p_value < 0.05 ? "their timing may be more than chance"
                                  : "no evidence that their timing beats chance");
}

void print_trades(FILE *out, const CommandResult &r, const Evaluation &e, int first)
{
    const Settings &s = r.settings;
    const TradeSummary &t = e.outcome, &m = e.majority_outcome;
    const BuyAndHold &hold = t.buy_and_hold;
    // Price amounts get the decimals of the point size, so a point of 0.0001 shows four.
    const int decimals = price_decimals(s.point_size);
    // The clause starts out empty, so the sentence below reads correctly when no cost is set.
    char cost[64] = "";
    if (s.cost_points > 0)
        std::snprintf(cost, sizeof cost, " and a cost of %g points", s.cost_points);
    std::fprintf(out,
                 "\n  trading each signal at its bar's open (spread%s included), the capital in "
                 "%s,\n  one per trade (never more open); a stop or target that a later bar "
                 "opens through\n  fills at that open\n    %s: %d reached the target (%d "
                 "through a gap), %d hit the stop (%d through a gap),\n    %d closed at the "
                 "horizon\n",
                 cost, plural(t.book.slots, "slot", "slots").c_str(),
                 plural(t.trades, "trade", "trades").c_str(), t.targets, t.gap_targets, t.stops,
                 t.gap_stops, t.horizon_closes);
    // With no predicted bars the fill counts above still print, but the table, the verdict and the
    // points are left out.
    if (e.bars.empty())
        return;
    std::fprintf(out, "\n    %-16s %9s   %-21s %7s %10s %9s %7s\n", "", "return",
                 "worst drawdown", "Sharpe", "profit f.", "exposure", "trades");
    print_book_row(out, "model", t.book, t.trades);
    print_book_row(out, "always majority", m.book, m.trades);
    // Buy and hold counts as a single trade, held over the whole period.
    print_book_row(out, "buy and hold", hold.book, 1);
    char sharpe[64] = "";
    // When the number of bars per year is NaN, the phrase that names it is dropped from the note
    // below.
    if (!std::isnan(t.book.bars_per_year))
        std::snprintf(sharpe, sizeof sharpe, " at %.0f bars a year", t.book.bars_per_year);
    std::fprintf(out,
                 "    in %% of the starting capital, simple; Sharpe of the per-bar returns%s\n",
                 sharpe);
    print_capital_lost(out, r, "the model's book", t.book, first);
    print_capital_lost(out, r, "the majority's book", m.book, first);
    print_verdict(out, e);
    // The worst drawdown is printed without its sign: signed_points always puts one in front, so
    // skipping one character turns "+35" into "35". The temporary string lives until the call
    // returns, which keeps that pointer valid.
    std::fprintf(out,
                 "\n    in points, one unit per trade: the model %s (%s in price, %s per trade,\n"
                 "    %s gained, worst drawdown %s), the majority %s, buy and hold %s (%s)\n",
                 signed_points(t.total_points).c_str(),
                 signed_number(t.total_price, decimals).c_str(),
                 signed_number(t.points_per_trade, 1).c_str(), percent(t.hit_rate).c_str(),
                 signed_points(t.worst_drawdown).c_str() + 1,
                 signed_points(m.total_points).c_str(), signed_points(hold.points).c_str(),
                 signed_number(hold.price, decimals).c_str());
}

// Counts the different labels in each window: counts of 40, 0 and 7 make two and end the search
// with false, while 0, 0 and 50 make one and let it go on.
bool one_label_everywhere(const Evaluation &e)
{
    for (const TrainingWindow &w : e.windows) {
        int present = 0;
        for (int count : w.labels)
            present += count > 0;
        if (present > 1)
            return false;
    }
    // An evaluation without windows answers false, so it takes the ordinary path through
    // print_scores instead of blaming the labels.
    return !e.windows.empty();
}

// `first`: the history index of the evaluation's oldest bar.
void print_evaluation(FILE *out, const CommandResult &r, const Evaluation &e, int first)
{
    // A model trained on one label has nothing to tell apart, so its scores would say nothing and
    // a note replaces them. The trades are printed either way.
    if (one_label_everywhere(e))
        std::fprintf(out, "\n  no accuracy to report: every training window holds one label "
                          "only (see the warning on stderr)\n");
    else
        print_scores(out, e);
    print_trades(out, r, e, first);
}

}  // namespace

// Only a count of exactly 1 takes the singular, so zero gives "0 bars".
std::string plural(long count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Fifteen significant digits bring a typed decimal back as it was: 0.1 prints as 0.1, where
// seventeen digits would give 0.10000000000000001.
std::string number_text(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// Takes a fraction, unlike signed_percent, whose value is already in percent: 0.5 gives "50.0%"
// here and "+0.50%" there. Mixing the two up is wrong by a factor of 100.
std::string percent(double fraction)
{
    if (std::isnan(fraction))
        return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", fraction * 100.0);
    return text;
}

// The negated logarithm counts the decimals: 0.001 gives 3. The small amount taken off keeps
// rounding noise, such as 3.0000000000000004, from being raised to 4. A point of 10 gives -1,
// which is lifted to 0. The point size must be above zero.
int price_decimals(double point_size)
{
    return std::max(0, (int)std::ceil(-std::log10(point_size) - 1e-9));
}

std::string evaluation_title(const CommandResult &r, const Evaluation &e)
{
    char title[256];
    // Only the file's name is used, without its folder. A title of more than 255 characters is cut
    // off, not written past the buffer.
    std::snprintf(title, sizeof title,
                  "%s: walk-forward, accuracy %s (majority %s), book %s (majority %s, buy and "
                  "hold %s)",
                  std::filesystem::path(r.input.file).filename().string().c_str(),
                  percent(e.model.accuracy).c_str(), percent(e.majority.accuracy).c_str(),
                  signed_percent(e.outcome.book.return_percent).c_str(),
                  signed_percent(e.majority_outcome.book.return_percent).c_str(),
                  signed_percent(e.outcome.buy_and_hold.book.return_percent).c_str());
    return title;
}

void print_train(FILE *out, const TrainResult &r)
{
    print_input(out, r);
    const auto &count = r.window.labels;
    // The single window goes in as a list of one, which also keeps out the remark about each
    // model's window.
    print_distances(out, r, {r.window});
    std::fprintf(out,
                 "  trained on the newest %s (%s ... %s): %s, %d buy, %d sell, %d none\n"
                 "  model: %s, settings: %s\n",
                 plural(r.history_bars, "bar", "bars").c_str(),
                 date_of(r, r.history_bars - 1).c_str(), date_of(r, 0).c_str(),
                 plural(r.rows, "row", "rows").c_str(), count[CLASS_BUY], count[CLASS_SELL],
                 count[CLASS_NONE], r.model.c_str(), r.settings_file.c_str());
    std::fprintf(out, "  done in %.1f s\n", r.seconds);
}

void print_predict(FILE *out, const PredictResult &r)
{
    print_input(out, r);
    std::fprintf(out, "  model: %s, under %s\n\n", r.model.c_str(), r.settings_file.c_str());
    const int rows = (int)r.predictions.size();
    // Four is the length of "date" and "next", the two fixed words in this column; longer dates
    // widen it.
    size_t width = 4;
    for (int j = 0; j < rows; j++)
        width = std::max(width, date_of(r, j).size());
    std::fprintf(out, "  %-*s  prediction\n", (int)width, "date");
    // Prediction j belongs to history bar j, so counting down lists the oldest first and leads up
    // to the "next" line.
    for (int j = rows - 1; j >= 0; j--)
        std::fprintf(out, "  %-*s  %s\n", (int)width, date_of(r, j).c_str(),
                     class_names[class_of(r.predictions[(size_t)j])]);
    // The coming bar has no stamp yet, so it is described by the newest bar, the one it follows.
    std::fprintf(out, "  %-*s  %s   (the bar that opens after %s)\n", (int)width, "next",
                 class_names[class_of(r.next)], date_of(r, 0).c_str());
}

void print_evaluate(FILE *out, const EvaluateResult &r)
{
    const Evaluation &e = r.evaluation;
    print_input(out, r);
    std::fprintf(out,
                 "  walk-forward on %s: %s, each trained on the %d bars before it and predicting "
                 "the next %d\n",
                 plural(r.jobs, "job", "jobs").c_str(), plural(e.models, "model", "models").c_str(),
                 r.plan.history_bars, r.plan.step);
    print_distances(out, r, e.windows);
    // Bars that were predicted but not scored are the ones still waiting for their outcome: 1000
    // predicted and 988 scored leave 12.
    if (!e.bars.empty())
        std::fprintf(out,
                     "  predicted %s (%s ... %s), scored %d; the newest %zu wait for their %d-bar "
                     "look-ahead\n",
                     plural((long)e.bars.size(), "bar", "bars").c_str(),
                     date_of(r, r.plan.first).c_str(), date_of(r, 0).c_str(), e.model.count,
                     e.bars.size() - (size_t)e.model.count, r.settings.horizon);
    print_evaluation(out, r, e, r.plan.first);
    std::fprintf(out, "\n  done in %.1f s\n", r.seconds);
}

namespace {

// Accuracy is a fraction and prints as a percentage; any other metric is taken to be in points.
std::string metric_text(TuneMetric metric, double value)
{
    if (metric == TuneMetric::ACCURACY)
        return percent(value);
    return signed_points(value) + " points";
}

void print_grid(FILE *out, const TuneCommandResult &r)
{
    std::fprintf(out, "\n  %10s %10s %7s %9s %12s %9s\n", "C", "gamma", "scaling", "accuracy",
                 "points", "return");
    for (size_t k = 0; k < r.tune.grid.size(); k++) {
        const GridResult &g = r.tune.grid[k];
        std::fprintf(out, "  %10g %10g %7d %9s %12s %9s%s\n", g.point.svm_c, g.point.svm_gamma,
                     g.point.scaling_method, percent(g.validation.accuracy).c_str(),
                     signed_points(g.validation_outcome.total_points).c_str(),
                     signed_percent(g.validation_outcome.book.return_percent).c_str(),
                     (int)k == r.tune.best ? "  <- best" : "");
    }
    // The majority row comes from the best point's results. The index is used unchecked, so the
    // grid must not be empty and best must lie inside it.
    const GridResult &g = r.tune.grid[(size_t)r.tune.best];
    // The label's width of 29 spans the C, gamma and scaling columns with the spaces between them:
    // 10 + 1 + 10 + 1 + 7.
    std::fprintf(out, "  %-29s %9s %12s %9s\n", "majority label",
                 percent(g.validation_majority.accuracy).c_str(),
                 signed_points(g.validation_majority_outcome.total_points).c_str(),
                 signed_percent(g.validation_majority_outcome.book.return_percent).c_str());
}

void print_choice(FILE *out, const TuneCommandResult &r)
{
    const TuneResult &t = r.tune;
    const GridResult &best = t.grid[(size_t)t.best];
    const std::string value = metric_text(t.metric, metric_value(best, t.metric));
    const std::string majority = metric_text(t.metric, majority_metric_value(best, t.metric));
    if (t.tied > 1)
        std::fprintf(out, "\n  %d grid points tie for the best validation %s: the simplest (the "
                          "smallest C, then gamma) is taken\n",
                     t.tied, metric_name(t.metric));
    // Even when nothing is recommended, the best point is named with both values, so the reader
    // can see how far it fell short.
    if (t.recommended)
        std::fprintf(out,
                     "\n  recommended: %s, which beats the majority on the validation period "
                     "by %s\n  (%s against %s)\n",
                     point_text(best.point).c_str(), metric_name(t.metric), value.c_str(),
                     majority.c_str());
    else
        std::fprintf(out,
                     "\n  no grid point beats the majority on the validation period by %s: the "
                     "best,\n  %s, has %s against the majority's %s; nothing is recommended\n",
                     metric_name(t.metric), point_text(best.point).c_str(), value.c_str(),
                     majority.c_str());
    // Two p-values are shown because picking the best of many is itself a source of luck: among 20
    // independent points without skill, the chance that at least one falls below 0.05 is about
    // 64%. The second value allows for that choice.
    if (t.validation_alone.shuffles > 0)
        std::fprintf(out,
                     "  its validation %s against its signals shuffled %d times within each "
                     "model's bars:\n  p = %.3g for this point alone, p = %.3g for the best of "
                     "the %zu points (what picking the best gives by chance)\n",
                     metric_name(t.metric), t.validation_alone.shuffles,
                     t.validation_alone.p_value, t.validation_best_of_grid, t.grid.size());
}

}  // namespace

void print_tune(FILE *out, const TuneCommandResult &r)
{
    const int test_first = r.tune.test_first;
    print_input(out, r);
    // Validation is the older stretch, from plan.first down to test_first + 1, and the test runs
    // from test_first down to 0. With 899 and 299 that makes 600 and 300 bars, with none shared.
    std::fprintf(out,
                 "  validation: %s ... %s (%d bars), test: %s ... %s (%d bars); %s, %s, chosen "
                 "by validation %s\n",
                 date_of(r, r.plan.first).c_str(), date_of(r, test_first + 1).c_str(),
                 r.plan.first - test_first, date_of(r, test_first).c_str(), date_of(r, 0).c_str(),
                 test_first + 1,
                 plural((long)r.tune.grid.size(), "grid point", "grid points").c_str(),
                 plural(r.jobs, "job", "jobs").c_str(), metric_name(r.tune.metric));
    // The ranges come from the test period's windows, not from the validation's.
    print_distances(out, r, r.tune.test.windows);
    print_grid(out, r);
    print_choice(out, r);
    std::fprintf(out, "\n  the %s point on the test period, which the choice never saw:\n",
                 r.tune.recommended ? "recommended" : "best");
    // The oldest test bar is passed as the start, since dates inside the evaluation are counted
    // from it.
    print_evaluation(out, r, r.tune.test, r.tune.test_first);
    const McNemar &m = r.tune.test.against_majority;
    const std::string verdict = mcnemar_verdict(m);
    std::fprintf(out, "\n  verdict on the test period: %s (McNemar p = %.3g)\n",
                 verdict == "better"  ? "better than the majority"
                 : verdict == "worse" ? "worse than the majority"
                                      : "no evidence that it differs from the majority",
                 m.p_value);
    // The training command appears only for a recommended point, and the model line only when a
    // model name is set.
    if (r.tune.recommended) {
        std::fprintf(out, "\n  train it with:\n    %s\n", r.train_command.c_str());
        if (!r.model.empty())
            std::fprintf(out, "  model: %s (trained as above)\n", r.model.c_str());
    }
    std::fprintf(out, "\n  done in %.1f s\n", r.seconds);
}
