/*
 * Reads a text table of price bars into a BarFile, oldest bar first, and throws an input_error
 * that names the place at the first thing it cannot accept. parse_bar_file loads all lines, picks
 * the separator, then takes the columns from the shape of the first line if that is a bar, else
 * from its titles. Each later row is split, and add_bar reads its stamp and prices, checks them
 * and appends them. The date form is shared state: it is settled at the first bar, by a scan of
 * the rows if need be, and holds for the rest.
 */
#include "input/bar_file.h"

#include "cli/errors.h"
#include "system/paths.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

// The order matters: it indexes column_names, where and price, and columns_text lists the columns
// in it.
enum Column { DATE, TIME, OPEN, HIGH, LOW, CLOSE, VOLUME, COLUMN_COUNT };
const char *const column_names[COLUMN_COUNT] = {"date", "time",  "open",  "high",
                                                "low",  "close", "volume"};

struct Field {
    // Without its quotes and outer blanks but otherwise as written, so that errors can quote it.
    std::string text;
    long column;  // 1-based byte column where the field starts
};

// Spaces and tabs around a field are not part of it, except a tab that
// separates the fields.
bool is_blank(char c, char separator)
{
    // In a tab-separated file a tab ends a field, and skipping it as a blank would swallow empty
    // fields.
    return c == ' ' || (c == '\t' && separator != '\t');
}

std::string trimmed(const std::string &text, char separator)
{
    size_t begin = 0, end = text.size();
    while (begin < end && is_blank(text[begin], separator))
        begin++;
    while (end > begin && is_blank(text[end - 1], separator))
        end--;
    return text.substr(begin, end - begin);
}

std::string lower(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return text;
}

// Splits one line at `separator`; a field that starts with a double quote
// runs to the closing quote, "" standing for one quote inside it.
std::vector<Field> split_fields(const std::string &line, char separator, const std::string &name,
                                long line_number)
{
    std::vector<Field> fields;
    size_t at = 0;
    // Each pass reads one field, so an empty line gives one empty field and 1,2, gives three, the
    // last one empty.
    for (;;) {
        Field field;
        field.column = (long)at + 1;
        size_t start = at;
        while (at < line.size() && is_blank(line[at], separator))
            at++;
        // A quote opens a quoted field when nothing but blanks comes before it; in a"b it is plain
        // text.
        if (at < line.size() && line[at] == '"') {
            // Separators inside the quotes belong to the text, so "1,5" is one field even between
            // commas. At a doubled quote the loop steps over the first and adds the second.
            for (at++;; at++) {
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
            // Steps past the closing quote; from there to the next separator, blanks alone may
            // follow.
            for (at++; at < line.size() && line[at] != separator; at++)
                if (!is_blank(line[at], separator))
                    throw input_error(name, line_number, (long)at + 1, "text after a quoted field");
        } else {
            // Back to the field's start, since the blanks were skipped above just to look for a
            // quote; trimmed drops them again.
            at = start;
            while (at < line.size() && line[at] != separator)
                field.text += line[at++];
            field.text = trimmed(field.text, separator);
        }
        fields.push_back(field);
        if (at >= line.size())
            return fields;
        at++;  // the separator
    }
}

// Of comma, tab and semicolon, the one that splits the header into the
// most fields; a comma when none does.
char separator_of(const std::string &header)
{
    char best = ',';
    long most = 0;
    for (char separator : {',', '\t', ';'}) {
        long count = std::count(header.begin(), header.end(), separator);
        // Strictly more, so a tie keeps the earlier one in the list: comma, then tab, then
        // semicolon. Separators inside quotes are counted too.
        if (count > most) {
            most = count;
            best = separator;
        }
    }
    return best;
}

int column_of(const std::string &title)
{
    static const struct {
        const char *title;
        Column column;
    } names[] = {
        {"date", DATE},     {"datetime", DATE}, {"timestamp", DATE}, {"time", TIME},
        {"open", OPEN},     {"o", OPEN},        {"high", HIGH},      {"h", HIGH},
        {"low", LOW},       {"l", LOW},         {"close", CLOSE},    {"c", CLOSE},
        {"volume", VOLUME}, {"vol", VOLUME},    {"v", VOLUME},
    };
    std::string name = lower(title);
    // <DATE> has become <date> by now and turns into date, so bracketed titles use the same table.
    if (name.size() >= 2 && name.front() == '<' && name.back() == '>')
        name = name.substr(1, name.size() - 2);
    for (const auto &entry : names)
        if (name == entry.title)
            return entry.column;
    // An unknown title is no error: find_columns passes over it, so a file may have extra columns.
    return -1;
}

// The index of each known column in the header's fields, or -1.
void find_columns(const std::vector<Field> &header, const std::string &name,
                  int where[COLUMN_COUNT])
{
    for (int c = 0; c < COLUMN_COUNT; c++)
        where[c] = -1;
    for (size_t f = 0; f < header.size(); f++) {
        int column = column_of(header[f].text);
        if (column < 0)
            continue;
        // Two titles of the same meaning clash as well: a header with both date and timestamp is
        // refused.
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
    // A first column without a name holds the row names, the dates of a
    // series written by R's write.csv.
    if (where[DATE] < 0 && header[0].text.empty() && header.size() > 1)
        where[DATE] = 0;
    // Time and volume may be missing; their entries stay -1, and the code that reads them tests
    // for that.
    for (int c : {DATE, OPEN, HIGH, LOW, CLOSE})
        if (where[c] < 0)
            throw input_error(
                name, 1, 0,
                "the header names no " + std::string(column_names[c]) +
                    " column (it needs date, open, high, low and close)" +
                    (c == DATE ? "; if the file has no header line, its rows must hold date[, "
                                 "time], open, high, low, close[, volume] in that order"
                               : ""));
}

// A first line that is a bar, not a header: a date, then numbers (and a
// time after the date), as a trading terminal exports its history:
// date, time, open, high, low, close, volume (7 fields), date, open,
// high, low, close (5), and of 6 fields date, time, open, high, low,
// close when the second holds a colon, else date, open, high, low, close,
// volume.  Sets the columns and returns true for such a line.
bool headerless_columns(const std::vector<Field> &first, char separator, int where[COLUMN_COUNT])
{
    const size_t count = first.size();
    bool ambiguous = false;
    // AUTO with ambiguous set still means a date, one such as 01/02/2024 whose day and month
    // cannot be told apart yet, so it passes.
    if (count < 5 || count > 7 ||
        (detect_date_format(first[0].text, &ambiguous) == DateFormat::AUTO && !ambiguous))
        return false;
    const bool with_time =
        count == 7 || (count == 6 && first[1].text.find(':') != std::string::npos);
    double seconds;
    // A second field that should be a time but is not makes the line count as a header, which
    // find_columns then judges.
    if (with_time && !parse_time_of_day(first[1].text, &seconds))
        return false;
    for (size_t f = with_time ? 2 : 1; f < count; f++) {
        double value;
        std::string text = first[f].text;
        // Changes a copy, so the field keeps its text; a comma can be a decimal mark when it is
        // not the separator.
        if (separator != ',')
            std::replace(text.begin(), text.end(), ',', '.');
        // The number must use up the whole field, so a title or a text such as 1.5x makes the line
        // count as a header.
        auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || stop != text.data() + text.size())
            return false;
    }
    // where is first written after the last check, so a false return leaves it untouched.
    for (int c = 0; c < COLUMN_COUNT; c++)
        where[c] = -1;
    // f runs along the fields. Six fields with a time give date 0, time 1 and prices 2 ... 5,
    // leaving no volume; six without one give date 0, prices 1 ... 4 and volume 5.
    int f = 0;
    where[DATE] = f++;
    if (with_time)
        where[TIME] = f++;
    for (int c : {OPEN, HIGH, LOW, CLOSE})
        where[c] = f++;
    if ((size_t)f < count)
        where[VOLUME] = f;
    return true;
}

std::string columns_text(const int where[COLUMN_COUNT])
{
    std::string text;
    for (int c = 0; c < COLUMN_COUNT; c++)
        if (where[c] >= 0)
            text += (text.empty() ? "" : ", ") + std::string(column_names[c]);
    return text;
}

// The decimals of a price as written, trailing zeros left out: 4 for
// 1.2340, 2 for 101.25, 0 for 100.0, 3 for 1.5e-2.
int decimals_of(const std::string &text)
{
    const size_t e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    // strtol takes the sign too, so e-2 gives -2. Without an exponent the mantissa above is the
    // whole text.
    const long exponent =
        e == std::string::npos ? 0 : std::strtol(text.c_str() + e + 1, nullptr, 10);
    const size_t point = mantissa.find_first_of(".,");
    long digits = 0;
    if (point != std::string::npos) {
        size_t end = mantissa.size();
        // For 1.2340 the point is at 1 and end drops from 6 to 5, so 5 - 1 - 1 leaves 3 digits.
        while (end > point + 1 && mantissa[end - 1] == '0')
            end--;
        digits = (long)(end - point - 1);
    }
    // A negative exponent adds decimals and a positive one takes them away: 1.5e-2 gives 1 + 2 =
    // 3, while 1.5e3 gives 1 - 3 = -2, held at 0.
    return (int)std::clamp(digits - exponent, 0L, 99L);
}

// A row whose four prices are all "null" or empty, as web exports write
// the days they have no prices for.
bool has_no_prices(const std::vector<Field> &fields, const int where[COLUMN_COUNT])
{
    for (int c : {OPEN, HIGH, LOW, CLOSE}) {
        const std::string text = lower(fields[(size_t)where[c]].text);
        // One real price is enough to keep the row, and read_number then refuses the missing ones.
        if (!text.empty() && text != "null")
            return false;
    }
    return true;
}

double read_number(const Field &field, int column, bool decimal_comma, const std::string &name,
                   long line)
{
    std::string text = field.text;
    // One comma and no point make a decimal comma, so 1,25 is read as 1.25. In 1,234.5 or
    // 1,234,567 the commas stay, and the number is refused below rather than guessed at.
    if (decimal_comma && std::count(text.begin(), text.end(), ',') == 1 &&
        text.find('.') == std::string::npos)
        text[text.find(',')] = '.';
    const char *begin = text.data();
    const char *end = begin + text.size();
    // from_chars takes no leading plus, so it is stepped over.
    if (begin != end && *begin == '+')
        begin++;
    double value = 0.0;
    auto [stop, error] = std::from_chars(begin, end, value);
    // from_chars reads inf and nan as numbers, hence the test for a finite value; stop must reach
    // the end, so that 12abc fails.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        throw input_error(name, line, field.column,
                          std::string(column_names[column]) + ": \"" + field.text +
                              "\" is not a number");
    return value;
}

// The form of the file's dates, found from its first date; `settle` looks
// through the rows for a date that a field above 12 tells day or month
// first, when the first one could be either.
DateFormat auto_format(const Field &date, const std::function<DateFormat()> &settle,
                       const std::string &name, long line)
{
    bool ambiguous;
    DateFormat format = detect_date_format(date.text, &ambiguous);
    if (ambiguous)
        format = settle();
    if (format == DateFormat::AUTO && ambiguous)
        throw input_error(name, line, date.column,
                          "date: \"" + date.text +
                              "\" may be day or month first, and no date of the file has a day "
                              "above 12: say which with --date-format DD/MM/YYYY or "
                              "--date-format MM/DD/YYYY");
    // AUTO comes back when the text is no known date at all, and read_stamp reports that.
    return format;
}

double read_stamp(const Field &date, DateFormat *format, const std::function<DateFormat()> &settle,
                  const std::string &name, long line)
{
    // Runs until the form is known, at the first bar unless the caller gave one. format belongs to
    // the caller, so later rows skip this and must match the same form.
    if (*format == DateFormat::AUTO) {
        *format = auto_format(date, settle, name, line);
        if (*format == DateFormat::AUTO)
            throw input_error(name, line, date.column,
                              "date: \"" + date.text + "\" is not a date (" +
                                  date_format_text(DateFormat::AUTO) + ")");
    }
    double stamp;
    if (!parse_date(date.text, *format, &stamp))
        throw input_error(name, line, date.column,
                          "date: \"" + date.text + "\" is not a date of the form " +
                              date_format_text(*format));
    return stamp;
}

// A bar's prices after its fields have been read: each positive and not
// too large, the open and close within low ... high.
void check_prices(const std::vector<Field> &fields, const int where[COLUMN_COUNT],
                  const double price[COLUMN_COUNT], const std::string &name, long line)
{
    auto text = [&](int c) { return fields[(size_t)where[c]].text; };
    auto refuse = [&](int c, const std::string &why) {
        throw input_error(name, line, fields[(size_t)where[c]].column, why);
    };
    // The tests of each price come first, then high against low, so that open and close are
    // compared with a range that holds. refuse throws, so the first failure ends the checks.
    for (int c : {OPEN, HIGH, LOW, CLOSE}) {
        if (price[c] <= 0.0)
            refuse(c, std::string(column_names[c]) + ": " + text(c) + " is not a positive price");
        if (price[c] > largest_price)
            refuse(c, std::string(column_names[c]) + ": " + text(c) +
                          " is above the largest price taken, 1e15");
    }
    if (price[HIGH] < price[LOW])
        refuse(HIGH, "high " + text(HIGH) + " is below low " + text(LOW));
    for (int c : {OPEN, CLOSE}) {
        if (price[c] > price[HIGH])
            refuse(c, std::string(column_names[c]) + " " + text(c) + " is above high " +
                          text(HIGH));
        if (price[c] < price[LOW])
            refuse(c, std::string(column_names[c]) + " " + text(c) + " is below low " + text(LOW));
    }
}

// The stamp of a row, its time column added when the file has one.
double row_stamp(const std::vector<Field> &fields, const int where[COLUMN_COUNT],
                 DateFormat *format, const std::function<DateFormat()> &settle,
                 const std::string &name, long line)
{
    double stamp = read_stamp(fields[(size_t)where[DATE]], format, settle, name, line);
    if (where[TIME] >= 0) {
        const Field &time = fields[(size_t)where[TIME]];
        double seconds;
        if (!parse_time_of_day(time.text, &seconds))
            throw input_error(name, line, time.column,
                              "time: \"" + time.text + "\" is not a time (HH:MM[:SS] or HHMMSS)");
        // Both parts are in seconds, which the test against 86400 in add_bar relies on.
        stamp += seconds;
    }
    return stamp;
}

// The rows must run one way, oldest or newest first, without a repeat.
void check_order(BarFile &bars, double stamp, const Field &date, const std::string &name,
                 long line)
{
    if (bars.stamp.empty())
        return;
    double before = bars.stamp.back();
    // The second row sets the direction for the whole file. An equal stamp leaves newest_first
    // false and is then caught by the next test as a repeat.
    if (bars.stamp.size() == 1)
        bars.newest_first = stamp < before;
    if (bars.newest_first ? stamp >= before : stamp <= before)
        throw input_error(name, line, date.column,
                          "date " + date.text +
                              (stamp == before     ? " repeats the row before"
                               : bars.newest_first ? " is after the row before (the rows "
                                                     "above run newest first)"
                                                   : " is before the row before (the "
                                                     "rows above run oldest first)"));
}

// One row of fields, checked, added to the bars.
void add_bar(BarFile &bars, const std::vector<Field> &fields, const int where[COLUMN_COUNT],
             char separator, DateFormat *format, const std::function<DateFormat()> &settle,
             const std::string &name, long line)
{
    // Everything that can refuse the row runs before its first push_back, so the vectors keep
    // equal lengths; volume stays empty without a volume column.
    double stamp = row_stamp(fields, where, format, settle, name, line);
    bool decimal_comma = separator != ',';
    double price[COLUMN_COUNT];
    for (int c : {OPEN, HIGH, LOW, CLOSE}) {
        price[c] = read_number(fields[(size_t)where[c]], c, decimal_comma, name, line);
        // The price with the most decimals decides for the whole file, and smallest_price_step
        // turns that count into a step.
        bars.price_decimals =
            std::max(bars.price_decimals, decimals_of(fields[(size_t)where[c]].text));
    }
    check_prices(fields, where, price, name, line);
    // Must run before the stamp is added, as it compares with the last one stored.
    check_order(bars, stamp, fields[(size_t)where[DATE]], name, line);
    if (bars.has_volume) {
        const Field &field = fields[(size_t)where[VOLUME]];
        double volume = read_number(field, VOLUME, decimal_comma, name, line);
        if (volume < 0.0)
            throw input_error(name, line, field.column, "volume: " + field.text + " is negative");
        bars.volume.push_back(volume);
    }
    bars.stamp.push_back(stamp);
    bars.open.push_back(price[OPEN]);
    bars.high.push_back(price[HIGH]);
    bars.low.push_back(price[LOW]);
    bars.close.push_back(price[CLOSE]);
    // A day has 86400 seconds, so a remainder means a time other than midnight; one such bar marks
    // the whole file.
    bars.has_time = bars.has_time || std::fmod(stamp, 86400.0) != 0.0;
}

}  // namespace

BarFile parse_bar_file(std::istream &in, const std::string &name, DateFormat format)
{
    // The whole file first, so that the rows can say how their dates run.
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A UTF-8 byte order mark would otherwise become part of the first title, and a date
        // column there would not be recognised.
        if (lines.empty() && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        lines.push_back(line);
    }
    // Running out of lines sets the end and fail bits as a matter of course; bad tells a real read
    // error from that.
    if (in.bad())
        throw input_error(name, (long)lines.size(), 0, "cannot read the file");
    auto blank = [](const std::string &line) {
        return line.find_first_not_of(" \t") == std::string::npos;
    };
    size_t first = 0;
    while (first < lines.size() && blank(lines[first]))
        first++;
    if (first == lines.size())
        throw input_error(name, 0, 0, "the file is empty (it needs a header row and bars)");

    BarFile bars;
    const char separator = separator_of(lines[first]);
    const std::vector<Field> top = split_fields(lines[first], separator, name, (long)first + 1);
    const size_t field_count = top.size();
    int where[COLUMN_COUNT];
    if (headerless_columns(top, separator, where)) {
        bars.headerless = "no header line: read as " + columns_text(where);
    } else {
        find_columns(top, name, where);
        // Moves past a header alone: a first line without titles is itself a bar, and the loops
        // below must read it.
        first++;
    }
    bars.has_volume = where[VOLUME] >= 0;

    // Day or month first: the first date whose leading or middle field is
    // above 12 says which.
    const std::function<DateFormat()> settle = [&]() {
        // Rows of a wrong field count are passed over here, as where might point beyond their
        // fields; the main loop reports them with their own line number.
        for (size_t k = first; k < lines.size(); k++) {
            if (blank(lines[k]))
                continue;
            const std::vector<Field> fields = split_fields(lines[k], separator, name, (long)k + 1);
            DateFormat settled = fields.size() == field_count
                                     ? settle_day_or_month(fields[(size_t)where[DATE]].text)
                                     : DateFormat::AUTO;
            if (settled != DateFormat::AUTO)
                return settled;
        }
        return DateFormat::AUTO;
    };
    for (size_t k = first; k < lines.size(); k++) {
        const long line_number = (long)k + 1;
        if (blank(lines[k]))
            continue;
        std::vector<Field> fields = split_fields(lines[k], separator, name, line_number);
        if (fields.size() != field_count) {
            // Points at the first field too many, or just past the end of a line that is too
            // short.
            long column = fields.size() > field_count ? fields[field_count].column
                                                      : (long)lines[k].size() + 1;
            throw input_error(name, line_number, column,
                              std::to_string(fields.size()) + " fields where " +
                                  (bars.headerless.empty() ? "the header has "
                                                           : "the first line has ") +
                                  std::to_string(field_count));
        }
        // Comes before add_bar, so the date of a row without prices is neither read nor compared
        // with its neighbours.
        if (has_no_prices(fields, where)) {
            if (bars.skipped_rows++ == 0)
                bars.first_skipped_line = line_number;
            continue;
        }
        add_bar(bars, fields, where, separator, &format, settle, name, line_number);
    }
    if (bars.stamp.empty())
        throw input_error(name, (long)lines.size(), 0,
                          bars.skipped_rows > 0 ? "no bars with prices"
                                                : "no bars after the header row");
    // The result runs oldest first either way, and newest_first stays set as a record of the
    // file's own order. An empty volume is left as it is.
    if (bars.newest_first)
        for (std::vector<double> *values :
             {&bars.stamp, &bars.open, &bars.high, &bars.low, &bars.close, &bars.volume})
            std::reverse(values->begin(), values->end());
    return bars;
}

double smallest_price_step(const BarFile &bars)
{
    static const double steps[] = {1, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001, 1e-7, 1e-8};
    // The index is the number of decimals, so 2 gives 0.01. Anything above 8 is held at the last
    // entry, 1e-8.
    const int most = (int)(sizeof steps / sizeof steps[0]) - 1;
    return steps[std::min(bars.price_decimals, most)];
}

BarFile read_bar_file(const std::string &path, DateFormat format)
{
    // Binary mode gives the same bytes on each platform, and parse_bar_file strips the carriage
    // returns itself.
    std::ifstream in(path_of(path), std::ios::binary);
    if (!in)
        throw input_error(path, 0, 0, std::string("cannot open: ") + std::strerror(errno));
    return parse_bar_file(in, path, format);
}
