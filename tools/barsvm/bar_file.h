// Bars from a CSV file as data vendors export them, oldest bar first.
#ifndef BARSVM_TOOL_BAR_FILE_H
#define BARSVM_TOOL_BAR_FILE_H

#include <istream>
#include <string>
#include <vector>

// The bars in file order (oldest first); stamp in Unix seconds, UTC.
struct BarFile {
    std::vector<double> stamp, open, high, low, close, volume;
    bool has_volume = false;
    bool has_time = false;  // some stamp is not at midnight
};

// Reads a header row naming the columns date (or datetime, timestamp or
// time; a date column and a time column are joined), open, high, low, close
// and optionally volume, in any order and any case, then one bar per row.
// Fields are separated by commas or, when the header has semicolons and no
// comma, by semicolons; double quotes may enclose a field.  Other columns
// are ignored, empty lines skipped.  Throws InputError naming the line and
// column of the first fault: a row with a different number of fields, a
// date or number that cannot be read, a price that is not positive, a
// negative volume, a high below the low, a date not after the one before.
BarFile read_bar_file(const std::string &path);
BarFile parse_bar_file(std::istream &in, const std::string &name);

#endif
