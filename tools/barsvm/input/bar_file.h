// Bars from a CSV file as data vendors export them.
#ifndef BARSVM_TOOL_INPUT_BAR_FILE_H
#define BARSVM_TOOL_INPUT_BAR_FILE_H

#include "input/dates.h"

#include <istream>
#include <string>
#include <vector>

// The bars oldest first, whatever the file's order; stamp in Unix seconds,
// UTC.
struct BarFile {
    std::vector<double> stamp, open, high, low, close, volume;
    bool has_volume = false;
    bool has_time = false;     // some stamp is not at midnight
    bool newest_first = false; // the file ran newest first and was read in reverse
};

// The largest price taken: beyond it the library's sums of squared price
// differences would lose every digit that tells bars apart, or overflow.
constexpr double largest_price = 1e15;

// Reads a header row naming the columns date (or datetime, timestamp or
// time; a date column and a time column are joined; an empty first name,
// as R's write.csv writes, is the date when no other column is), open,
// high, low, close and optionally volume (or o, h, l, c and v), in any
// order and any case, with or without angle brackets, then one bar per
// row, oldest or newest first.  Fields are separated by commas, tabs or
// semicolons, whichever splits the header into the most fields; double
// quotes may enclose a field; where the separator is not a comma, a comma
// may be the decimal point.  Other columns are ignored, empty lines
// skipped.  Throws InputError naming the line and column of the first
// fault: a row with a different number of fields, a date or number that
// cannot be read, a price that is not positive or above largest_price, a
// negative volume, an open or close outside the bar's low ... high, a date
// that repeats or breaks the order of the rows before.
BarFile read_bar_file(const std::string &path, DateFormat format = DateFormat::AUTO);
BarFile parse_bar_file(std::istream &in, const std::string &name,
                       DateFormat format = DateFormat::AUTO);

#endif
