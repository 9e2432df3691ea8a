/*
 * Converts between text and seconds since 1970-01-01 UTC without the C library's time zone
 * functions. parse_stamp checks the fields, then joins a day count from days_from_civil to the
 * seconds from read_time; format_stamp goes the other way through civil_from_days. Both calendar
 * functions count years from March, which puts the leap day at the end of a year, and work in eras
 * of 400 years, or 146097 days.
 */
#include "dates.h"

#include <cmath>
#include <cstdio>

namespace {

// Reads exactly count digits; signs and spaces are refused, and *value is set only on success.
bool read_digits(std::string_view text, size_t at, size_t count, int *value)
{
    if (at + count > text.size())
        return false;
    int v = 0;
    for (size_t k = at; k < at + count; k++) {
        if (text[k] < '0' || text[k] > '9')
            return false;
        v = v * 10 + (text[k] - '0');
    }
    *value = v;
    return true;
}

bool is_leap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; parse_stamp tests that before it calls.
int days_in_month(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long long days_from_civil(int year, int month, int day)
{
    // January and February belong to the year before: 1970-01-01 becomes month 10, counted from
    // March as 0, of 1969.
    year -= month <= 2;
    // Integer division rounds towards zero, so the shift makes it round down for negative years.
    long long era = (year >= 0 ? year : year - 399) / 400;
    long long year_of_era = year - era * 400;
    // The days before each month, from March: April 1 gives (153 * 1 + 2) / 5 = 31, February 1
    // gives 337.
    long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01, so that date comes out as 0.
    return era * 146097 + day_of_era - 719468;
}

void civil_from_days(long long days, int *year, int *month, int *day)
{
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long day_of_era = days - era * 146097;
    // The corrections take out leap days before dividing by 365. Day 1460, the leap day ending the
    // first four years, gives 1459 / 365 = 3 and so stays in year 3.
    long long year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    long long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    long long mp = (5 * day_of_year + 2) / 153;
    *day = (int)(day_of_year - (153 * mp + 2) / 5 + 1);
    *month = (int)(mp < 10 ? mp + 3 : mp - 9);
    *year = (int)(year_of_era + era * 400 + (*month <= 2));
}

// "HH:MM" or "HH:MM:SS" with an optional fraction of a second; *used is the
// length read.
bool read_time(std::string_view text, double *seconds, size_t *used)
{
    int hour, minute, second = 0;
    // The size is tested before text[2] is read; the first read_digits only proves two characters.
    if (!read_digits(text, 0, 2, &hour) || text.size() < 5 || text[2] != ':' ||
        !read_digits(text, 3, 2, &minute))
        return false;
    size_t at = 5;
    double fraction = 0.0;
    if (at < text.size() && text[at] == ':') {
        if (!read_digits(text, at + 1, 2, &second))
            return false;
        at += 3;
        if (at < text.size() && text[at] == '.') {
            double scale = 0.1;
            size_t digits = 0;
            for (at++; at < text.size() && text[at] >= '0' && text[at] <= '9'; at++, digits++) {
                fraction += (text[at] - '0') * scale;
                scale /= 10.0;
            }
            // A point must be followed by at least one digit, so "09:30:00." is refused.
            if (digits == 0)
                return false;
        }
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    *seconds = hour * 3600.0 + minute * 60.0 + second + fraction;
    *used = at;
    return true;
}

}  // namespace

bool parse_time_of_day(std::string_view text, double *seconds)
{
    size_t used;
    // The time must fill the whole text. *seconds may be set even when trailing text makes this
    // false, so go by the return value.
    return read_time(text, seconds, &used) && used == text.size();
}

bool parse_stamp(std::string_view text, double *seconds)
{
    if (text.empty())
        return false;
    // Up to 12 digits alone are Unix seconds, so "20240105" is a count of seconds and not a date.
    bool all_digits = text.size() <= 12;
    for (char c : text)
        all_digits = all_digits && c >= '0' && c <= '9';
    if (all_digits) {
        double value = 0.0;
        for (char c : text)
            value = value * 10.0 + (c - '0');
        *seconds = value;
        return true;
    }
    int year, month, day;
    if (!read_digits(text, 0, 4, &year) || text.size() < 10 || text[4] != '-' ||
        !read_digits(text, 5, 2, &month) || text[7] != '-' || !read_digits(text, 8, 2, &day))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return false;
    double time = 0.0;
    size_t at = 10;
    if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
        size_t used;
        if (!read_time(text.substr(at + 1), &time, &used))
            return false;
        at += 1 + used;
        if (at < text.size() && text[at] == 'Z')
            at++;
    }
    if (at != text.size())
        return false;
    *seconds = (double)days_from_civil(year, month, day) * 86400.0 + time;
    return true;
}

std::string format_stamp(double seconds, bool with_time)
{
    long long whole = (long long)std::floor(seconds);
    // Rounds down for times before 1970: -1 gives day -1 and second 86399, which is 1969-12-31
    // 23:59.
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
