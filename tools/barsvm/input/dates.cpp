/*
 * Turns date and time text into seconds since 1970 in UTC, and such seconds back into ISO text. A
 * caller that starts without a known form passes a date to detect_date_format and, when that
 * reports it ambiguous, to settle_day_or_month; parse_date needs the form they find, since it
 * refuses AUTO. parse_date checks the shape, then that the day exists, then converts it to a day
 * count and adds the time of day less its UTC offset. The small readers share a cursor into the
 * text and move it forward as they accept characters, so leftover text can be refused at the end.
 * Failure is reported by a false result or by AUTO, not by an exception.
 */
#include "input/dates.h"

#include <cmath>
#include <cstdio>

const char *const date_format_names =
    "auto, YYYY-MM-DD, YYYYMMDD, DD/MM/YYYY, MM/DD/YYYY, seconds or milliseconds";

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads `least` to `most` digits at text[*at], moving *at past them.
bool read_digits(std::string_view text, size_t *at, size_t least, size_t most, int *value)
{
    size_t k = *at;
    int v = 0;
    while (k < text.size() && k - *at < most && is_digit(text[k]))
        v = v * 10 + (text[k++] - '0');
    if (k - *at < least)
        return false;
    *at = k;
    *value = v;
    return true;
}

bool read_separator(std::string_view text, size_t *at, const char *allowed, char *separator)
{
    if (*at >= text.size())
        return false;
    // The character found is handed back so that the caller can demand the same one again later in
    // the date.
    for (const char *c = allowed; *c != '\0'; c++)
        if (text[*at] == *c) {
            *separator = *c;
            (*at)++;
            return true;
        }
    return false;
}

bool is_leap(int year)
{
    // Century years are leap only when 400 divides them: 2000 is, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool day_exists(int year, int month, int day)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked first, because it indexes the table below.
    if (month < 1 || month > 12 || day < 1)
        return false;
    return day <= (month == 2 && is_leap(year) ? 29 : days[month - 1]);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long long days_from_civil(int year, int month, int day)
{
    // Years are counted from March, so a leap day falls at the very end of one; January and
    // February belong to the year before.
    year -= month <= 2;
    // Division truncates toward zero, so negative years are shifted to round down: January of year
    // 0000 becomes year -1, which must land in era -1.
    long long era = (year >= 0 ? year : year - 399) / 400;
    long long year_of_era = year - era * 400;
    // The fraction yields the days before each month counted from March: for April, (153 * 1 + 2)
    // / 5 = 31, the length of March.
    long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // An era of 400 years has 146097 days, and 719468 moves day zero to 1970-01-01. That date
    // gives era 4 and day 135080 of it: 584388 + 135080 - 719468 = 0.
    return era * 146097 + day_of_era - 719468;
}

// The inverse of days_from_civil, using the same years that begin in March.
void civil_from_days(long long days, int *year, int *month, int *day)
{
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long day_of_era = days - era * 146097;
    // The corrections take out leap days before dividing by 365. Day 1460 is the 29 February that
    // ends year 3 of the era; without them it would count as the first day of year 4.
    long long year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    long long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Months count from March as 0, so 10 and 11 are January and February, and the year goes up by
    // one for them. Day 306 gives (1530 + 2) / 153 = 10, January, and day 306 - 306 + 1 = 1.
    long long mp = (5 * day_of_year + 2) / 153;
    *day = (int)(day_of_year - (153 * mp + 2) / 5 + 1);
    *month = (int)(mp < 10 ? mp + 3 : mp - 9);
    *year = (int)(year_of_era + era * 400 + (*month <= 2));
}

// "HH:MM" or "HH:MM:SS" with an optional fraction of a second; *used is the
// length read.
bool read_time(std::string_view text, double *seconds, size_t *used)
{
    size_t at = 0;
    int hour, minute, second = 0;
    // The hour needs two digits, so 9:30 is refused and 09:30 read.
    if (!read_digits(text, &at, 2, 2, &hour) || at >= text.size() || text[at++] != ':' ||
        !read_digits(text, &at, 2, 2, &minute))
        return false;
    double fraction = 0.0;
    if (at < text.size() && text[at] == ':') {
        at++;
        if (!read_digits(text, &at, 2, 2, &second))
            return false;
        if (at < text.size() && text[at] == '.') {
            double scale = 0.1;
            size_t digits = 0;
            for (at++; at < text.size() && is_digit(text[at]); at++, digits++) {
                fraction += (text[at] - '0') * scale;
                scale /= 10.0;
            }
            // A point must have at least one digit after it.
            if (digits == 0)
                return false;
        }
    }
    // Second 60 is refused, so a leap second cannot be read.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    *seconds = hour * 3600.0 + minute * 60.0 + second + fraction;
    *used = at;
    return true;
}

// What may follow a calendar date at text[at]: nothing, or 'T' or a space,
// a time and an optional offset from UTC.  Adds the time, as UTC, to
// *seconds.
bool read_time_and_offset(std::string_view text, size_t at, double *seconds)
{
    if (at == text.size())
        return true;
    if (text[at] != 'T' && text[at] != ' ')
        return false;
    double time;
    size_t used;
    // at is below the size here, so substr is valid even when nothing follows the T; read_time
    // then refuses the empty text.
    if (!read_time(text.substr(at + 1), &time, &used))
        return false;
    at += 1 + used;
    double offset = 0.0;
    if (at < text.size() && text[at] == 'Z') {
        at++;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        double sign = text[at++] == '-' ? -1.0 : 1.0;
        int hours, minutes = 0;
        if (!read_digits(text, &at, 2, 2, &hours))
            return false;
        bool colon = at < text.size() && text[at] == ':';
        at += colon;
        // After a colon the minutes are required; without one they are read only if text remains.
        // So +02, +0230 and +02:30 pass, and +02: does not.
        if ((colon || at < text.size()) && !read_digits(text, &at, 2, 2, &minutes))
            return false;
        if (hours > 14 || minutes > 59)
            return false;
        offset = sign * (hours * 3600.0 + minutes * 60.0);
    }
    // Anything left over refuses the whole date. The offset is subtracted to reach UTC:
    // 10:00+02:00 is 36000 - 7200 = 28800, or 08:00.
    if (at != text.size())
        return false;
    *seconds += time - offset;
    return true;
}

// The calendar date at the start of `text` in one of the calendar forms;
// *at is moved past it.
bool read_calendar(std::string_view text, DateFormat format, int *year, int *month, int *day,
                   size_t *at)
{
    char first, second;
    switch (format) {
    case DateFormat::YEAR_FIRST: {
        if (!read_digits(text, at, 4, 4, year) || !read_separator(text, at, "-/.", &first))
            return false;
        // ISO's dashes take two digits each; the other forms one or two.
        size_t least = first == '-' ? 2 : 1;
        // Both separators must match, so 2004-02/27 is refused.
        return read_digits(text, at, least, 2, month) &&
               read_separator(text, at, "-/.", &second) && second == first &&
               read_digits(text, at, least, 2, day);
    }
    case DateFormat::YYYYMMDD:
        return read_digits(text, at, 4, 4, year) && read_digits(text, at, 2, 2, month) &&
               read_digits(text, at, 2, 2, day);
    case DateFormat::DAY_FIRST:
    case DateFormat::MONTH_FIRST: {
        // Pointing at the outputs in the order written lets one reading serve both forms.
        int *leading = format == DateFormat::DAY_FIRST ? day : month;
        int *middle = format == DateFormat::DAY_FIRST ? month : day;
        return read_digits(text, at, 1, 2, leading) && read_separator(text, at, "/.-", &first) &&
               read_digits(text, at, 1, 2, middle) && read_separator(text, at, "/.-", &second) &&
               second == first && read_digits(text, at, 4, 4, year);
    }
    default:
        return false;
    }
}

// A whole number of up to 15 digits (milliseconds reach 13 digits in 2286).
bool read_count(std::string_view text, double *value)
{
    // Numbers of 15 digits stay below 2^53, so the double holds them exactly. No sign is accepted,
    // so counts cannot reach before 1970.
    if (text.empty() || text.size() > 15)
        return false;
    double v = 0.0;
    for (char c : text) {
        if (!is_digit(c))
            return false;
        v = v * 10.0 + (c - '0');
    }
    *value = v;
    return true;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return out;
}

}  // namespace

bool parse_date_format(std::string_view text, DateFormat *format)
{
    // The names are in lower case because the input is lowered before comparing; an entry with a
    // capital would never match.
    static const struct {
        const char *name;
        DateFormat format;
    } names[] = {
        {"auto", DateFormat::AUTO},           {"yyyy-mm-dd", DateFormat::YEAR_FIRST},
        {"yyyy/mm/dd", DateFormat::YEAR_FIRST}, {"yyyymmdd", DateFormat::YYYYMMDD},
        {"dd/mm/yyyy", DateFormat::DAY_FIRST},  {"mm/dd/yyyy", DateFormat::MONTH_FIRST},
        {"seconds", DateFormat::SECONDS},       {"milliseconds", DateFormat::MILLISECONDS},
    };
    std::string name = lower(text);
    for (const auto &entry : names)
        if (name == entry.name) {
            *format = entry.format;
            return true;
        }
    return false;
}

DateFormat detect_date_format(std::string_view text, bool *ambiguous)
{
    *ambiguous = false;
    double count, seconds;
    if (read_count(text, &count)) {
        // Eight digits are a date only if that day exists: 20040227 is one, while 20041350 has
        // month 13 and is taken as seconds.
        if (text.size() == 8 && parse_date(text, DateFormat::YYYYMMDD, &seconds))
            return DateFormat::YYYYMMDD;
        // 1e11 seconds is the year 5138; 1e11 milliseconds is 1973.
        return count >= 1e11 ? DateFormat::MILLISECONDS : DateFormat::SECONDS;
    }
    size_t at = 0;
    int year, month, day;
    // Four digits and a separator are enough to choose the form; parse_date checks the rest.
    if (text.size() > 4 && is_digit(text[0]) && is_digit(text[1]) && is_digit(text[2]) &&
        is_digit(text[3]) && (text[4] == '-' || text[4] == '/' || text[4] == '.'))
        return DateFormat::YEAR_FIRST;
    // Only the shape counts, so 27.02.2004 is flagged as well, and settle_day_or_month can then
    // decide it.
    if (read_calendar(text, DateFormat::DAY_FIRST, &year, &month, &day, &at))
        *ambiguous = true;
    return DateFormat::AUTO;
}

DateFormat settle_day_or_month(std::string_view text)
{
    size_t at = 0;
    int year, leading, middle;
    // Read as day first, the leading field lands in the day and the middle one in the month.
    // 2/27/2003 gives 2 and 27, hence month first.
    if (!read_calendar(text, DateFormat::DAY_FIRST, &year, &middle, &leading, &at))
        return DateFormat::AUTO;
    return leading > 12 ? DateFormat::DAY_FIRST
           : middle > 12 ? DateFormat::MONTH_FIRST
                         : DateFormat::AUTO;
}

bool parse_date(std::string_view text, DateFormat format, double *seconds)
{
    double count;
    if (format == DateFormat::SECONDS || format == DateFormat::MILLISECONDS) {
        if (!read_count(text, &count))
            return false;
        *seconds = format == DateFormat::SECONDS ? count : count / 1000.0;
        return true;
    }
    int year, month, day;
    size_t at = 0;
    // The order matters: day_exists may look at the fields only once read_calendar has filled them
    // all.
    if (!read_calendar(text, format, &year, &month, &day, &at) || !day_exists(year, month, day))
        return false;
    double value = (double)days_from_civil(year, month, day) * 86400.0;
    if (!read_time_and_offset(text, at, &value))
        return false;
    *seconds = value;
    return true;
}

const char *date_format_text(DateFormat format)
{
    switch (format) {
    case DateFormat::YEAR_FIRST:
        return "YYYY-MM-DD (or YYYY/MM/DD), with an optional time HH:MM[:SS] and offset";
    case DateFormat::YYYYMMDD: return "YYYYMMDD";
    case DateFormat::DAY_FIRST: return "DD/MM/YYYY";
    case DateFormat::MONTH_FIRST: return "MM/DD/YYYY";
    case DateFormat::SECONDS: return "whole seconds since 1970";
    case DateFormat::MILLISECONDS: return "whole milliseconds since 1970";
    default:
        return "YYYY-MM-DD with an optional time HH:MM[:SS] and offset, YYYY/MM/DD, YYYYMMDD, "
               "or seconds or milliseconds since 1970";
    }
}

bool parse_time_of_day(std::string_view text, double *seconds)
{
    size_t used, at = 0;
    int hour, minute, second;
    // The form without colons is tried first; six characters that are not all digits fall through
    // to read_time.
    if (text.size() == 6 && read_digits(text, &at, 2, 2, &hour) &&
        read_digits(text, &at, 2, 2, &minute) && read_digits(text, &at, 2, 2, &second)) {
        if (hour > 23 || minute > 59 || second > 59)
            return false;
        *seconds = hour * 3600.0 + minute * 60.0 + second;
        return true;
    }
    // read_time stops after the part it understands, so the length used must cover the whole text.
    return read_time(text, seconds, &used) && used == text.size();
}

std::string format_stamp(double seconds, bool with_time)
{
    long long whole = (long long)std::floor(seconds);
    // Rounds down for times before 1970 too: -1 gives day -1 and 86399 seconds into it, which
    // prints as 1969-12-31 23:59.
    long long days = whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400);
    long long in_day = whole - days * 86400;
    int year, month, day;
    civil_from_days(days, &year, &month, &day);
    char text[32];
    if (with_time)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day,
                      (int)(in_day / 3600), (int)(in_day % 3600 / 60));
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}
