/*
 * Reads CSV text into parallel vectors, one entry per bar, in a single pass that stops at the
 * first fault. read_bar_file opens the path and hands the stream to parse_bar_file, which splits
 * the first non-blank line as the header and lets find_columns map the known titles to field
 * indexes. Later rows are split with the same separator and read through that map. A row is
 * appended only after its last check has passed, so the vectors keep equal lengths, except that
 * volume stays empty without a volume column.
 */
#include "bar_file.h"

#include "dates.h"
#include "input_error.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>

namespace {

// These values index column_names, the header map and a row's prices, so the order here and in
// column_names must match. DATE comes first because the title search in find_columns starts at
// TIME, dates having aliases of their own.
enum Column { DATE, TIME, OPEN, HIGH, LOW, CLOSE, VOLUME, COLUMN_COUNT };
const char *const column_names[COLUMN_COUNT] = {"date", "time",  "open",  "high",
                                                "low",  "close", "volume"};

struct Field {
    std::string text;
    long column;  // 1-based byte column where the field starts
};

// Only A to Z are folded, whatever the locale; other bytes pass unchanged, and blank text gives an
// empty string.
std::string lower_trimmed(const std::string &text)
{
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    std::string out = begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return out;
}

// Splits one line at `separator`; a field that starts with a double quote
// runs to the closing quote, "" standing for one quote inside it.
std::vector<Field> split_fields(const std::string &line, char separator, const std::string &name,
                                long line_number)
{
    // At least one field comes back, and a separator at the end of the line opens one more, empty
    // field: 1,2, gives "1", "2" and "".
    std::vector<Field> fields;
    size_t at = 0;
    for (;;) {
        Field field;
        field.column = (long)at + 1;
        size_t start = at;
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            at++;
        if (at < line.size() && line[at] == '"') {
            for (at++;; at++) {
                // The line was already cut at its newline, so a quoted field cannot run on to the
                // next line; it is refused here as unclosed.
                if (at >= line.size())
                    throw input_error(name, line_number, (long)start + 1,
                                      "a quoted field has no closing quote");
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"')
                        at++;
                    else
                        break;
                }
                field.text += line[at];
            }
            for (at++; at < line.size() && line[at] != separator; at++)
                if (line[at] != ' ' && line[at] != '\t')
                    throw input_error(name, line_number, (long)at + 1, "text after a quoted field");
        } else {
            // Blanks were skipped only to look for an opening quote. Starting over from the
            // field's first byte makes a quote further in an ordinary character.
            at = start;
            while (at < line.size() && line[at] != separator)
                field.text += line[at++];
            size_t end = field.text.find_last_not_of(" \t");
            size_t begin = field.text.find_first_not_of(" \t");
            field.text =
                begin == std::string::npos ? "" : field.text.substr(begin, end - begin + 1);
        }
        fields.push_back(field);
        if (at >= line.size())
            return fields;
        at++;  // the separator
    }
}

// The index of each known column in the header's fields, or -1.
void find_columns(const std::vector<Field> &header, const std::string &name,
                  int where[COLUMN_COUNT])
{
    for (int c = 0; c < COLUMN_COUNT; c++)
        where[c] = -1;
    for (size_t f = 0; f < header.size(); f++) {
        std::string title = lower_trimmed(header[f].text);
        int column = -1;
        if (title == "date" || title == "datetime" || title == "timestamp")
            column = DATE;
        else if (title == "vol")
            column = VOLUME;
        else
            for (int c = TIME; c < COLUMN_COUNT; c++)
                if (title == column_names[c])
                    column = c;
        if (column < 0)
            continue;
        // Aliases share one slot, so a date and a timestamp column together are refused, as are
        // vol and volume; unknown titles were passed over above and may repeat.
        if (where[column] >= 0)
            throw input_error(name, 1, header[f].column,
                              "a second " + std::string(column_names[column]) + " column");
        where[column] = (int)f;
    }
    // A time column alone carries the whole stamp.
    if (where[DATE] < 0 && where[TIME] >= 0) {
        where[DATE] = where[TIME];
        where[TIME] = -1;
    }
    for (int c : {DATE, OPEN, HIGH, LOW, CLOSE})
        if (where[c] < 0)
            throw input_error(name, 1, 0,
                              "the header names no " + std::string(column_names[c]) +
                                  " column (it needs date, open, high, low and close)");
}

double read_number(const Field &field, int column, const std::string &name, long line)
{
    const char *begin = field.text.data();
    const char *end = begin + field.text.size();
    if (begin != end && *begin == '+')
        begin++;
    double value = 0.0;
    auto [stop, error] = std::from_chars(begin, end, value);
    // from_chars ignores the locale and stops at the first byte it cannot use, so 1.2x fails on
    // `stop`; it also reads inf and nan, which isfinite refuses.
    if (field.text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        throw input_error(name, line, field.column,
                          std::string(column_names[column]) + ": \"" + field.text +
                              "\" is not a number");
    return value;
}

}  // namespace

BarFile parse_bar_file(std::istream &in, const std::string &name)
{
    std::string line;
    long line_number = 0;
    char separator = ',';
    std::vector<Field> header;
    int where[COLUMN_COUNT];
    BarFile bars;

    while (std::getline(in, line)) {
        line_number++;
        // The file is opened in binary, so a line ended by CR LF still carries its CR here on
        // every platform.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A UTF-8 byte order mark would otherwise stick to the first title and hide that column.
        if (line_number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        // An empty header means none has been read yet; split_fields returns at least one field,
        // so this branch runs once.
        if (header.empty()) {
            if (line.find(',') == std::string::npos && line.find(';') != std::string::npos)
                separator = ';';
            header = split_fields(line, separator, name, line_number);
            find_columns(header, name, where);
            bars.has_volume = where[VOLUME] >= 0;
            continue;
        }
        std::vector<Field> fields = split_fields(line, separator, name, line_number);
        if (fields.size() != header.size()) {
            // Points at the first surplus field, or one past the line's end when fields are
            // missing: a short row of 20 bytes gives column 21.
            long column = fields.size() > header.size() ? fields[header.size()].column
                                                        : (long)line.size() + 1;
            throw input_error(name, line_number, column,
                              std::to_string(fields.size()) + " fields where the header has " +
                                  std::to_string(header.size()));
        }
        const Field &date = fields[(size_t)where[DATE]];
        double stamp;
        if (!parse_stamp(date.text, &stamp))
            throw input_error(name, line_number, date.column,
                              "date: \"" + date.text +
                                  "\" is not a date (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or "
                                  "Unix seconds)");
        if (where[TIME] >= 0) {
            const Field &time = fields[(size_t)where[TIME]];
            double seconds;
            if (!parse_time_of_day(time.text, &seconds))
                throw input_error(name, line_number, time.column,
                                  "time: \"" + time.text + "\" is not a time (HH:MM[:SS])");
            stamp += seconds;
        }
        // Sized for the whole enum so that Column values index it directly; only the four price
        // slots are filled.
        double price[COLUMN_COUNT];
        for (int c : {OPEN, HIGH, LOW, CLOSE}) {
            const Field &field = fields[(size_t)where[c]];
            price[c] = read_number(field, c, name, line_number);
            if (price[c] <= 0.0)
                throw input_error(name, line_number, field.column,
                                  std::string(column_names[c]) + ": " + field.text +
                                      " is not a positive price");
        }
        if (price[HIGH] < price[LOW])
            throw input_error(name, line_number, fields[(size_t)where[HIGH]].column,
                              "high " + fields[(size_t)where[HIGH]].text + " is below low " +
                                  fields[(size_t)where[LOW]].text);
        // Accepted stamps rise strictly, so the last one is the latest so far and one comparison
        // finds both a repeat and a step back.
        if (!bars.stamp.empty() && stamp <= bars.stamp.back())
            throw input_error(name, line_number, date.column,
                              "date " + date.text +
                                  (stamp == bars.stamp.back() ? " repeats the row before"
                                                              : " is before the row before") +
                                  " (bars must be oldest first)");
        if (bars.has_volume) {
            const Field &field = fields[(size_t)where[VOLUME]];
            double volume = read_number(field, VOLUME, name, line_number);
            if (volume < 0.0)
                throw input_error(name, line_number, field.column,
                                  "volume: " + field.text + " is negative");
            // No check follows this line, so a refused row leaves nothing half appended.
            bars.volume.push_back(volume);
        }
        bars.stamp.push_back(stamp);
        bars.open.push_back(price[OPEN]);
        bars.high.push_back(price[HIGH]);
        bars.low.push_back(price[LOW]);
        bars.close.push_back(price[CLOSE]);
        // Once a stamp is off midnight the flag stays set: 90000 leaves 3600 after whole days of
        // 86400, while 172800 leaves 0.
        bars.has_time = bars.has_time || std::fmod(stamp, 86400.0) != 0.0;
    }
    // A read error ends the loop just as the end of the file does, so it is told apart first;
    // otherwise a failed read could pass for an empty or shorter file.
    if (in.bad())
        throw input_error(name, line_number, 0, "cannot read the file");
    if (header.empty())
        throw input_error(name, 0, 0, "the file is empty (it needs a header row and bars)");
    if (bars.stamp.empty())
        throw input_error(name, line_number, 0, "no bars after the header row");
    return bars;
}

BarFile read_bar_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw input_error(path, 0, 0, std::string("cannot open: ") + std::strerror(errno));
    return parse_bar_file(in, path);
}
