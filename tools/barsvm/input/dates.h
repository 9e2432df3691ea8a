// Bar times: the date forms that vendors export, read as UTC seconds, and
// written back as ISO dates.
#ifndef BARSVM_TOOL_INPUT_DATES_H
#define BARSVM_TOOL_INPUT_DATES_H

#include <string>
#include <string_view>

// How a file writes its dates.  Every calendar form may be followed by 'T'
// or a space and a time HH:MM[:SS[.fraction]], and the time by an offset
// from UTC (Z, +HH, +HH:MM or +HHMM, or the same with '-').
enum class DateFormat {
    AUTO,          // found from the first row: any form below but day or month first
    YEAR_FIRST,    // YYYY-MM-DD, also with '/' or '.' between (then 1 or 2 digits)
    YYYYMMDD,      // eight digits
    DAY_FIRST,     // DD/MM/YYYY, also with '.' or '-' between
    MONTH_FIRST,   // MM/DD/YYYY, also with '.' or '-' between
    SECONDS,       // whole seconds since 1970-01-01 UTC
    MILLISECONDS,  // whole milliseconds since then
};

// The names that --date-format takes, for its help: "auto", "YYYY-MM-DD",
// "YYYYMMDD", "DD/MM/YYYY", "MM/DD/YYYY", "seconds" and "milliseconds".
extern const char *const date_format_names;

// Reads a --date-format value (in any case); false for anything else.
bool parse_date_format(std::string_view text, DateFormat *format);

// The form that AUTO takes for a file whose first date is `text`, or AUTO
// when it has none; *ambiguous is set for a date whose day and month could
// be either way round (08/09/2004), which needs --date-format.
DateFormat detect_date_format(std::string_view text, bool *ambiguous);

// For a date that may be day or month first (see detect_date_format):
// DAY_FIRST when its leading field is above 12 (27.02.2004), MONTH_FIRST
// when its middle one is (2/27/2003), else AUTO.
DateFormat settle_day_or_month(std::string_view text);

// Reads `text` in `format` (not AUTO) as seconds since 1970-01-01 UTC.
// Returns false for anything else, including a month or day that does not
// exist.
bool parse_date(std::string_view text, DateFormat format, double *seconds);

// How `format` is written, for the line that refuses a date.
const char *date_format_text(DateFormat format);

// Reads "HH:MM", "HH:MM:SS" or "HHMMSS" as seconds after midnight.
bool parse_time_of_day(std::string_view text, double *seconds);

// "YYYY-MM-DD", or "YYYY-MM-DD HH:MM" when with_time is set.
std::string format_stamp(double seconds, bool with_time);

#endif
