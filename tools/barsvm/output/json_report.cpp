#include "output/report.h"

#include "input/dates.h"

#include <cmath>

namespace {

// A value in price units, rounded to a hundredth of a point.
Json price(double value, double point_size)
{
    double scale = std::pow(10.0, price_decimals(point_size) + 2);
    double rounded = std::round(value * scale) / scale;
    return rounded == 0.0 ? 0.0 : rounded;
}

// NaN becomes null.
Json fraction(double value)
{
    return std::isnan(value) ? Json(nullptr) : Json(value);
}

// A percentage of a price, to four decimals.
Json percentage(double value)
{
    return std::round(value * 1e4) / 1e4;
}

Json per_class(const std::array<double, CLASS_COUNT> &values)
{
    Json out = Json::object();
    for (int c = 0; c < CLASS_COUNT; c++)
        out[class_names[c]] = fraction(values[(size_t)c]);
    return out;
}

const char *label_name(double label)
{
    return std::isnan(label) ? "unknown" : class_names[class_of(label)];
}

std::string date_of(const CommandResult &r, int index)
{
    return format_stamp(r.history->stamp[(size_t)index], r.history->has_time);
}

Json distance_json(const Distance &distance)
{
    switch (distance.kind) {
    case Distance::POINTS: return {{"points", distance.value}};
    case Distance::PERCENT: return {{"percent_of_price", distance.value}};
    default: return "median move of the training bars";
    }
}

Json settings_json(const CommandResult &r)
{
    const Settings &s = r.settings;
    return {{"horizon", s.horizon},
            {"stop", distance_json(r.distances.stop)},
            {"target", distance_json(r.distances.target)},
            {"stop_points", s.stop_points},
            {"target_points", s.target_points},
            {"point_size", s.point_size},
            {"spread_points", s.spread_points},
            {"cost_points", s.cost_points},
            {"C", s.svm_c},
            {"gamma", s.svm_gamma},
            {"scaling_method", s.scaling_method}};
}

// What every command's record begins with.
Json common_json(const CommandResult &r)
{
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
    return {{"bars", score.count},
            {"correct", score.correct},
            {"accuracy", fraction(score.accuracy)},
            {"accuracy_95", {fraction(score.accuracy_low), fraction(score.accuracy_high)}},
            {"confusion_order", {"buy", "sell", "none"}},
            {"confusion", confusion},
            {"precision", per_class(score.precision)},
            {"recall", per_class(score.recall)}};
}

Json outcome_json(const CommandResult &r, const TradeSummary &summary, int first)
{
    const double point = r.settings.point_size;
    Json equity = Json::array();
    for (size_t k = 0; k < summary.equity.size(); k++)
        equity.push_back({{"date", date_of(r, first - (int)k)}, {"points", summary.equity[k]}});
    return {{"trades", summary.trades},
            {"targets", summary.targets},
            {"stops", summary.stops},
            {"horizon_closes", summary.horizon_closes},
            {"total_points", summary.total_points},
            {"total_price", price(summary.total_price, point)},
            {"total_percent", percentage(summary.total_percent)},
            {"points_per_trade", fraction(std::round(summary.points_per_trade * 100.0) / 100.0)},
            {"hit_rate", fraction(summary.hit_rate)},
            {"worst_drawdown_points", summary.worst_drawdown},
            {"buy_and_hold",
             {{"points", summary.buy_and_hold.points},
              {"price", price(summary.buy_and_hold.price, point)},
              {"percent", percentage(summary.buy_and_hold.percent)}}},
            {"equity", equity}};
}

Json evaluation_json(const CommandResult &r, const Evaluation &e, int first)
{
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
                          {"exit_date", date_of(r, trade.exit_index)},
                          {"points", trade.points},
                          {"price", price(trade.price, r.settings.point_size)},
                          {"percent", percentage(trade.percent)}});
    return {{"models", e.models},
            {"contenders",
             {{"model", score_json(e.model)},
              {"majority", score_json(e.majority)},
              {"always_none", score_json(e.none)}}},
            {"model_against_majority",
             {{"test", "McNemar, exact two-sided binomial"},
              {"model_alone_right", e.against_majority.first_only},
              {"majority_alone_right", e.against_majority.second_only},
              {"p_value", fraction(e.against_majority.p_value)}}},
            {"outcome", outcome_json(r, e.outcome, first)},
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
    json["first_bar"] = date_of(r, r.history_bars - 1);
    json["last_bar"] = date_of(r, 0);
    json["labels"] = {{"buy", r.window.labels[CLASS_BUY]},
                      {"sell", r.window.labels[CLASS_SELL]},
                      {"none", r.window.labels[CLASS_NONE]}};
    json["model"] = r.model;
    json["settings_file"] = r.settings_file;
    json["seconds"] = std::round(r.seconds * 1000.0) / 1000.0;
    return json;
}

Json predict_json(const PredictResult &r)
{
    Json json = common_json(r);
    json["model"] = r.model;
    json["settings_file"] = r.settings_file;
    Json rows = Json::array();
    for (int j = (int)r.predictions.size() - 1; j >= 0; j--)
        rows.push_back({{"date", date_of(r, j)},
                        {"prediction", class_names[class_of(r.predictions[(size_t)j])]}});
    json["predictions"] = rows;
    json["next"] = {{"after", date_of(r, 0)}, {"prediction", class_names[class_of(r.next)]}};
    return json;
}

Json evaluate_json(const EvaluateResult &r)
{
    Json json = common_json(r);
    json["history_bars"] = r.plan.history_bars;
    json["step"] = r.plan.step;
    json["evaluation"] = evaluation_json(r, r.evaluation, r.plan.first);
    return json;
}

Json tune_json(const TuneCommandResult &r)
{
    Json json = common_json(r);
    json["history_bars"] = r.plan.history_bars;
    json["step"] = r.plan.step;
    json["metric"] = r.metric;
    json["validation_first_date"] = date_of(r, r.plan.first);
    json["test_first_date"] = date_of(r, r.tune.test_first);
    Json grid = Json::array();
    for (const GridResult &g : r.tune.grid)
        grid.push_back({{"C", g.point.svm_c},
                        {"gamma", g.point.svm_gamma},
                        {"scaling_method", g.point.scaling_method},
                        {"validation", score_json(g.validation)},
                        {"validation_majority", score_json(g.validation_majority)},
                        {"validation_points", g.validation_outcome.total_points}});
    json["grid"] = grid;
    const GridPoint &best = r.grid[(size_t)r.tune.best];
    json["chosen"] = {
        {"C", best.svm_c}, {"gamma", best.svm_gamma}, {"scaling_method", best.scaling_method}};
    json["train_command"] = r.train_command;
    if (!r.model.empty())
        json["model"] = r.model;
    json["test"] = evaluation_json(r, r.tune.test, r.tune.test_first);
    return json;
}
