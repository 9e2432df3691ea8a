// What train keeps beside its model and predict takes from it, what each
// command refuses, and the warnings that keep a figure from misleading.
#include "test_support.h"
#include "tool_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs the command line tool on price files in a scratch directory and checks its exit status, its
// two output streams and the JSON it writes. Most tests train a model first and then call predict,
// so the settings file beside the model carries state from one run to the next. The order of runs
// within a test therefore matters, while each test has a scratch directory of its own. A refusal
// is expected as status 2 with its message on the error stream, whereas a warning leaves the
// status at 0.
nlohmann::json read_json(const std::string &path)
{
    return nlohmann::json::parse(read_file(path));
}

// Starts with a space so that it can be appended straight after the quoted file name. The refusal
// of another --series below looks for the beginning of this list, so the two change together.
const std::string series =
    " --series ema4:close,sma9:close,sma20:close,sma5:high,ema13:high,sma25:high,sma2:low,"
    "sma6:low,ema18:low";

TEST(ModelSettings, PredictTakesTheModelsSettingsAndRefusesContradictingFlags)
{
    ScratchDir dir;
    const std::string csv = quoted(fixture("bars.csv"));
    // No --point is given here, yet the settings end up with 0.01, which a later --point 1 is
    // refused for contradicting.
    ToolRun train = run_tool("train " + csv + series +
                                 " --scaling 4 --horizon 5 --stop 1% --spread 3 -C 2 --gamma 0.05"
                                 " --history 60 --model " + quoted(dir.file("m.mod")),
                             dir.path);
    ASSERT_EQ(train.status, 0) << train.err;
    // The name is taken as given.
    EXPECT_TRUE(fs::exists(dir.file("m.mod")));
    EXPECT_FALSE(fs::exists(dir.file("m.mod.mod")));
    nlohmann::json saved = read_json(dir.file("m.settings.json"));
    EXPECT_EQ(saved["series"][0], "ema4:close");
    EXPECT_EQ(saved["scaling_method"], 4);
    EXPECT_EQ(saved["stop"], "1%");
    EXPECT_EQ(saved["C"], 2.0);
    EXPECT_EQ(saved["trained_on"]["history_bars"], 60);
    // 1% of prices near 50, in cents.
    EXPECT_NEAR(saved["stop_points"].get<int>(), 50, 3);

    // No settings flags at all, so the values checked below can only come from what train saved.
    // The model is named without its extension here and with it in the next run; both must find
    // m.mod.
    ToolRun bare = run_tool("predict " + csv + " --model " + quoted(dir.file("m")) + " --json " +
                                quoted(dir.file("p.json")),
                            dir.path);
    ASSERT_EQ(bare.status, 0) << bare.err;
    nlohmann::json used = read_json(dir.file("p.json"));
    EXPECT_EQ(used["input"]["settings"]["C"], 2.0);
    EXPECT_EQ(used["input"]["settings"]["gamma"], 0.05);
    EXPECT_EQ(used["input"]["settings"]["scaling_method"], 4);
    EXPECT_EQ(used["input"]["series"], saved["series"]);
    // Flags that repeat the saved values are accepted, even when only some of them are given, and
    // must not change a single prediction.
    ToolRun agreeing = run_tool("predict " + csv + series + " --scaling 4 --horizon 5 --stop 1%" +
                                    " --model " + quoted(dir.file("m.mod")) + " --json " +
                                    quoted(dir.file("q.json")),
                                dir.path);
    ASSERT_EQ(agreeing.status, 0) << agreeing.err;
    EXPECT_EQ(read_json(dir.file("q.json"))["predictions"], used["predictions"]);

    // The next bar's prediction is the one that bar gets once it is in the
    // file, whatever its prices: nothing of it is known at its open.
    EXPECT_EQ(used["next"]["after"], "2021-06-18");
    // The two bars share the date but differ in every price, the open included, so a prediction
    // that used any of them would be likely to differ between the rounds.
    for (const char *bar : {"2021-06-21,30,90,5,80,1\n", "2021-06-21,60,61,59,60.5,1\n"}) {
        // Mode "w" starts the file afresh in each round, so it holds the fixture and exactly one
        // added bar. The fixture has to end in a newline for that bar to get a line of its own.
        FILE *file = std::fopen(dir.file("more.csv").c_str(), "w");
        std::fprintf(file, "%s%s", read_file(fixture("bars.csv")).c_str(), bar);
        // Closing flushes the buffered text; the tool must not read the file before that.
        std::fclose(file);
        // With --bars 1 only the added bar is predicted, which makes it comparable with the single
        // "next" entry of the earlier run.
        ToolRun more = run_tool("predict " + quoted(dir.file("more.csv")) + " --bars 1 --model " +
                                    quoted(dir.file("m")) + " --json " + quoted(dir.file("n.json")),
                                dir.path);
        ASSERT_EQ(more.status, 0) << more.err;
        nlohmann::json next = read_json(dir.file("n.json"))["predictions"];
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(next[0]["date"], "2021-06-21");
        EXPECT_EQ(next[0]["prediction"], used["next"]["prediction"]) << bar;
    }

    const struct {
        const char *flags;
        const char *line;  // the start of the refusal, then the model's value
        const char *saved;
    } contradictions[] = {
        {"--scaling 2", "--scaling 2 contradicts ", ": 4 "},
        {"--series sma3:close,sma8:close,sma21:close,sma5:high,sma13:high,sma34:high,sma2:low,"
         "sma6:low,sma18:low",
         "--series sma3:close,", ": ema4:close,"},
        {"--point 1", "--point 1 contradicts ", ": 0.01 "},
        {"--horizon 6", "--horizon 6 contradicts ", ": 5 "},
        {"--stop 2%", "--stop 2% contradicts ", ": 1% "},
    };
    // Each round gives one flag that disagrees with the model, so the refusal can be tied to that
    // flag.
    for (const auto &c : contradictions) {
        ToolRun run = run_tool("predict " + csv + " " + c.flags + " --model " +
                                   quoted(dir.file("m")) + " --json " + quoted(dir.file("x.json")),
                               dir.path);
        EXPECT_EQ(run.status, 2) << c.flags;
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the flag.
        EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.saved), std::string::npos) << run.err;
        // A refused run leaves no output behind. The rounds share this name, so a file written by
        // any of them would also fail the later ones.
        EXPECT_FALSE(fs::exists(dir.file("x.json")));
    }

    // The model itself stays. Without its settings predict must stop and ask for a new training,
    // not fall back on defaults.
    fs::remove(dir.file("m.settings.json"));
    ToolRun old = run_tool("predict " + csv + " --model " + quoted(dir.file("m")), dir.path);
    EXPECT_EQ(old.status, 2);
    EXPECT_NE(old.err.find("train it again with barsvm train"), std::string::npos) << old.err;
}

TEST(Refusals, ScalingThatSeesLaterBarsAndTooShortAHistory)
{
    ScratchDir dir;
    const std::string csv = quoted(fixture("bars.csv"));
    // No horizon is given in the history cases, so the 13 in the messages comes from a default of
    // 10. The 12 bars for train are one short of it. In the tuning grid 2,3 only the 3 is named.
    const struct {
        std::string arguments;
        const char *line;
    } refusals[] = {
        {"evaluate " + csv + " --scaling 1", "--scaling 1: evaluate refuses scaling 1 and 3"},
        {"evaluate " + csv + " --scaling 3", "--scaling 3: evaluate refuses scaling 1 and 3"},
        {"tune " + csv + " --scaling-grid 2,3", "--scaling 3: tune refuses scaling 1 and 3"},
        {"evaluate " + csv + " --history 5",
         "--history 5: a training window needs at least horizon + 3 = 13 bars"},
        {"train " + csv + " --history 12 --model " + quoted(dir.file("m")),
         "--history 12: a training window needs at least horizon + 3 = 13 bars"},
    };
    for (const auto &refusal : refusals) {
        ToolRun run = run_tool(refusal.arguments, dir.path);
        EXPECT_EQ(run.status, 2) << refusal.arguments;
        EXPECT_EQ(run.err.rfind(refusal.line, 0), 0u) << run.err;
        // The reason about later bars belongs to the scaling refusals alone; the history cases
        // have no such word in their arguments and skip this check.
        if (refusal.arguments.find("scaling") != std::string::npos)
            EXPECT_NE(run.err.find("a bar's prediction would depend on later bars"),
                      std::string::npos)
                << run.err;
    }
    // A host may use them: train and predict take them.
    ToolRun train = run_tool("train " + csv + " --scaling 1 --stop 60 --horizon 5 --model " +
                                 quoted(dir.file("m")),
                             dir.path);
    EXPECT_EQ(train.status, 0) << train.err;
    // The scaling is not repeated here: predict takes it from the saved settings and must accept
    // it there too.
    EXPECT_EQ(run_tool("predict " + csv + " --model " + quoted(dir.file("m")), dir.path).status, 0);
}

// Prices near 50 in cents and a stop of 2,000 points ($20): every label is
// none, as on a share with the old fixed default.
TEST(Warnings, OneLabelEverywhereWarnsInsteadOfReportingFullMarks)
{
    ScratchDir dir;
    const std::string csv = quoted(fixture("bars.csv"));
    ToolRun run = run_tool("evaluate " + csv + " --stop 2000 --history 40 --step 7 --horizon 5 " +
                               "--json " + quoted(dir.file("e.json")),
                           dir.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("warning: every training window holds one label only (none)"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("no accuracy to report"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("95% interval"), std::string::npos) << run.out;
    const nlohmann::json warnings = read_json(dir.file("e.json"))["warnings"];
    // In the JSON the text stands without the "warning: " that precedes it on the error stream,
    // hence the match from position 0.
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const nlohmann::json &w) {
        return w.get<std::string>().rfind("every training window holds one label", 0) == 0;
    })) << warnings;

    // train refuses such a model unless asked, and says so in its warnings.
    const std::string train = "train " + csv + " --stop 2000 --horizon 5 --model " +
                              quoted(dir.file("m"));
    ToolRun refused = run_tool(train, dir.path);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--allow-one-label"), std::string::npos) << refused.err;
    // The refusal must come before a model is written, or a later predict could pick it up.
    EXPECT_FALSE(fs::exists(dir.file("m.mod")));
    ToolRun allowed = run_tool(train + " --allow-one-label", dir.path);
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_TRUE(fs::exists(dir.file("m.settings.json")));
    // predict needs no flag of its own for such a model, but it repeats the warning to whoever
    // reads its figures.
    ToolRun predicted = run_tool("predict " + csv + " --model " + quoted(dir.file("m")), dir.path);
    EXPECT_EQ(predicted.status, 0) << predicted.err;
    EXPECT_NE(predicted.err.find("warning: the training rows hold one label only (none)"),
              std::string::npos)
        << predicted.err;

    // The default from the bars gives labels of every kind, and a short
    // window is named.
    ToolRun fitted = run_tool("evaluate " + csv + " --history 40 --step 7 --horizon 5", dir.path);
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    EXPECT_EQ(fitted.err.find("one label only"), std::string::npos) << fitted.err;
    // 33 is the 40 bars less the horizon of 5 and two more. By the same count the minimum of
    // horizon + 3 bars leaves one training row.
    EXPECT_NE(fitted.err.find("each training window leaves 33 training rows"), std::string::npos)
        << fitted.err;
}

}  // namespace

namespace {

// Times of day make longer dates: the prediction column still lines up,
// the next bar's row included.
TEST(ModelSettings, PredictionColumnLinesUpWithTimesOfDay)
{
    ScratchDir dir;
    write_bar_csv(random_walk_file(300, 4), dir.file("walk.csv"));
    const std::string model = " --model " + quoted(dir.file("m"));
    ASSERT_EQ(run_tool("train " + quoted(dir.file("walk.csv")) + " --point 0.0001" + model,
                       dir.path)
                  .status,
              0);
    ToolRun run = run_tool("predict " + quoted(dir.file("walk.csv")) + " --bars 3" + model,
                           dir.path);
    ASSERT_EQ(run.status, 0) << run.err;
    size_t header = run.out.find("date");
    ASSERT_NE(header, std::string::npos) << run.out;
    // Offset of the heading within its own line. If the header is the first line, rfind gives
    // npos, and the unsigned arithmetic wraps round to the plain position, which is still right.
    size_t column = run.out.find("prediction", header) - run.out.rfind('\n', header) - 1;
    std::string table = run.out.substr(run.out.find('\n', header) + 1);
    int rows = 0;
    // Steps from newline to newline to the end of the output, so the table must come last and end
    // in a newline: without one, npos + 1 is 0 and the walk would start over.
    for (size_t at = 0; at < table.size(); at = table.find('\n', at) + 1, rows++) {
        std::string line = table.substr(at, table.find('\n', at) - at);
        // Has to stop the test, since the next checks index the line at this column.
        ASSERT_GT(line.size(), column) << line;
        EXPECT_NE(line[column], ' ') << line;
        // Together with the check above, this pins the value's first character to the column:
        // neither shifted right nor begun earlier.
        EXPECT_EQ(line[column - 1], ' ') << line;
        EXPECT_NE(line.find(':'), std::string::npos) << line;  // a time, or the next bar's note
    }
    // The three bars asked for and the row of the next bar.
    EXPECT_EQ(rows, 4);
}

}  // namespace

namespace {

// copy_file's overwrite_existing fails with mingw-w64's library.
void replace_file(const std::string &from, const std::string &to)
{
    // Removing a file that does not exist is no error, so the target may be missing.
    fs::remove(to);
    fs::copy_file(from, to);
}

// predict refuses the settings of another model, which a training whose
// settings file was not written would leave, and values out of range.
TEST(ModelSettings, SettingsOfAnotherModelOrOutOfRangeAreRefused)
{
    ScratchDir dir;
    const std::string csv = quoted(fixture("bars.csv"));
    const std::string predict = "predict " + csv + " --model " + quoted(dir.file("a"));
    for (const char *name : {"a", "b"})
        ASSERT_EQ(run_tool("train " + csv + " --horizon 5 --stop " +
                               (name == std::string("a") ? "100" : "60") + " --model " +
                               quoted(dir.file(name)),
                           dir.path)
                      .status,
                  0);
    // Only the model is exchanged: a.mod now comes from the training with stop 60, while
    // a.settings.json still describes the one with stop 100.
    replace_file(dir.file("b.mod"), dir.file("a.mod"));
    ToolRun other = run_tool(predict, dir.path);
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.err, dir.file("a.settings.json") + ": the settings of another model than " +
                             dir.file("a.mod") +
                             " (it was trained again, or the two were not copied together): "
                             "train it again with barsvm train\n");
    EXPECT_EQ(other.out, "");

    // The whole of b, its statistics included, is a model that predicts.
    for (const char *extension : {".mod", ".scl", ".settings.json"})
        replace_file(dir.file(std::string("b") + extension), dir.file(std::string("a") + extension));
    // Shows that the copied set works before it is damaged, so the refusals below are due to the
    // edited value. From here on the settings of a hold b's stop of 60, which the table relies on.
    ASSERT_EQ(run_tool(predict, dir.path).status, 0);
    const std::string good = read_file(dir.file("a.settings.json"));
    // The texts to replace must match the saved file to the letter, spaces included. The last case
    // keeps the JSON valid by moving the old number to a new key: "rows": 80 would become "rows":
    // 1e300, "x": 80.
    const struct {
        const char *from, *to, *line;
    } bad_values[] = {
        {"\"horizon\": 5", "\"horizon\": 9e98", "horizon 9e+98 is not a whole number from 0 to 100000"},
        {"\"spread_points\": 5", "\"spread_points\": -1",
         "spread_points -1 is not a whole number from 0 to 1000000000"},
        {"\"stop_points\": 60", "\"stop_points\": 1.5",
         "stop_points 1.5 is not a whole number from 1 to 1000000000"},
        {"\"point_size\": 0.01", "\"point_size\": 0.0", "point_size 0.0 is not a finite number above 0"},
        {"\"rows\": ", "\"rows\": 1e300, \"x\": ", "rows 1e+300 is not a whole number from 0 to 100000000"},
    };
    for (const auto &bad : bad_values) {
        // Each round edits a fresh copy of the good text, so just one value is wrong at a time.
        std::string text = good;
        // Guards the replacement below, which would throw if the text were not found, for instance
        // after a change in how train writes its settings.
        ASSERT_NE(text.find(bad.from), std::string::npos) << bad.from;
        text.replace(text.find(bad.from), std::strlen(bad.from), bad.to);
        write_file(dir.file("a.settings.json"), text);
        ToolRun run = run_tool(predict, dir.path);
        EXPECT_EQ(run.status, 2) << bad.to;
        EXPECT_EQ(run.err, dir.file("a.settings.json") + ": " + bad.line +
                               ": train it again with barsvm train\n");
    }
}

}  // namespace
