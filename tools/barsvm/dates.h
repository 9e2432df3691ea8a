// Bar times: ISO dates and times or Unix seconds, read and written as UTC.
#ifndef BARSVM_TOOL_DATES_H
#define BARSVM_TOOL_DATES_H

#include <string>
#include <string_view>

// Reads "YYYY-MM-DD", optionally followed by 'T' or a space and "HH:MM" or
// "HH:MM:SS" (a fraction of a second and a final 'Z' are accepted), or a
// whole number of Unix seconds.  Returns false for anything else, including
// a month or day that does not exist.
bool parse_stamp(std::string_view text, double *seconds);

// Reads "HH:MM" or "HH:MM:SS" as seconds after midnight.
bool parse_time_of_day(std::string_view text, double *seconds);

// "YYYY-MM-DD", or "YYYY-MM-DD HH:MM" when with_time is set.
std::string format_stamp(double seconds, bool with_time);

#endif
