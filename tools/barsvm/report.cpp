/*
 * Presents the results of an evaluation in two forms, as JSON values and as a text table.
 * evaluation_json is the outermost JSON builder: it calls score_json for each contender and
 * outcome_json for the trading totals, and these share the small helpers for NaN and class names.
 * Bars and trades refer to the history by index, so the History passed in must be the one the
 * evaluation was made from. The figures arrive finished, and the code here only arranges and
 * formats them.
 */
#include "report.h"

#include "dates.h"

#include <cmath>

namespace {

// NaN becomes null.
Json number(double value)
{
    return std::isnan(value) ? Json(nullptr) : Json(value);
}

// Keyed by class name, so a reader of the JSON need not know the order of the classes.
Json per_class(const std::array<double, CLASS_COUNT> &values)
{
    Json out = Json::object();
    for (int c = 0; c < CLASS_COUNT; c++)
        out[class_names[c]] = number(values[(size_t)c]);
    return out;
}

const char *label_name(double label)
{
    // NaN stands for a label that is not known and is tested first, so class_of is called with
    // real labels only.
    return std::isnan(label) ? "unknown" : class_names[class_of(label)];
}

}  // namespace

Json settings_json(const Settings &settings)
{
    return {{"horizon", settings.horizon},
            {"stop_points", settings.stop_points},
            {"target_points", settings.target_points},
            {"point_size", settings.point_size},
            {"spread_points", settings.spread_points},
            {"C", settings.svm_c},
            {"gamma", settings.svm_gamma},
            {"scaling_method", settings.scaling_method}};
}

Json score_json(const Score &score)
{
    // Each row becomes a plain array in class order, with the true label choosing the row and the
    // prediction the column, as in the printed matrix.
    Json confusion = Json::array();
    for (const auto &row : score.confusion)
        confusion.push_back(Json(row));
    // The three names of confusion_order become an array because they are plain strings, whereas
    // lists of key and value pairs become objects. They are spelled out here and must follow the
    // order of class_names.
    return {{"bars", score.count},
            {"correct", score.correct},
            {"accuracy", number(score.accuracy)},
            {"confusion_order", {"buy", "sell", "none"}},
            {"confusion", confusion},
            {"precision", per_class(score.precision)},
            {"recall", per_class(score.recall)}};
}

Json outcome_json(const TradeSummary &summary, const History &history, int first)
{
    Json equity = Json::array();
    // Entry k belongs to the bar at first - k: with first = 10, three entries take the stamps 10,
    // 9 and 8. The curve may hold at most first + 1 entries, or the unsigned index would wrap
    // around.
    for (size_t k = 0; k < summary.equity.size(); k++)
        equity.push_back(
            {{"date", format_stamp(history.stamp[(size_t)first - k], history.has_time)},
             {"points", summary.equity[k]}});
    // The average and the hit rate go through number() and come out as null when they are NaN; the
    // counts and totals are written directly.
    return {{"trades", summary.trades},
            {"targets", summary.targets},
            {"stops", summary.stops},
            {"horizon_closes", summary.horizon_closes},
            {"total_points", summary.total_points},
            {"points_per_trade", number(summary.points_per_trade)},
            {"hit_rate", number(summary.hit_rate)},
            {"worst_drawdown_points", summary.worst_drawdown},
            {"equity", equity}};
}

// The index in first serves only the equity curve of outcome_json; bars and trades bring their own
// indexes into the history.
Json evaluation_json(const Evaluation &evaluation, const History &history, int first)
{
    Json bars = Json::array();
    // A truth that is NaN appears as "unknown", so such a bar stays in the list.
    for (const PredictedBar &bar : evaluation.bars)
        bars.push_back({{"date", format_stamp(history.stamp[(size_t)bar.index], history.has_time)},
                        {"prediction", label_name(bar.prediction)},
                        {"majority", label_name(bar.majority)},
                        {"truth", label_name(bar.truth)}});
    Json trades = Json::array();
    for (const Trade &trade : evaluation.trades)
        trades.push_back(
            {{"date", format_stamp(history.stamp[(size_t)trade.index], history.has_time)},
             {"signal", label_name(trade.direction)},
             {"exit", exit_names[trade.exit]},
             {"exit_date", format_stamp(history.stamp[(size_t)trade.exit_index], history.has_time)},
             {"points", trade.points}});
    return {{"models", evaluation.models},
            {"contenders",
             {{"model", score_json(evaluation.model)},
              {"majority", score_json(evaluation.majority)},
              {"always_none", score_json(evaluation.none)}}},
            {"outcome", outcome_json(evaluation.outcome, history, first)},
            {"trades", trades},
            {"bars", bars}};
}

std::string percent(double fraction)
{
    // The dash keeps a table cell filled where there is no figure; otherwise 0.625 gives "62.5%".
    if (std::isnan(fraction))
        return "-";
    // Fractions from 0 to 1 need at most 7 characters, "100.0%" and the terminating null.
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", fraction * 100.0);
    return text;
}

std::string signed_points(double points)
{
    char text[32];
    // Negative zero equals 0.0, so it is replaced by plain zero and prints as "+0" instead of
    // "-0"; 12.0 prints as "+12".
    std::snprintf(text, sizeof text, "%+.0f", points == 0.0 ? 0.0 : points);
    return text;
}

// The column headings are fixed text in the order buy, sell, none, while the cells follow the
// class numbers, so a change to the classes has to be made in both.
void print_evaluation(FILE *out, const Evaluation &evaluation, const Settings &settings)
{
    std::fprintf(out, "\n  %-12s %9s  %-15s %-15s %s\n", "", "accuracy", "buy prec/rec",
                 "sell prec/rec", "none prec/rec");
    // The rows point into evaluation instead of copying the scores, which is fine as they are used
    // only during this call.
    const std::pair<const char *, const Score *> rows[] = {{"model", &evaluation.model},
                                                           {"majority", &evaluation.majority},
                                                           {"always none", &evaluation.none}};
    for (const auto &[name, score] : rows) {
        std::fprintf(out, "  %-12s %9s ", name, percent(score->accuracy).c_str());
        for (int c = 0; c < CLASS_COUNT; c++) {
            std::string pair =
                percent(score->precision[(size_t)c]) + "/" + percent(score->recall[(size_t)c]);
            // All but the last column are padded to the 15 characters of their headings; the last
            // is not, so lines carry no trailing blanks.
            std::fprintf(out, c + 1 < CLASS_COUNT ? " %-15s" : " %s", pair.c_str());
        }
        std::fputc('\n', out);
    }
    std::fprintf(out, "\n  model's confusion matrix (rows: true label, columns: prediction)\n");
    std::fprintf(out, "  %-8s %6s %6s %6s\n", "", "buy", "sell", "none");
    for (int t = 0; t < CLASS_COUNT; t++) {
        std::fprintf(out, "  %-8s", class_names[t]);
        // One row per true label, so the numbers of a row add up over the predictions made for it.
        for (int p = 0; p < CLASS_COUNT; p++)
            std::fprintf(out, " %6d", evaluation.model.confusion[(size_t)t][(size_t)p]);
        std::fputc('\n', out);
    }
    const TradeSummary &trades = evaluation.outcome;
    std::fprintf(
        out,
        "\n  trading the signals (one unit each, spread included, %d-bar horizon):\n"
        "    %d trades: %d reached the target, %d hit the stop, %d closed at the horizon\n",
        settings.horizon, trades.trades, trades.targets, trades.stops, trades.horizon_closes);
    // Without a trade there is no average or share to show, so only the line of counts is printed.
    if (trades.trades > 0)
        std::fprintf(out,
                     "    total %s points, %+.1f per trade, %s of the trades gained, "
                     "worst drawdown %.0f points\n",
                     signed_points(trades.total_points).c_str(), trades.points_per_trade,
                     percent(trades.hit_rate).c_str(), trades.worst_drawdown);
}
