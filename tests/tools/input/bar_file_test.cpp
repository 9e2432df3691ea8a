// Reading bars from CSV: the layouts and date forms that vendors export and
// the refusals, each naming its line and column.
#include "input/bar_file.h"
#include "input/dates.h"
#include "cli/errors.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

const double jan_2 = 1704153600.0;  // 2024-01-02 00:00 UTC

// Parses a text held in memory under the name "bars.csv", which is why the expected messages begin
// with it. A refusal comes back as an InputError, so a test that expects success fails on the
// exception.
BarFile parse(const std::string &text, DateFormat format = DateFormat::AUTO)
{
    std::istringstream in(text);
    return parse_bar_file(in, "bars.csv", format);
}

TEST(BarFile, ReadsColumnsInAnyOrderAndCase)
{
    // The columns are shuffled so that a reader going by position would mix up the prices. "Adj
    // Close" holds 99 to show that it neither replaces the close nor counts as a second one:
    // close[1] must be 10.75.
    BarFile bars = parse("Close,LOW,date,Volume,High,Open,Adj Close\n"
                         "10.5,9,2024-01-02,100,11,10,99\n"
                         "10.75,10,2024-01-03,0,11.5,10.5,99\n");
    ASSERT_EQ(bars.stamp.size(), 2u);
    EXPECT_EQ(bars.stamp[0], jan_2);
    EXPECT_EQ(bars.stamp[1] - bars.stamp[0], 86400.0);
    EXPECT_EQ(bars.open[1], 10.5);
    EXPECT_EQ(bars.high[1], 11.5);
    EXPECT_EQ(bars.low[1], 10.0);
    EXPECT_EQ(bars.close[1], 10.75);
    EXPECT_TRUE(bars.has_volume);
    EXPECT_EQ(bars.volume[0], 100.0);
    EXPECT_FALSE(bars.has_time);
    EXPECT_FALSE(bars.newest_first);
}

// Each layout holds the bar of 2024-01-02 09:30 UTC with open 1.5, high 2,
// low 1 and close 1.75.
TEST(BarFile, ReadsTheLayoutsThatVendorsExport)
{
    // Every text must give the same single bar, so one set of checks serves all. The first has a
    // blank line between header and row and a quoted name straight after the byte order mark. In
    // the text with empty fields the last tab still ends a field, so the row has six like its
    // header. An unnamed first column is taken as the date when no other column is, and passed
    // over when a Date column exists.
    const std::pair<const char *, const char *> layouts[] = {
        {"semicolons, quotes, a time column, a byte order mark, Windows line ends",
         "\xEF\xBB\xBF\"Date\";\"Time\";Open;High;Low;Close\r\n\r\n"
         "\"2024-01-02\";09:30;1.5;2;1;1.75\r\n"},
        {"semicolons and decimal commas", "Date;Time;Open;High;Low;Close\n"
                                          "2024-01-02;09:30;1,5;2;1;1,75\n"},
        {"tabs, angle brackets, one-letter columns",
         "<DATE>\t<TIME>\to\th\tl\tc\tv\n2024.01.02\t09:30:00\t1.5\t2\t1\t1.75\t7\n"},
        {"tabs with empty fields", "Date\tOpen\tHigh\tLow\tClose\tNote\n"
                                   "2024-01-02 09:30\t 1.5\t2\t1\t1.75\t\n"},
        {"R's write.csv: the dates as row names",
         "\"\",\"Open\",\"High\",\"Low\",\"Close\"\n\"2024-01-02 09:30:00\",1.5,2,1,1.75\n"},
        {"R's write.csv: row numbers beside a date column",
         "\"\",\"Date\",\"Open\",\"High\",\"Low\",\"Close\"\n"
         "\"1\",2024-01-02T09:30:00Z,1.5,2,1,1.75\n"},
    };
    for (const auto &[what, text] : layouts) {
        SCOPED_TRACE(what);
        BarFile bars = parse(text);
        // Stops here if no bar was read, since the checks below index the vectors without looking
        // at their size.
        ASSERT_EQ(bars.stamp.size(), 1u);
        EXPECT_EQ(bars.stamp[0], jan_2 + 9 * 3600 + 30 * 60);
        EXPECT_EQ(bars.open[0], 1.5);
        EXPECT_EQ(bars.high[0], 2.0);
        EXPECT_EQ(bars.low[0], 1.0);
        EXPECT_EQ(bars.close[0], 1.75);
        EXPECT_TRUE(bars.has_time);
    }
}

TEST(BarFile, ReadsEveryDateForm)
{
    // An offset is taken away to reach UTC: 09:30+01:00 is 08:30, or 30600 seconds into the day;
    // 09:30-0530 is 15:00, or 34200 + 19800; 00:30+02 falls on the day before, at -5400. Under
    // AUTO eight digits are a calendar date, while SECONDS takes the same 20240102 as a count.
    // AUTO also takes 1704153600 as seconds and 1704153600000 as milliseconds, so both give the
    // same day.
    const struct {
        const char *text;
        DateFormat format;
        double stamp;
    } forms[] = {
        {"2024-01-02", DateFormat::AUTO, jan_2},
        {"2024-01-02T09:30:00Z", DateFormat::AUTO, jan_2 + 34200},
        {"2024-01-02 09:30", DateFormat::AUTO, jan_2 + 34200},
        {"2024-01-02T09:30:00.5", DateFormat::AUTO, jan_2 + 34200.5},
        {"2024-01-02T09:30:00+01:00", DateFormat::AUTO, jan_2 + 30600},
        {"2024-01-02T09:30-0530", DateFormat::AUTO, jan_2 + 34200 + 19800},
        {"2024-01-02T00:30+02", DateFormat::AUTO, jan_2 - 5400},
        {"20240102", DateFormat::AUTO, jan_2},
        {"2024/01/02", DateFormat::AUTO, jan_2},
        {"2024/1/2 09:30", DateFormat::AUTO, jan_2 + 34200},
        {"2024.01.02", DateFormat::AUTO, jan_2},
        {"1704153600", DateFormat::AUTO, jan_2},
        {"0", DateFormat::AUTO, 0.0},
        {"1704153600000", DateFormat::AUTO, jan_2},
        {"1704153600500", DateFormat::AUTO, jan_2 + 0.5},
        {"02/01/2024", DateFormat::DAY_FIRST, jan_2},
        {"2.1.2024 09:30", DateFormat::DAY_FIRST, jan_2 + 34200},
        {"01/02/2024", DateFormat::MONTH_FIRST, jan_2},
        {"20240102", DateFormat::SECONDS, 20240102.0},
        {"1704153600", DateFormat::MILLISECONDS, 1704153.6},
        {"2024/01/02", DateFormat::YEAR_FIRST, jan_2},
    };
    for (const auto &form : forms) {
        SCOPED_TRACE(form.text);
        // The form stands alone in its file, so no second row helps AUTO to decide. Four equal
        // prices pass the checks on high and low.
        BarFile bars = parse(std::string("Date,Open,High,Low,Close\n") + form.text + ",1,1,1,1\n",
                             form.format);
        // The comparison is exact. For 1704153.6 this works when the milliseconds are divided by
        // 1000, as the quotient is rounded to the same double as the literal.
        EXPECT_EQ(bars.stamp[0], form.stamp);
    }
}

// Each file holds the bars of 2003-02-27 and 2003-02-28 with opens 77.9
// and 78.1.
TEST(BarFile, ReadsWhatTerminalsAndWebsitesExport)
{
    // An empty `headerless` means that the text has a header line; otherwise it lists the columns
    // that the reader must report having assumed. `with_time` says that the second bar is at 09:30
    // and not at midnight.
    const struct {
        const char *what, *text, *headerless;
        bool with_time;
    } files[] = {
        {"a terminal's history: no header, date and time",
         "2003.02.27,00:00,77.90,78.59,76.75,77.28,9927900\n"
         "2003.02.28,00:00,78.10,78.90,77.00,78.50,100\n",
         "date, time, open, high, low, close, volume", false},
        {"no header, no time, no volume", "2003-02-27,77.9,78.59,76.75,77.28\n"
                                          "2003-02-28,78.1,78.9,77,78.5\n",
         "date, open, high, low, close", false},
        {"no header, six fields with a volume", "20030227;77,9;78,59;76,75;77,28;5\n"
                                                "20030228;78,1;78,9;77;78,5;6\n",
         "date, open, high, low, close, volume", false},
        {"an ASCII export: YYYYMMDD and HHMMSS",
         "<TICKER>,<DTYYYYMMDD>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>\n"
         "X,1,20030227,000000,77.90,78.59,76.75,77.28,1\n"
         "X,1,20030228,093000,78.10,78.90,77.00,78.50,1\n",
         "", true},
        {"days first, which the second row settles", "Date,Open,High,Low,Close\n"
                                                     "01.02.2003,1,1,1,1\n"
                                                     "27.02.2003,77.9,78,77,78\n"
                                                     "28.02.2003,78.1,79,78,79\n",
         "", false},
        {"months first", "Date,Open,High,Low,Close\n2/27/2003,77.9,78,77,78\n"
                         "2/28/2003,78.1,79,78,79\n",
         "", false},
        {"a web export's null rows",
         "Date,Open,High,Low,Close,Adj Close,Volume\n2003-02-27,77.9,78,77,78,78,1\n"
         "2003-02-28,78.1,79,78,79,79,1\n2003-03-01,null,null,null,null,null,null\n"
         "2003-03-02,,,,,,\n",
         "", false},
    };
    const double feb_27 = 1046304000.0;
    for (const auto &f : files) {
        SCOPED_TRACE(f.what);
        BarFile bars = parse(f.text);
        ASSERT_GE(bars.stamp.size(), 2u);
        // The bars of interest are the last two, because the days-first file opens with an extra
        // row, 01.02.2003, which could be read either way until 27.02.2003 settles it. The
        // assertion above keeps this unsigned subtraction from wrapping round.
        const size_t k = bars.stamp.size() - 2;
        EXPECT_EQ(bars.stamp[k], feb_27);
        EXPECT_EQ(bars.stamp[k + 1], feb_27 + 86400 + (f.with_time ? 9.5 * 3600 : 0));
        EXPECT_EQ(bars.open[k], 77.9);
        EXPECT_EQ(bars.open[k + 1], 78.1);
        EXPECT_EQ(bars.headerless, f.headerless[0] ? "no header line: read as " +
                                                         std::string(f.headerless)
                                                   : "");
    }
    BarFile web = parse(files[6].text);
    EXPECT_EQ(web.skipped_rows, 2);
    EXPECT_EQ(web.first_skipped_line, 4);
    // A row with some prices missing is damaged, not a day without prices.
    try {
        parse("Date,Open,High,Low,Close\n2003-02-27,77.9,null,77,78\n");
        ADD_FAILURE() << "accepted";
    } catch (const InputError &e) {
        // The column is where the bad field starts: the date and its comma take 11 characters,
        // "77.9," takes 5, so the high begins at 17.
        EXPECT_EQ(std::string(e.what()), "bars.csv:2:17: high: \"null\" is not a number");
    }
}

// The point from the prices: the smallest step that any of them uses.
TEST(BarFile, TheSmallestPriceStep)
{
    // The step comes from the prices as written, with zeros at the end not counted: "100.0" gives
    // 1, not 0.1. An exponent moves the point, so 1.5e-2 is 0.015 and needs 0.001. A price with
    // far more decimals gives 1e-8 and no smaller step.
    const std::pair<const char *, double> cases[] = {
        {"1.2345,1.2350,1.2340,1.2348", 0.0001}, {"101.25,101.5,100,101", 0.01},
        {"100.0,101,99,100", 1.0},              {"1.5e-2,0.02,0.01,0.015", 0.001},
        {"1.3000000000000000444,1.31,1.29,1.3", 1e-8},
    };
    for (const auto &[prices, step] : cases) {
        SCOPED_TRACE(prices);
        EXPECT_EQ(smallest_price_step(parse(std::string("Date,Open,High,Low,Close\n2024-01-02,") +
                                            prices + "\n")),
                  step);
    }
}

// Every row has its own values, so a column left in file order while the stamps were turned round
// would show. Callers thus get the oldest bar first whichever way the file runs, and
// `newest_first` records how it was.
TEST(BarFile, ReadsNewestFirstFilesInReverse)
{
    BarFile bars = parse("Date,Open,High,Low,Close,Volume\n"
                         "2024-01-04,3,3,3,3,30\n"
                         "2024-01-03,2,2,2,2,20\n"
                         "2024-01-02,1,1,1,1,10\n");
    EXPECT_TRUE(bars.newest_first);
    EXPECT_EQ(bars.stamp, (std::vector<double>{jan_2, jan_2 + 86400, jan_2 + 2 * 86400}));
    EXPECT_EQ(bars.open, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(bars.volume, (std::vector<double>{10, 20, 30}));
}

struct BadCase {
    const char *name;
    const char *text;
    const char *message;  // the whole line
};

const char *const header = "Date,Open,High,Low,Close\n";
// Columns count from 1 and point to the start of the field at fault: in "2024-01-02,10,1l" the
// date fills 1 to 10, the open 12 and 13, so the high is at 15. With too few fields the column is
// one past the end of the row (19 after 18 characters); with too many it is the first field beyond
// the header's (23). A file without bars has no field to point to and gets a line alone. The date
// 13/01/2004 fixes the file as day first, so 01/14/2004 is then refused for its month.
const BadCase bad_cases[] = {
    {"too few fields", "2024-01-02,10,11,9,10\n2024-01-03,10,11,9\n",
     "bars.csv:3:19: 4 fields where the header has 5"},
    {"too many fields", "2024-01-02,10,11,9,10,7\n",
     "bars.csv:2:23: 6 fields where the header has 5"},
    {"not a number", "2024-01-02,10,1l,9,10\n", "bars.csv:2:15: high: \"1l\" is not a number"},
    {"empty price", "2024-01-02,10,,9,10\n", "bars.csv:2:15: high: \"\" is not a number"},
    {"not finite", "2024-01-02,10,11,9,inf\n", "bars.csv:2:20: close: \"inf\" is not a number"},
    {"decimal comma beside comma separators", "2024-01-02,10,11,9,\"10,5\"\n",
     "bars.csv:2:20: close: \"10,5\" is not a number"},
    {"zero price", "2024-01-02,10,11,0,10\n", "bars.csv:2:18: low: 0 is not a positive price"},
    {"negative price", "2024-01-02,-1,11,9,10\n",
     "bars.csv:2:12: open: -1 is not a positive price"},
    {"huge close", "2024-01-02,10,11,9,1e308\n",
     "bars.csv:2:20: close: 1e308 is above the largest price taken, 1e15"},
    {"high below low", "2024-01-02,10,9,11,10\n", "bars.csv:2:15: high 9 is below low 11"},
    {"open above high", "2024-01-02,12,11,9,10\n", "bars.csv:2:12: open 12 is above high 11"},
    {"open below low", "2024-01-02,8,11,9,10\n", "bars.csv:2:12: open 8 is below low 9"},
    {"close above high", "2024-01-02,10,11,9,11.5\n",
     "bars.csv:2:20: close 11.5 is above high 11"},
    {"close below low", "2024-01-02,10,11,9,8.5\n", "bars.csv:2:20: close 8.5 is below low 9"},
    {"dates out of order", "2024-01-02,10,11,9,10\n2024-01-04,10,11,9,10\n2024-01-03,10,11,9,10\n",
     "bars.csv:4:1: date 2024-01-03 is before the row before (the rows above run oldest first)"},
    {"newest first out of order",
     "2024-01-04,10,11,9,10\n2024-01-02,10,11,9,10\n2024-01-03,10,11,9,10\n",
     "bars.csv:4:1: date 2024-01-03 is after the row before (the rows above run newest first)"},
    {"date repeated", "2024-01-02,10,11,9,10\n2024-01-02,10,11,9,10\n",
     "bars.csv:3:1: date 2024-01-02 repeats the row before"},
    {"no such day", "2023-02-29,10,11,9,10\n",
     "bars.csv:2:1: date: \"2023-02-29\" is not a date of the form YYYY-MM-DD (or YYYY/MM/DD), "
     "with an optional time HH:MM[:SS] and offset"},
    {"offset beyond a day", "2024-01-02T09:30+25:00,10,11,9,10\n",
     "bars.csv:2:1: date: \"2024-01-02T09:30+25:00\" is not a date of the form YYYY-MM-DD (or "
     "YYYY/MM/DD), with an optional time HH:MM[:SS] and offset"},
    {"day or month first", "08/09/2004,10,11,9,10\n09/08/2004,10,11,9,10\n",
     "bars.csv:2:1: date: \"08/09/2004\" may be day or month first, and no date of the file "
     "has a day above 12: say which with --date-format DD/MM/YYYY or --date-format MM/DD/YYYY"},
    {"day first, then month first", "13/01/2004,10,11,9,10\n01/14/2004,10,11,9,10\n",
     "bars.csv:3:1: date: \"01/14/2004\" is not a date of the form DD/MM/YYYY"},
    {"not a date", "12.5,10,11,9,10\n",
     "bars.csv:2:1: date: \"12.5\" is not a date (YYYY-MM-DD with an optional time HH:MM[:SS] "
     "and offset, YYYY/MM/DD, YYYYMMDD, or seconds or milliseconds since 1970)"},
    {"a second form", "20240102,10,11,9,10\n2024-01-03,10,11,9,10\n",
     "bars.csv:3:1: date: \"2024-01-03\" is not a date of the form YYYYMMDD"},
    {"unclosed quote", "\"2024-01-02,10,11,9,10\n",
     "bars.csv:2:1: a quoted field has no closing quote"},
    {"no bars", "", "bars.csv:1: no bars after the header row"},
};

TEST(BarFile, RefusesBadRowsNamingLineAndColumn)
{
    for (const BadCase &c : bad_cases) {
        SCOPED_TRACE(c.name);
        try {
            parse(std::string(header) + c.text);
            // Reached when nothing was thrown. Catching by hand, and not with EXPECT_THROW, lets
            // the whole message be compared.
            ADD_FAILURE() << "accepted";
        } catch (const InputError &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(BarFile, RefusesHeadersWithoutTheNeededColumns)
{
    // A first line is taken for a header unless its fields fit one of the orders without a header.
    // The third case starts with a date but has three prices, so it gets the message about a
    // missing date column. In the fourth, "c" is a short name for close and clashes with the
    // column before it. The empty file has no line to name.
    const std::pair<const char *, const char *> cases[] = {
        {"Date,Open,High,Low\n", "bars.csv:1: the header names no close column (it needs date, "
                                 "open, high, low and close)"},
        {"Open,High,Low,Close\n",
         "bars.csv:1: the header names no date column (it needs date, open, high, low and "
         "close); if the file has no header line, its rows must hold date[, time], open, high, "
         "low, close[, volume] in that order"},
        {"2003-02-27 00:00;77.90;78.59;76.75\n",
         "bars.csv:1: the header names no date column (it needs date, open, high, low and "
         "close); if the file has no header line, its rows must hold date[, time], open, high, "
         "low, close[, volume] in that order"},
        {"Date,Open,High,Low,Close,c\n", "bars.csv:1:26: a second close column"},
        {"", "bars.csv: the file is empty (it needs a header row and bars)"},
    };
    for (const auto &[text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            parse(text);
            ADD_FAILURE() << "accepted";
        } catch (const InputError &e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(Dates, FormatNamesAndWrittenDates)
{
    DateFormat format;
    EXPECT_TRUE(parse_date_format("dd/mm/yyyy", &format));
    EXPECT_EQ(format, DateFormat::DAY_FIRST);
    EXPECT_TRUE(parse_date_format("Milliseconds", &format));
    EXPECT_EQ(format, DateFormat::MILLISECONDS);
    EXPECT_FALSE(parse_date_format("%d/%m/%Y", &format));
    // Each text breaks one rule: one-digit months are read with slashes but not with dashes; 1900
    // divides by 100 and not by 400, so it has no 29 February; an offset needs a time before it
    // and must be complete; the two separators must agree.
    for (const char *text : {"2024-1-02", "2024-00-10", "2024-04-31", "1900-02-29",
                             "2024-01-02 24:00", "2024-01-02 12:60", "2024-01-02x",
                             "2024-01-02+01:00", "2024-01-02T10:00+01:", "2024/01-02"}) {
        double value;
        EXPECT_FALSE(parse_date(text, DateFormat::YEAR_FIRST, &value)) << text;
    }
    EXPECT_EQ(format_stamp(951782400.0, false), "2000-02-29");
    // This stamp is 23:59:59, one second before 2025: the seconds are cut off, as rounding would
    // give the next year.
    EXPECT_EQ(format_stamp(1735689599.0, true), "2024-12-31 23:59");
    // A negative stamp counts back from 1970, here by one whole day.
    EXPECT_EQ(format_stamp(-86400.0, false), "1969-12-31");
}

}  // namespace
