#include "scaling/statistics_file.h"

#include "scaling/hex_double.h"
#include "scaling/matrix.h"

#include <stdio.h>
#include <string.h>

namespace {

const char title[] = "barsvm scaling statistics";
const int fingerprint_digits = 16;

/* Room for the longest header line: a keyword and a number. */
enum { LINE_SIZE = 64 };

/* The header's numbers as the file holds them: integers, in which printf
   puts no locale's separators, and the fingerprint in 16 hexadecimal
   digits. */
void header_numbers(char *method, char *columns, char *fingerprint, int scaling_method,
                    int column_count, unsigned long long model_fingerprint)
{
    snprintf(method, LINE_SIZE, "%d", scaling_method);
    snprintf(columns, LINE_SIZE, "%d", column_count);
    snprintf(fingerprint, LINE_SIZE, "%0*llx", fingerprint_digits, model_fingerprint);
}

/* A cursor over the file's text, one line at a time. */
struct line_reader {
    const char *text;
    size_t length;
    size_t at;
};

/* The next line, its LF or CR LF end taken off; 0 when no whole line is
   left, for a line without its LF is a file cut short. */
int line_next(struct line_reader *reader, const char **line, size_t *length)
{
    const char *start = reader->text + reader->at;
    const char *end = (const char *)memchr(start, '\n', reader->length - reader->at);
    if (end == NULL)
        return 0;
    reader->at += (size_t)(end - start) + 1;
    if (end > start && end[-1] == '\r')
        end--;
    *line = start;
    *length = (size_t)(end - start);
    return 1;
}

/* 1 when the next line is exactly expected. */
int line_is(struct line_reader *reader, const char *expected)
{
    const char *line;
    size_t length;
    return line_next(reader, &line, &length) && length == strlen(expected) &&
           memcmp(line, expected, length) == 0;
}

/* 1 when the next line is keyword, a space and exactly value. */
int header_is(struct line_reader *reader, const char *keyword, const char *value)
{
    char expected[LINE_SIZE];
    if (strlen(keyword) + 1 + strlen(value) >= sizeof expected)
        return 0;
    strcpy(expected, keyword);
    strcat(expected, " ");
    strcat(expected, value);
    return line_is(reader, expected);
}

/* Reads one column's line of field_count numbers into column j. */
int column_line_read(struct line_reader *reader, struct scaling_statistics *statistics, int j)
{
    const char *line;
    size_t length;
    if (!line_next(reader, &line, &length))
        return 0;
    size_t at = 0;
    for (int k = 0; k < statistics->field_count; k++) {
        if (k > 0) {
            if (at >= length || line[at] != '\t')
                return 0;
            at++;
        }
        size_t taken = hex_double_parse(line + at, length - at, &statistics->fields[k][j]);
        if (taken == 0)
            return 0;
        at += taken;
    }
    return at == length;
}

}  // namespace

void statistics_file_write(struct file_writer *writer, const struct scaling_statistics *statistics,
                           unsigned long long model_fingerprint)
{
    char method[LINE_SIZE], columns[LINE_SIZE], fingerprint[LINE_SIZE];
    header_numbers(method, columns, fingerprint, statistics->scaling_method,
                   statistics->columns, model_fingerprint);
    file_writer_printf(writer, "%s\nscaling_method %s\ncolumns %s\nmodel %s\n", title, method,
                       columns, fingerprint);
    for (int j = 0; j < statistics->columns; j++)
        for (int k = 0; k < statistics->field_count; k++) {
            char number[HEX_DOUBLE_SIZE];
            hex_double_format(number, statistics->fields[k][j]);
            file_writer_puts(writer, number);
            file_writer_puts(writer, k + 1 < statistics->field_count ? "\t" : "\n");
        }
}

int statistics_file_parse(const char *text, size_t length, int scaling_method, int columns,
                          unsigned long long model_fingerprint,
                          struct scaling_statistics *statistics)
{
    statistics->scaling_method = scaling_method;
    statistics->columns = columns;
    statistics->field_count = scaling_field_count(scaling_method);
    for (int k = 0; k < SCALING_FIELDS_MAX; k++)
        statistics->fields[k] = NULL;
    if (statistics->field_count == 0 || columns < 1)
        return STATISTICS_FILE_REFUSED;

    char method[LINE_SIZE], column_count[LINE_SIZE], fingerprint[LINE_SIZE];
    header_numbers(method, column_count, fingerprint, scaling_method, columns,
                   model_fingerprint);
    struct line_reader reader = {text, length, 0};
    if (!line_is(&reader, title) || !header_is(&reader, "scaling_method", method) ||
        !header_is(&reader, "columns", column_count) ||
        !header_is(&reader, "model", fingerprint))
        return STATISTICS_FILE_REFUSED;

    for (int k = 0; k < statistics->field_count; k++) {
        statistics->fields[k] = (dvec)array_alloc((size_t)columns, sizeof(double));
        if (statistics->fields[k] == NULL) {
            scaling_statistics_free(statistics);
            return STATISTICS_FILE_NO_MEMORY;
        }
    }
    for (int j = 0; j < columns; j++)
        if (!column_line_read(&reader, statistics, j)) {
            scaling_statistics_free(statistics);
            return STATISTICS_FILE_REFUSED;
        }
    /* Nothing may follow the last column. */
    if (reader.at != length) {
        scaling_statistics_free(statistics);
        return STATISTICS_FILE_REFUSED;
    }
    return 0;
}
