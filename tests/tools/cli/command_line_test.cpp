// The tool as a user runs it: help and version, train then predict against
// a direct Example5 call, its output files, and the refusals of bad input.
#include "barsvm.h"
#include "test_support.h"
#include "tool_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The fixture's bars newest first, entered at their opens, with the
// default nine series computed here on their own from the bars before each
// bar's open: simple averages of 3, 8 and 21 closes, 5, 13 and 34 highs, 2,
// 6 and 18 lows, the 34 oldest bars (no 34-bar average before them) left
// out.
Bars fixture_bars(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    // Drops the header row; the columns are then taken by position as date, open, high, low,
    // close, and anything after the close is ignored.
    std::getline(in, line);
    std::vector<double> open, high, low, close;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string date, o, h, l, c;
        std::getline(fields, date, ',');
        std::getline(fields, o, ',');
        std::getline(fields, h, ',');
        std::getline(fields, l, ',');
        std::getline(fields, c, ',');
        open.push_back(std::stod(o));
        high.push_back(std::stod(h));
        low.push_back(std::stod(l));
        close.push_back(std::stod(c));
    }
    // 34 is the longest of the lengths below. The file needs more bars than that, because n is
    // unsigned and would wrap round instead of going negative.
    const size_t left_out = 34, n = close.size() - left_out;
    // sources and lengths run in step, one entry for each of the nine series: index 5 is the
    // 34-bar average of the highs.
    const std::vector<double> *sources[9] = {&close, &close, &close, &high, &high,
                                             &high,  &low,   &low,   &low};
    const size_t lengths[9] = {3, 8, 21, 5, 13, 34, 2, 6, 18};
    Bars bars;
    for (size_t i = 0; i < n; i++) {
        // With 120 rows n is 86: i = 0 reads row 119, the last in the file, and i = 85 reads row
        // 34, the oldest that is kept.
        size_t t = close.size() - 1 - i;  // index 0 is the newest bar
        // A plain count and not the file's date, which is read above only to step over it.
        bars.stamp.push_back((double)i);
        bars.entry.push_back(open[t]);
        bars.low.push_back(low[t]);
        bars.high.push_back(high[t]);
        // The sums start at t - 1, so a bar's own high, low and close never enter its features. At
        // the oldest kept row, t = 34, the 34-bar average reads rows 33 down to 0, which is why 34
        // bars are left out and not fewer.
        for (size_t s = 0; s < 9; s++) {
            double sum = 0.0;
            for (size_t k = 0; k < lengths[s]; k++)
                sum += (*sources[s])[t - 1 - k];
            bars.series[s].push_back(sum / (double)lengths[s]);
        }
    }
    return bars;
}

// The parser throws on malformed text, and an unreadable file arrives here as an empty string, so
// a missing output fails the test at this call.
nlohmann::json read_json(const std::string &path)
{
    return nlohmann::json::parse(read_file(path));
}

// Looks for a few telling words and not whole help texts, so the wording around them can change
// without breaking the test.
TEST(CommandLine, HelpAndVersion)
{
    ScratchDir dir;
    ToolRun help = run_tool("--help", dir.path);
    EXPECT_EQ(help.status, 0);
    for (const char *word : {"train", "predict", "evaluate", "tune"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    ToolRun tune_help = run_tool("tune --help", dir.path);
    EXPECT_EQ(tune_help.status, 0);
    EXPECT_NE(tune_help.out.find("honest way"), std::string::npos);
    // The chart's formats and the fills through gaps.
    ToolRun evaluate_help = run_tool("evaluate --help", dir.path);
    for (const char *words : {"PNG, SVG or PDF", "opens through the stop or the target fills it "
                                                 "at that open", "--shuffles"})
        EXPECT_NE(evaluate_help.out.find(words), std::string::npos) << words;
    // rfind with position 0 can match only at the start, so a result of 0 means that the output
    // begins with "barsvm ".
    EXPECT_EQ(run_tool("--version", dir.path).out.rfind("barsvm ", 0), 0u);
    // A bad option value gives status 2, the status that the tests below also expect for bad
    // files, and the message has to name the option.
    ToolRun wrong = run_tool("evaluate " + quoted(fixture("bars.csv")) + " --step 0", dir.path);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("--step"), std::string::npos);
}

// Compares two routes to one model: the tool reading the CSV, and Example5 called with series that
// fixture_bars computes separately. Agreement shows that the tool's bar order, averages, defaults
// and units reach the library as intended.
TEST(CommandLine, TrainThenPredictGivesTheDirectCallsPredictions)
{
    ScratchDir dir;
    const std::string csv = quoted(fixture("bars.csv"));
    // Shared by train and predict here and repeated by hand in args below; a value changed in one
    // place must be changed in the other, or the two models differ.
    const std::string settings = " --horizon 5 --stop 100 --target 100 --point 0.01 --spread 2";
    ToolRun train = run_tool("train " + csv + settings + " -C 2 --gamma 0.05 --model " +
                                 quoted(dir.file("tool")),
                             dir.path);
    ASSERT_EQ(train.status, 0) << train.err;
    // libsvm reports its progress on standard output, and "optimization" is a word from those
    // lines.
    EXPECT_EQ(train.out.find("optimization"), std::string::npos) << "libsvm's lines got through";
    EXPECT_NE(train.out.find("34 left out"), std::string::npos) << train.out;
    ToolRun predict =
        run_tool("predict " + csv + settings + " --bars 6 --model " + quoted(dir.file("tool")) +
                     " --json " + quoted(dir.file("predict.json")),
                 dir.path);
    ASSERT_EQ(predict.status, 0) << predict.err;
    // Six rows are required before they are indexed below, hence the ASSERT.
    nlohmann::json rows = read_json(dir.file("predict.json"))["predictions"];
    ASSERT_EQ(rows.size(), 6u);

    // The direct call works on all usable bars, 86 for this fixture, as history_bars takes the
    // length of the computed arrays.
    Bars bars = fixture_bars(fixture("bars.csv"));
    RunArgs args;
    args.history_bars = (int)bars.entry.size();
    args.predict_bars = 8;
    args.horizon = 5;
    args.stop_points = 100;
    args.target_points = 100;
    args.point_size = 0.01;
    args.spread_points = 2;
    args.svm_c = 2.0;
    args.svm_gamma = 0.05;
    args.scaling_method = 2;  // the tool's default
    args.base_name = dir.file("direct");
    args.run_mode = BARSVM_TRAIN;
    // Training is given no prediction buffer. The predicting call afterwards changes nothing but
    // the run mode, so it keeps the base name and scaling that the model was trained with.
    ASSERT_EQ(run_example5(bars, args, nullptr), 0);
    // Compared byte for byte, so even a small difference in one feature or parameter that reaches
    // the model file would show.
    EXPECT_EQ(read_file(dir.file("tool.mod")), read_file(dir.file("direct.mod")));
    double predictions[6];
    args.run_mode = BARSVM_PREDICT;
    ASSERT_EQ(run_example5(bars, args, predictions), 0);
    // The tool prints the oldest of the bars first.
    for (size_t k = 0; k < 6; k++) {
        // The buffer has the newest bar at index 0 and the tool's rows have it last: row 0 is
        // checked against predictions[5] and row 5 against predictions[0].
        double p = predictions[5 - k];
        // Values other than the buy and sell constants are expected to print as "none".
        EXPECT_EQ(rows[k]["prediction"], p == BARSVM_BUY    ? "buy"
                                         : p == BARSVM_SELL ? "sell"
                                                            : "none")
            << k;
    }
    // The last row is the newest bar, so its date ties the order of the rows to the calendar.
    EXPECT_EQ(rows[5]["date"], "2021-06-18");
}

// Covers where output goes: into nested folders that do not exist yet, to standard output through
// "-", and the refusals when two outputs collide or a folder cannot be made.
TEST(CommandLine, OutputFoldersAreMadeAndDashIsStandardOutput)
{
    ScratchDir dir;
    const std::string csv = quoted(fixture("bars.csv"));
    const std::string settings = " --horizon 5 --stop 100 --target 100";
    // Neither models/daily nor out exists in the new scratch folder, so both the model path and
    // the JSON path have to create theirs.
    ToolRun train = run_tool("train " + csv + settings + " --model " +
                                 quoted(dir.file("models/daily/m")) + " --json " +
                                 quoted(dir.file("out/train.json")),
                             dir.path);
    ASSERT_EQ(train.status, 0) << train.err;
    EXPECT_TRUE(fs::is_regular_file(dir.file("models/daily/m.mod")));
    EXPECT_EQ(read_json(dir.file("out/train.json"))["command"], "train");

    // With --json -, standard output holds the JSON alone and the text
    // goes to standard error.
    ToolRun evaluate =
        run_tool("evaluate " + csv + settings + " --history 40 --step 7 --json -", dir.path);
    ASSERT_EQ(evaluate.status, 0) << evaluate.err;
    // Parsing is itself the check that standard output is pure JSON: a stray line of text before
    // or after it would make the parser throw.
    EXPECT_EQ(nlohmann::json::parse(evaluate.out)["command"], "evaluate");
    EXPECT_NE(evaluate.err.find("walk-forward"), std::string::npos) << evaluate.err;
    ToolRun both = run_tool("evaluate " + csv + " --json - --chart -", dir.path);
    EXPECT_EQ(both.status, 2);
    // The whole of standard error is compared, so no other message may come with the refusal.
    EXPECT_EQ(both.err, "--json - and --chart -: standard output takes one file only\n");

    // A folder on the way that is a file is refused before any work.
    write_file(dir.file("plain"), "x");
    ToolRun blocked =
        run_tool("train " + csv + settings + " --model " + quoted(dir.file("m")) + " --json " +
                     quoted(dir.file("plain/t.json")),
                 dir.path);
    EXPECT_EQ(blocked.status, 2);
    EXPECT_EQ(blocked.err, dir.file("plain/t.json") + ": cannot be written: " + dir.file("plain") +
                               " is not a folder\n");
    // The model's own path could be written, so a model file here would mean that training had run
    // before the JSON path was checked.
    EXPECT_FALSE(fs::exists(dir.file("m.mod")));
}

// where is compared as a prefix only, which lets a message go on after it, as the order messages
// do with their advice on how bars must be sorted.
struct BadInput {
    const char *file;
    const char *where;  // what the message starts with, after the file's path
};

const BadInput bad_inputs[] = {
    {"bad/missing.csv", ": cannot open: No such file or directory"},
    {"bad/too_few_fields.csv", ":3:19: 4 fields where the header has 5"},
    {"bad/not_a_number.csv", ":3:15: high: \"abc\" is not a number"},
    {"bad/non_positive.csv", ":4:18: low: 0 is not a positive price"},
    {"bad/high_below_low.csv", ":2:15: high 9 is below low 11"},
    {"bad/out_of_order.csv", ":4:1: date 2024-01-03 is before the row before"},
    {"bad/repeated.csv", ":3:1: date 2024-01-02 repeats the row before"},
    {"bad/bad_date.csv", ":3:1: date: \"2024-13-02\" is not a date"},
    {"bad/no_close_column.csv", ":1: the header names no close column"},
    {"bad/close_above_high.csv", ":3:20: close 11.25 is above high 11"},
    {"bad/huge_close.csv", ":3:15: high: 1e308 is above the largest price taken, 1e15"},
    {"bad/day_or_month_first.csv",
     ":2:1: date: \"08/09/2004\" may be day or month first, and no date of the file has a day "
     "above 12: say which with --date-format"},
};

// Runs 12 files through 4 commands, 48 runs in all, since every command has to refuse a bad file
// in the same way and before it writes any output.
TEST(CommandLine, BadInputIsOneLineWithStatusTwoAndWritesNothing)
{
    for (const BadInput &bad : bad_inputs) {
        for (const char *command : {"train", "predict", "evaluate", "tune"}) {
            SCOPED_TRACE(std::string(bad.file) + " " + command);
            // A new folder for each run, so that the emptiness check at the end speaks for this
            // run alone.
            ScratchDir dir;
            std::string args = std::string(command) + " " + quoted(fixture(bad.file)) + " --json " +
                               quoted(dir.file("out.json"));
            // train and predict are given a model path, evaluate and tune a chart path. The chart
            // is compiled out on Windows, where asking for one is an error of its own and would
            // hide the one about the file; the if then stands without an else.
            if (std::string(command) == "train" || std::string(command) == "predict")
                args += " --model " + quoted(dir.file("model"));
#ifndef _WIN32
            else
                args += " --chart " + quoted(dir.file("chart.png"));
#endif
            ToolRun run = run_tool(args, dir.path);
            EXPECT_EQ(run.status, 2);
            // Position 0 again: the message must start with the file's path, with no program name
            // or other line before it.
            EXPECT_EQ(run.err.rfind(fixture(bad.file) + bad.where, 0), 0u) << run.err;
            // Exactly one newline, so the refusal is a single, finished line.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_EQ(run.out, "");
            // The JSON, the model and the chart were all to go in this folder, so nothing in it
            // means that none of them was started.
            EXPECT_TRUE(fs::is_empty(dir.path));
        }
    }
}

// Turns the fixture round and rewrites its dates, then expects the same evaluation as from the
// original, once with the date format given and once with it left to the tool.
TEST(CommandLine, ANewestFirstFileWithDatesDayFirstGivesTheSameEvaluation)
{
    ScratchDir dir;
    // fixtures/bars.csv newest first, its dates written as DD/MM/YYYY.
    std::istringstream original(read_file(fixture("bars.csv")));
    std::string header, line;
    std::getline(original, header);
    std::vector<std::string> rows;
    // Cuts the date by position: "2021-06-18,..." gives "18", "06" and "2021", joined as
    // 18/06/2021, and substr(10) keeps the rest of the row from its first comma on.
    while (std::getline(original, line))
        rows.push_back(line.substr(8, 2) + "/" + line.substr(5, 2) + "/" + line.substr(0, 4) +
                       line.substr(10));
    // The header stays on top; only the rows are reversed.
    std::string reversed = header + "\n";
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        reversed += *row + "\n";
    const std::string path = dir.file("reversed.csv");
    write_file(path, reversed);

    // The three evaluations share these settings, so their results can differ only through how the
    // file is read.
    const std::string settings = " --history 40 --step 7 --horizon 5 --stop 100 --target 100";
    ToolRun oldest_first = run_tool("evaluate " + quoted(fixture("bars.csv")) + settings +
                                        " --json " + quoted(dir.file("a.json")),
                                    dir.path);
    ASSERT_EQ(oldest_first.status, 0) << oldest_first.err;
    ToolRun newest_first = run_tool("evaluate " + quoted(path) + " --date-format dd/mm/yyyy" +
                                        settings + " --json " + quoted(dir.file("b.json")),
                                    dir.path);
    ASSERT_EQ(newest_first.status, 0) << newest_first.err;
    // Said once, first, however many worker processes read the file too;
    // the warnings about the small windows follow.
    const std::string note = path + ": note: the bars run newest first; read in reverse\n";
    // Found at 0 means that the note comes first; the search from position 1 below would find a
    // second copy.
    EXPECT_EQ(newest_first.err.find(note), 0u) << newest_first.err;
    EXPECT_EQ(newest_first.err.find(note, 1), std::string::npos) << newest_first.err;
    // Only the evaluation part is compared, as the runs are given different files and options.
    EXPECT_EQ(read_json(dir.file("a.json"))["evaluation"],
              read_json(dir.file("b.json"))["evaluation"]);

    // Days above 12 tell the dates day first without --date-format.
    ToolRun unsaid = run_tool("evaluate " + quoted(path) + settings + " --json " +
                                  quoted(dir.file("c.json")),
                              dir.path);
    ASSERT_EQ(unsaid.status, 0) << unsaid.err;
    EXPECT_EQ(read_json(dir.file("a.json"))["evaluation"],
              read_json(dir.file("c.json"))["evaluation"]);
    // A strftime pattern is not one of the accepted spellings; it is refused with the option
    // named.
    ToolRun unknown = run_tool("evaluate " + quoted(path) + " --date-format %d/%m/%Y", dir.path);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--date-format"), std::string::npos) << unknown.err;
}

#ifdef _WIN32
// The request is a valid one but for the chart, so the refusal comes from the chart alone, and it
// must leave no file behind.
TEST(CommandLine, ChartsNeedTheLinuxBuild)
{
    ScratchDir dir;
    ToolRun run = run_tool("evaluate " + quoted(fixture("bars.csv")) + " --history 40 --chart " +
                               quoted(dir.file("c.png")),
                           dir.path);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "--chart " + dir.file("c.png") +
                           ": charts need the Linux build of barsvm (cairo, which draws them, has "
                           "no Windows build)\n");
    EXPECT_TRUE(fs::is_empty(dir.path));
}
#endif

// A terminal's header-less history and a web export with rows of no
// prices hold the bars of fixtures/bars.csv: the same model, with a note
// and a warning that counts the rows left out.
TEST(CommandLine, TheLayoutsTradersExportTrainTheSameModel)
{
    ScratchDir dir;
    const std::string settings = " --horizon 5 --stop 100 --target 100 --model ";
    // The model from the plain fixture is the reference for the two others.
    ToolRun plain = run_tool("train " + quoted(fixture("bars.csv")) + settings +
                                 quoted(dir.file("plain")),
                             dir.path);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ToolRun terminal = run_tool("train " + quoted(fixture("terminal_export.csv")) + settings +
                                    quoted(dir.file("terminal")),
                                dir.path);
    ASSERT_EQ(terminal.status, 0) << terminal.err;
    // Said once, first; the warning about the small window follows.
    const std::string note = fixture("terminal_export.csv") +
                             ": note: no header line: read as date, time, open, high, low, close, "
                             "volume\n";
    // As with the reversed file, the note must open standard error and appear there once.
    EXPECT_EQ(terminal.err.find(note), 0u) << terminal.err;
    EXPECT_EQ(terminal.err.find(note, 1), std::string::npos) << terminal.err;
    ToolRun web = run_tool("train " + quoted(fixture("null_rows.csv")) + settings +
                               quoted(dir.file("web")) + " --json " + quoted(dir.file("web.json")),
                           dir.path);
    ASSERT_EQ(web.status, 0) << web.err;
    // Kept without the "barsvm: warning: " prefix because the text is used twice: with the prefix
    // on standard error, and bare as the first entry of the JSON's warnings.
    const std::string skipped =
        fixture("null_rows.csv") + ": skipped 2 rows whose prices are null or empty, the first on "
                                   "line 12";
    EXPECT_EQ(web.err.find("barsvm: warning: " + skipped + "\n"), 0u) << web.err;
    EXPECT_EQ(read_json(dir.file("web.json"))["warnings"][0], skipped);
    // Identical bytes show that the missing header and the skipped rows changed none of the bars
    // that training used.
    for (const char *model : {"terminal.mod", "web.mod"})
        EXPECT_EQ(read_file(dir.file(model)), read_file(dir.file("plain.mod"))) << model;
}

// Hourly FX quotes of four decimals trade in points of 0.0001 without
// --point; a point of 0.01 rounds their stops to nothing, and the warning
// names --point.
TEST(CommandLine, QuotesTradeInPointsOfTheirOwnStep)
{
    ScratchDir dir;
    write_fx_hourly_csv(400, 9, dir.file("fx.csv"));
    // Both runs below use this command and so write the same e.json: the first result has to be
    // read before the second run replaces it.
    const std::string evaluate = "evaluate " + quoted(dir.file("fx.csv")) +
                                 " --history 150 --step 25 --shuffles 100 --json " +
                                 quoted(dir.file("e.json"));
    ToolRun own = run_tool(evaluate, dir.path);
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_NE(own.out.find("point 0.0001 (the smallest step of the prices)"), std::string::npos)
        << own.out;
    nlohmann::json e = read_json(dir.file("e.json"));
    // The point size that the tool worked out is also recorded among the settings, not just
    // printed.
    EXPECT_EQ(e["input"]["settings"]["point_size"], 0.0001);
    // Trades must occur here, or the zero in the second run would prove nothing about the point
    // size.
    EXPECT_GT(e["evaluation"]["outcome"]["trades"], 0);
    // The advice to set --point must stay away when the tool's own choice fits the prices.
    EXPECT_EQ(own.err.find("--point"), std::string::npos) << own.err;

    ToolRun cents = run_tool(evaluate + " --point 0.01", dir.path);
    // A point that is too coarse is not an error: the run succeeds, finds no trades and explains
    // itself in warnings.
    ASSERT_EQ(cents.status, 0) << cents.err;
    EXPECT_EQ(read_json(dir.file("e.json"))["evaluation"]["outcome"]["trades"], 0);
    EXPECT_NE(cents.err.find("the stop or target rounds to 1 point of 0.01 in 9 of 9 training "
                             "windows: their bars move less than a point; give a smaller --point"),
              std::string::npos)
        << cents.err;
    // The stop has shrunk to 1 point while the spread is 5, or 0.05 in price at this point size.
    EXPECT_NE(cents.err.find("the spread of 5 points reaches the stop"), std::string::npos)
        << cents.err;
}

TEST(CommandLine, TooFewBarsAndAMissingModelAreBadInput)
{
    ScratchDir dir;
    ToolRun few = run_tool("evaluate " + quoted(fixture("bars.csv")) + " --history 100", dir.path);
    EXPECT_EQ(few.status, 2);
    // The fixture has 120 bars and 120 - 34 = 86 are usable. A history of 100 needs 101, one bar
    // more than the window.
    EXPECT_EQ(few.err,
              "too few bars: 86 usable (after the 34 without averages), --history 100 needs 101\n");
    ToolRun missing =
        run_tool("predict " + quoted(fixture("bars.csv")) + " --model " + quoted(dir.file("none")),
                 dir.path);
    EXPECT_EQ(missing.status, 2);
    // The base name given was "none"; the message names the file looked for, with .mod added.
    EXPECT_NE(missing.err.find("none.mod: no such model"), std::string::npos) << missing.err;
}

}  // namespace
