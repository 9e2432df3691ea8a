// Reading bars from CSV: the layouts that vendors export and the refusals,
// each naming its line and column.
#include "bar_file.h"
#include "dates.h"
#include "input_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Parses from memory; "bars.csv" is just the name that the expected messages begin with, and no
// such file is opened.
BarFile parse(const std::string &text)
{
    std::istringstream in(text);
    return parse_bar_file(in, "bars.csv");
}

// The columns are shuffled and in mixed case, and "Adj Close" holds 99 in both rows, so a parser
// that took it for the close would miss the expected 10.75.
TEST(BarFile, ReadsColumnsInAnyOrderAndCase)
{
    BarFile bars = parse("Close,LOW,date,Volume,High,Open,Adj Close\n"
                         "10.5,9,2024-01-02,100,11,10,99\n"
                         "10.75,10,2024-01-03,0,11.5,10.5,99\n");
    ASSERT_EQ(bars.stamp.size(), 2u);
    // Midnight UTC of 2024-01-02; the next row is one day, 86400 seconds, later.
    EXPECT_EQ(bars.stamp[0], 1704153600.0);
    EXPECT_EQ(bars.stamp[1] - bars.stamp[0], 86400.0);
    EXPECT_EQ(bars.open[1], 10.5);
    EXPECT_EQ(bars.high[1], 11.5);
    EXPECT_EQ(bars.low[1], 10.0);
    EXPECT_EQ(bars.close[1], 10.75);
    EXPECT_TRUE(bars.has_volume);
    EXPECT_EQ(bars.volume[0], 100.0);
    EXPECT_FALSE(bars.has_time);
}

// The text starts with the UTF-8 byte order mark, which must not become part of the first column's
// name. Quoted and bare fields are mixed, and the empty line between the two bars must not count
// as a row.
TEST(BarFile, ReadsSemicolonsQuotesDateAndTimeColumnsAndWindowsLineEnds)
{
    BarFile bars = parse("\xEF\xBB\xBF\"Date\";\"Time\";Open;High;Low;Close\r\n"
                         "\"2024-01-02\";09:30;1.5;2;1;1.75\r\n"
                         "\r\n"
                         "2024-01-02;\"09:35:30\";1.5;2;1;1.5\r\n");
    ASSERT_EQ(bars.stamp.size(), 2u);
    EXPECT_EQ(bars.stamp[0], 1704153600.0 + 9 * 3600 + 30 * 60);
    // 09:30 to 09:35:30 is 5 * 60 + 30 = 330 seconds, so both time forms, with and without
    // seconds, are read.
    EXPECT_EQ(bars.stamp[1] - bars.stamp[0], 330.0);
    EXPECT_EQ(bars.close[0], 1.75);
    EXPECT_FALSE(bars.has_volume);
    EXPECT_TRUE(bars.has_time);
}

// One column mixes three forms a minute apart. The time with a Z and the one without a zone are
// both taken as UTC, giving steps of exactly 60 seconds.
TEST(BarFile, ReadsUnixSecondsAndIsoTimes)
{
    BarFile bars = parse("timestamp,open,high,low,close\n"
                         "1704153600,1,1,1,1\n"
                         "2024-01-02T00:01:00Z,1,1,1,1\n"
                         "2024-01-02 00:02,1,1,1,1\n");
    ASSERT_EQ(bars.stamp.size(), 3u);
    EXPECT_EQ(bars.stamp[1], 1704153660.0);
    EXPECT_EQ(bars.stamp[2], 1704153720.0);
}

struct BadCase {
    const char *name;
    const char *text;
    const char *message;  // the whole line
};

const char *const header = "Date,Open,High,Low,Close\n";
// A missing field is reported one past the end of its row (18 characters, column 19), a surplus
// one where it starts (column 23). With no bars at all the message has a line but no column.
const BadCase bad_cases[] = {
    {"too few fields", "2024-01-02,10,11,9,10\n2024-01-03,10,11,9\n",
     "bars.csv:3:19: 4 fields where the header has 5"},
    {"too many fields", "2024-01-02,10,11,9,10,7\n",
     "bars.csv:2:23: 6 fields where the header has 5"},
    {"not a number", "2024-01-02,10,1l,9,10\n", "bars.csv:2:15: high: \"1l\" is not a number"},
    {"empty price", "2024-01-02,10,,9,10\n", "bars.csv:2:15: high: \"\" is not a number"},
    {"not finite", "2024-01-02,10,11,9,inf\n", "bars.csv:2:20: close: \"inf\" is not a number"},
    {"zero price", "2024-01-02,10,11,0,10\n", "bars.csv:2:18: low: 0 is not a positive price"},
    {"negative price", "2024-01-02,-1,11,9,10\n",
     "bars.csv:2:12: open: -1 is not a positive price"},
    {"high below low", "2024-01-02,10,9,11,10\n", "bars.csv:2:15: high 9 is below low 11"},
    {"dates out of order", "2024-01-03,10,11,9,10\n2024-01-02,10,11,9,10\n",
     "bars.csv:3:1: date 2024-01-02 is before the row before (bars must be oldest first)"},
    {"date repeated", "2024-01-02,10,11,9,10\n2024-01-02,10,11,9,10\n",
     "bars.csv:3:1: date 2024-01-02 repeats the row before (bars must be oldest first)"},
    {"no such day", "2023-02-29,10,11,9,10\n",
     "bars.csv:2:1: date: \"2023-02-29\" is not a date (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or "
     "Unix seconds)"},
    {"unclosed quote", "\"2024-01-02,10,11,9,10\n",
     "bars.csv:2:1: a quoted field has no closing quote"},
    {"no bars", "", "bars.csv:1: no bars after the header row"},
};

TEST(BarFile, RefusesBadRowsNamingLineAndColumn)
{
    for (const BadCase &c : bad_cases) {
        SCOPED_TRACE(c.name);
        // Only InputError is caught: a row that is accepted fails through ADD_FAILURE, and another
        // exception type leaves the loop and fails the test.
        try {
            parse(std::string(header) + c.text);
            ADD_FAILURE() << "accepted";
        } catch (const InputError &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(BarFile, RefusesHeadersWithoutTheNeededColumns)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Date,Open,High,Low\n", "bars.csv:1: the header names no close column (it needs date, "
                                 "open, high, low and close)"},
        {"Open,High,Low,Close\n", "bars.csv:1: the header names no date column (it needs date, "
                                  "open, high, low and close)"},
        {"Date,Open,High,Low,Close,close\n", "bars.csv:1:26: a second close column"},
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

TEST(Dates, ReadAndWriteUtc)
{
    // 2000 is a leap year because 400 divides it, while 1900, in the refused list below, is not.
    // The plain digits are read as Unix seconds.
    const std::pair<const char *, double> good[] = {
        {"1970-01-01", 0.0},
        {"2000-02-29", 951782400.0},
        {"2024-12-31 23:59:59", 1735689599.0},
        {"2024-01-02T09:30:00.5", 1704187800.5},
        {"0", 0.0},
        {"1704153600", 1704153600.0},
    };
    for (const auto &[text, seconds] : good) {
        // Starts at a value that no case expects, so the cases expecting 0 show that the result
        // was written.
        double value = -1.0;
        EXPECT_TRUE(parse_stamp(text, &value)) << text;
        EXPECT_EQ(value, seconds) << text;
    }
    // Each text breaks one rule: padding, ranges of month, day, hour and minute, trailing
    // characters, separators. A fraction is accepted in a clock time above but not in plain
    // seconds.
    for (const char *text :
         {"", "2024-1-02", "2024-00-10", "2024-04-31", "1900-02-29", "2024-01-02 24:00",
          "2024-01-02 12:60", "2024-01-02x", "12.5", "-5", "2024/01/02"}) {
        double value;
        EXPECT_FALSE(parse_stamp(text, &value)) << text;
    }
    EXPECT_EQ(format_stamp(951782400.0, false), "2000-02-29");
    // The seconds are cut off, not rounded: 23:59:59 prints as 23:59 and stays in 2024.
    EXPECT_EQ(format_stamp(1735689599.0, true), "2024-12-31 23:59");
    // A stamp before 1970 must land on the earlier day.
    EXPECT_EQ(format_stamp(-86400.0, false), "1969-12-31");
}

}  // namespace
