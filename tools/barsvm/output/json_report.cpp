/*
 * Builds the JSON records of the train, predict, evaluate and tune commands. Each of the four
 * functions at the end starts from common_json and adds its own keys, which the ordered Json type
 * writes in the order they were set. Evaluate and tune pass their evaluation to evaluation_json,
 * which assembles it from score_json, outcome_json and book_json. Bars are numbered back from the
 * newest, bar 0, so a larger index is an older bar, and date_of turns an index into a date. The
 * `first` handed down is the index of the oldest bar evaluated.
 */
#include "output/report.h"

#include "input/dates.h"

#include <cmath>

namespace {

// A value in price units, rounded to a hundredth of a point.
Json price(double value, double point_size)
{
    // With price_decimals giving 4, the scale is 10^6 and 1.23456789 becomes 1.234568.
    double scale = std::pow(10.0, price_decimals(point_size) + 2);
    double rounded = std::round(value * scale) / scale;
    // Negative zero compares equal to 0.0, so a tiny loss that rounds away is written as 0.0 and
    // not as -0.0.
    return rounded == 0.0 ? 0.0 : rounded;
}

// NaN becomes null.
Json fraction(double value)
{
    return std::isnan(value) ? Json(nullptr) : Json(value);
}

// A percentage of a price, to four decimals; NaN becomes null.
Json percentage(double value)
{
    if (std::isnan(value))
        return nullptr;
    // 12.345678 becomes 123456.78, then 123457, then 12.3457. Ratios such as the Sharpe and the
    // profit factor also go through here, for the same rounding and the same null.
    const double rounded = std::round(value * 1e4) / 1e4;
    return rounded == 0.0 ? 0.0 : rounded;
}

// The keys come out in the order of the class numbers, and a class whose value is NaN keeps its
// key with null.
Json per_class(const std::array<double, CLASS_COUNT> &values)
{
    Json out = Json::object();
    for (int c = 0; c < CLASS_COUNT; c++)
        out[class_names[c]] = fraction(values[(size_t)c]);
    return out;
}

const char *label_name(double label)
{
    // NaN marks a label that is not known; it is caught first so that class_of is handed only
    // numbers here.
    return std::isnan(label) ? "unknown" : class_names[class_of(label)];
}

// `index` must lie within the history, as it is not checked: 0 is the newest bar, and callers that
// walk forwards in time count down.
std::string date_of(const CommandResult &r, int index)
{
    return format_stamp(r.history->stamp[(size_t)index], r.history->has_time);
}

// The distance as it was asked for. A fixed or percentage distance becomes an object with one key,
// the remaining kind a plain string, so a reader has to accept both.
Json distance_json(const Distance &distance)
{
    switch (distance.kind) {
    case Distance::POINTS: return {{"points", distance.value}};
    case Distance::PERCENT: return {{"percent_of_price", distance.value}};
    default: return "median move of the training bars";
    }
}

const char *point_source_name(PointSource source)
{
    switch (source) {
    case PointSource::PRICES: return "the smallest step of the prices";
    case PointSource::MODEL: return "the model's settings";
    default: return "--point";
    }
}

// A walk-forward's windows each take their own distance from the bars or
// the prices: their training_windows give it.
Json points_json(const CommandResult &r, const Distance &distance, int points)
{
    const bool walk = r.command == "evaluate" || r.command == "tune";
    // A distance given in points is the same in every window, so even a walk-forward writes the
    // number; otherwise the field holds a string in place of a number.
    if (walk && distance.kind != Distance::POINTS)
        return "per window";
    return points;
}

Json settings_json(const CommandResult &r)
{
    const Settings &s = r.settings;
    // Json reads a braced list as an object only when each element is a pair that starts with a
    // string. One entry of another shape would turn the whole record into an array.
    return {{"horizon", s.horizon},
            {"stop", distance_json(r.distances.stop)},
            {"target", distance_json(r.distances.target)},
            {"stop_points", points_json(r, r.distances.stop, s.stop_points)},
            {"target_points", points_json(r, r.distances.target, s.target_points)},
            {"point_size", s.point_size},
            {"point_from", point_source_name(r.point_source)},
            {"spread_points", s.spread_points},
            {"cost_points", s.cost_points},
            {"C", s.svm_c},
            {"gamma", s.svm_gamma},
            {"scaling_method", s.scaling_method}};
}

// What every command's record begins with.
Json common_json(const CommandResult &r)
{
    // `used` below is the size of this history, so r.history must be set before any record is
    // made.
    const History &h = *r.history;
    return {
        {"command", r.command},
        {"input",
         {{"file", r.input.file},
          {"bars", r.input.bars},
          {"left_out", r.input.left_out},
          {"used", h.size()},
          {"series", r.input.series},
          {"decision", "at each bar's open: entry the open, the averages of the bars before it"},
          {"settings", settings_json(r)}}},
        {"warnings", r.warnings}};
}

Json score_json(const Score &score)
{
    Json confusion = Json::array();
    for (const auto &row : score.confusion)
        confusion.push_back(Json(row));
    // The inner lists of accuracy_95 and confusion_order do not consist of pairs, so they stay
    // arrays. The order is written by hand and has to follow the class numbering that the
    // confusion rows use.
    return {{"bars", score.count},
            {"correct", score.correct},
            {"accuracy", fraction(score.accuracy)},
            {"accuracy_95", {fraction(score.accuracy_low), fraction(score.accuracy_high)}},
            {"confusion_order", {"buy", "sell", "none"}},
            {"confusion", confusion},
            {"precision", per_class(score.precision)},
            {"recall", per_class(score.recall)}};
}

Json book_json(const CommandResult &r, const Book &book, int first)
{
    // capital_lost_at counts bars forwards from `first`, and a negative value means the capital
    // was never lost. With first = 99 and a loss at 10, the date is that of bar 89. Both branches
    // are wrapped in Json because null and a string share no type.
    return {{"slots", book.slots},
            {"return_percent", percentage(book.return_percent)},
            {"max_drawdown_percent", percentage(book.max_drawdown_percent)},
            {"drawdown_bars", book.drawdown_bars},
            {"sharpe", percentage(book.sharpe)},
            {"bars_per_year", percentage(book.bars_per_year)},
            {"profit_factor", percentage(book.profit_factor)},
            {"exposure", percentage(book.exposure)},
            {"capital_lost_at", book.capital_lost_at < 0
                                    ? Json(nullptr)
                                    : Json(date_of(r, first - book.capital_lost_at))}};
}

Json outcome_json(const CommandResult &r, const TradeSummary &summary, int first)
{
    const double point = r.settings.point_size;
    Json equity = Json::array();
    // Entry k belongs to bar first - k, so with first = 99 the entries run from bar 99 towards bar
    // 0, oldest first; there can be no more than first + 1 of them. Where the book's equity is
    // shorter than the points, book_percent is null.
    for (size_t k = 0; k < summary.equity.size(); k++)
        equity.push_back({{"date", date_of(r, first - (int)k)},
                          {"points", summary.equity[k]},
                          {"book_percent", k < summary.book.equity.size()
                                               ? percentage(summary.book.equity[k])
                                               : Json(nullptr)}});
    const BuyAndHold &hold = summary.buy_and_hold;
    // points_per_trade is rounded to two decimals, 3.14159 to 3.14, and a NaN passes through the
    // rounding and becomes null. Buy and hold shares `first`, as its book covers the same bars.
    return {{"trades", summary.trades},
            {"targets", summary.targets},
            {"stops", summary.stops},
            {"horizon_closes", summary.horizon_closes},
            {"gap_targets", summary.gap_targets},
            {"gap_stops", summary.gap_stops},
            {"total_points", summary.total_points},
            {"total_price", price(summary.total_price, point)},
            {"total_percent", percentage(summary.total_percent)},
            {"points_per_trade", fraction(std::round(summary.points_per_trade * 100.0) / 100.0)},
            {"hit_rate", fraction(summary.hit_rate)},
            {"worst_drawdown_points", summary.worst_drawdown},
            {"book", book_json(r, summary.book, first)},
            {"buy_and_hold",
             {{"points", hold.points},
              {"price", price(hold.price, point)},
              {"percent", percentage(hold.percent)},
              {"book", book_json(r, hold.book, first)}}},
            {"equity", equity}};
}

// What the shuffle tests cannot allow for.
const char *const shuffle_caveat =
    "a model's signals come in runs and the trades of nearby bars overlap, which makes this "
    "test too sure both ways: read it beside the baselines";

// How the trades and books are made, for a reader of the numbers.
Json trading_json()
{
    // Fixed text, not derived from the settings: a change to how trades are filled or books are
    // kept needs a matching change here.
    return {
        {"entry", "each signal at its bar's open: a buy at the open plus the spread, a sell at "
                  "the open"},
        {"exits", "in each bar of the horizon the stop is tested before the target, as the "
                  "label is; each fills at its level, but a later bar that opens through the "
                  "stop or the target fills it at that open (a buy sells at the open, a sell "
                  "buys at the open plus the spread); a trade that reaches neither closes at the "
                  "horizon's last close; the cost per trade is then taken off"},
        {"book", "the capital in slots equal parts, one per trade for its life (no more than "
                 "slots are ever open); returns simple, in percent of the starting capital; the "
                 "equity marked at each close; the drawdown the largest fall of the book's value "
                 "(the capital plus the equity) from a peak, in percent of that peak's value, its "
                 "bars from the peak until the equity is back at it (or to the last bar)"},
        {"sharpe", "mean over standard deviation of the per-bar returns, times the square root "
                   "of bars_per_year: the bars less one over the years from the first bar to "
                   "the last"},
        {"buy_and_hold", "the whole capital bought at the first bar's open and sold at the last "
                         "bar's close"},
        {"profit_factor", "the trades' gains over their losses, null without a loss"}};
}

Json evaluation_json(const CommandResult &r, const Evaluation &e, int first)
{
    // Starting from Json::array() makes an empty list come out as [] rather than null; the same
    // holds for the bars and trades below.
    Json windows = Json::array();
    for (const TrainingWindow &w : e.windows)
        windows.push_back({{"newest_bar", date_of(r, w.newest)},
                           {"stop_points", w.stop_points},
                           {"target_points", w.target_points},
                           {"labels",
                            {{"buy", w.labels[CLASS_BUY]},
                             {"sell", w.labels[CLASS_SELL]},
                             {"none", w.labels[CLASS_NONE]}}}});
    Json bars = Json::array();
    // Any of the three labels may be NaN and is then written as "unknown".
    for (const PredictedBar &bar : e.bars)
        bars.push_back({{"date", date_of(r, bar.index)},
                        {"prediction", label_name(bar.prediction)},
                        {"majority", label_name(bar.majority)},
                        {"truth", label_name(bar.truth)}});
    Json trades = Json::array();
    for (const Trade &trade : e.trades)
        trades.push_back({{"date", date_of(r, trade.index)},
                          {"signal", label_name(trade.direction)},
                          {"exit", exit_names[trade.exit]},
                          {"fill", fill_names[trade.fill]},
                          {"exit_date", date_of(r, trade.exit_index)},
                          {"points", trade.points},
                          {"price", price(trade.price, r.settings.point_size)},
                          {"percent", percentage(trade.percent)}});
    const ShuffleTest &shuffled = e.shuffled;
    // By the formula in the text, 999 shuffles of which 49 do at least as well give (1 + 49) / (1
    // + 999) = 0.05, and the p-value cannot fall below 1/1000.
    return {{"models", e.models},
            {"contenders",
             {{"model", score_json(e.model)},
              {"majority", score_json(e.majority)},
              {"always_none", score_json(e.none)}}},
            {"model_against_majority",
             {{"test", "McNemar, exact two-sided binomial"},
              {"model_alone_right", e.against_majority.first_only},
              {"majority_alone_right", e.against_majority.second_only},
              {"p_value", fraction(e.against_majority.p_value)},
              {"verdict", mcnemar_verdict(e.against_majority)}}},
            {"trading", trading_json()},
            {"outcome", outcome_json(r, e.outcome, first)},
            {"baselines", {{"always_majority", outcome_json(r, e.majority_outcome, first)}}},
            {"shuffled",
             {{"shuffles", shuffled.shuffles},
              {"seed", shuffled.seed},
              {"within", "each model's scored bars"},
              {"p_value", fraction(shuffled.p_value)},
              {"of", "the shuffles whose book return is at least the model's, the model's own "
                     "order counted among them: (1 + those) / (1 + shuffles)"},
              {"median_return_percent", percentage(shuffled.median)},
              {"caveat", shuffle_caveat}}},
            {"training_windows", windows},
            {"trades", trades},
            {"bars", bars}};
}

}  // namespace

Json train_json(const TrainResult &r)
{
    Json json = common_json(r);
    json["history_bars"] = r.history_bars;
    json["training_rows"] = r.rows;
    // The training bars are the newest history_bars of the history: with 500 of them the first is
    // bar 499 and the last is bar 0.
    json["first_bar"] = date_of(r, r.history_bars - 1);
    json["last_bar"] = date_of(r, 0);
    json["labels"] = {{"buy", r.window.labels[CLASS_BUY]},
                      {"sell", r.window.labels[CLASS_SELL]},
                      {"none", r.window.labels[CLASS_NONE]}};
    json["model"] = r.model;
    json["settings_file"] = r.settings_file;
    // Rounded to milliseconds.
    json["seconds"] = std::round(r.seconds * 1000.0) / 1000.0;
    return json;
}

Json predict_json(const PredictResult &r)
{
    Json json = common_json(r);
    json["model"] = r.model;
    json["settings_file"] = r.settings_file;
    Json rows = Json::array();
    // Predictions are stored newest first, so counting down writes them oldest first. The size is
    // cast to int so that an empty list starts at -1 and skips the loop; an unsigned index would
    // wrap around.
    for (int j = (int)r.predictions.size() - 1; j >= 0; j--)
        rows.push_back({{"date", date_of(r, j)},
                        {"prediction", class_names[class_of(r.predictions[(size_t)j])]}});
    json["predictions"] = rows;
    // The bar predicted here is not in the history and has no date yet, so the record gives the
    // newest bar it follows.
    json["next"] = {{"after", date_of(r, 0)}, {"prediction", class_names[class_of(r.next)]}};
    return json;
}

Json evaluate_json(const EvaluateResult &r)
{
    Json json = common_json(r);
    json["history_bars"] = r.plan.history_bars;
    json["step"] = r.plan.step;
    // The plan's first bar is the oldest one scored, and the equity dates are counted from it.
    json["evaluation"] = evaluation_json(r, r.evaluation, r.plan.first);
    return json;
}

Json tune_json(const TuneCommandResult &r)
{
    const TuneResult &t = r.tune;
    Json json = common_json(r);
    json["history_bars"] = r.plan.history_bars;
    json["step"] = r.plan.step;
    json["metric"] = metric_name(t.metric);
    json["validation_first_date"] = date_of(r, r.plan.first);
    // Validation starts at the plan's first bar and the test at test_first, the index that the
    // test's evaluation below is dated from.
    json["test_first_date"] = date_of(r, t.test_first);
    const TuneMetric metric = t.metric;
    Json grid = Json::array();
    // Every grid point is recorded, not just the winner. beats_majority uses a strict comparison,
    // so a point that equals its majority baseline, or whose value is NaN, gets false.
    for (const GridResult &g : t.grid)
        grid.push_back({{"C", g.point.svm_c},
                        {"gamma", g.point.svm_gamma},
                        {"scaling_method", g.point.scaling_method},
                        {"validation", score_json(g.validation)},
                        {"validation_majority", score_json(g.validation_majority)},
                        {"validation_points", g.validation_outcome.total_points},
                        {"validation_return_percent",
                         percentage(g.validation_outcome.book.return_percent)},
                        {"beats_majority",
                         metric_value(g, metric) > majority_metric_value(g, metric)}});
    json["grid"] = grid;
    // t.best must be a valid index, so the grid may not be empty.
    const GridResult &best = t.grid[(size_t)t.best];
    const Json point = {{"C", best.point.svm_c},
                        {"gamma", best.point.svm_gamma},
                        {"scaling_method", best.point.scaling_method}};
    // The baseline is taken from the best point's own grid entry, to be read beside that point's
    // result.
    json["validation_majority"] = {
        {"accuracy", fraction(best.validation_majority.accuracy)},
        {"points", best.validation_majority_outcome.total_points},
        {"return_percent", percentage(best.validation_majority_outcome.book.return_percent)}};
    json["best"] = point;
    // json["best"] holds a copy, so adding the tie fields leaves `point` with its three settings
    // for "recommended".
    json["best"]["tied"] = t.tied;
    json["best"]["of_ties"] = "the smallest C, then the smallest gamma";
    // The best point is recorded in any case; recommended and train_command are null unless the
    // tuning recommends it.
    json["recommended"] = t.recommended ? point : Json(nullptr);
    // p_value tests the best point by itself, while p_value_best_of_grid also allows for its
    // having been picked as the best of many.
    json["validation_shuffled"] = {
        {"shuffles", t.validation_alone.shuffles},
        {"seed", t.validation_alone.seed},
        {"statistic", metric_name(t.metric)},
        {"p_value", fraction(t.validation_alone.p_value)},
        {"p_value_best_of_grid", fraction(t.validation_best_of_grid)},
        {"best_of_grid", "the best point's value against the best of every point's under the "
                         "same shuffles"},
        {"caveat", shuffle_caveat}};
    json["train_command"] = t.recommended ? Json(r.train_command) : Json(nullptr);
    // Without a model the key is left out altogether, unlike train_command, which is written as
    // null.
    if (!r.model.empty())
        json["model"] = r.model;
    json["test"] = evaluation_json(r, t.test, t.test_first);
    return json;
}
