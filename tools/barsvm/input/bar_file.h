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
    std::string headerless;    // for a file without a header line, how it was read
    int skipped_rows = 0;      // rows whose prices are all null or empty
    long first_skipped_line = 0;
    int price_decimals = 0;    // the most of any price, trailing zeros left out
};

// The largest price taken: beyond it the library's sums of squared price
// differences would lose every digit that tells bars apart, or overflow.
constexpr double largest_price = 1e15;

// Reads a header row (or a first bar, below) naming the columns date (or datetime, timestamp or
// time; a date column and a time column are joined; an empty first name,
// as R's write.csv writes, is the date when no other column is), open,
// high, low, close and optionally volume (or o, h, l, c and v), in any
// order and any case, with or without angle brackets, then one bar per
// row, oldest or newest first.  Fields are separated by commas, tabs or
// semicolons, whichever splits the header into the most fields; double
// quotes may enclose a field; where the separator is not a comma, a comma
// may be the decimal point.  Other columns are ignored, empty lines
// skipped.  A file whose first line is a bar (a date, then numbers, as a
// trading terminal exports its history) has no header: its columns are
// date, time, open, high, low, close, volume (7 fields), date, open, high,
// low, close (5), and of 6 fields date, time, open, high, low and close
// when the second holds a colon, else date, open, high, low, close and
// volume.  A time column may be HH:MM[:SS] or HHMMSS.  Rows whose four
// prices are all "null" or empty are skipped and counted.  Dates that may
// be day or month first are read as the first date of the file with a
// field above 12 says.  Throws InputError naming the line and column of
// the first fault: a row with a different number of fields, a date or
// number that cannot be read, a price that is not positive or above
// largest_price, a negative volume, an open or close outside the bar's
// low ... high, a date that repeats or breaks the order of the rows
// before, dates that no row tells day or month first.
BarFile read_bar_file(const std::string &path, DateFormat format = DateFormat::AUTO);
// The smallest price step that the file's prices use: 10^-d for the most
// decimals d of any price, at most 8 (prices written with more, such as
// computed ones, take 0.00000001).
double smallest_price_step(const BarFile &bars);
BarFile parse_bar_file(std::istream &in, const std::string &name,
                       DateFormat format = DateFormat::AUTO);

#endif
