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

/* The value of the next line if it is keyword, a space and a value: 1 with
   *value and *length set, else 0. */
int header_value(struct line_reader *reader, const char *keyword, const char **value,
                 size_t *length)
{
    const char *line;
    size_t line_length;
    size_t keyword_length = strlen(keyword);
    if (!line_next(reader, &line, &line_length) || line_length <= keyword_length + 1 ||
        memcmp(line, keyword, keyword_length) != 0 || line[keyword_length] != ' ')
        return 0;
    *value = line + keyword_length + 1;
    *length = line_length - keyword_length - 1;
    return 1;
}

int same_text(const char *value, size_t length, const char *expected)
{
    return length == strlen(expected) && memcmp(value, expected, length) == 0;
}

/* The header of one section, its three lines as the file holds them. */
struct section_header {
    const char *method, *columns, *fingerprint;
    size_t method_length, columns_length, fingerprint_length;
    int column_count;
};

/* Reads a section's header; 0 when the next lines are none, or its column
   count is not a number from 1 to the most that a file of the largest size
   could hold. */
int section_header_read(struct line_reader *reader, struct section_header *header)
{
    if (!header_value(reader, "scaling_method", &header->method, &header->method_length) ||
        !header_value(reader, "columns", &header->columns, &header->columns_length) ||
        !header_value(reader, "model", &header->fingerprint, &header->fingerprint_length))
        return 0;
    long count = 0;
    for (size_t i = 0; i < header->columns_length; i++) {
        char c = header->columns[i];
        if (c < '0' || c > '9' || count > STATISTICS_FILE_SIZE_MAX)
            return 0;
        count = count * 10 + (c - '0');
    }
    if (count < 1 || count > STATISTICS_FILE_SIZE_MAX)
        return 0;
    header->column_count = (int)count;
    return 1;
}

/* Moves past count lines; 0 when the text ends first. */
int lines_skip(struct line_reader *reader, int count)
{
    const char *line;
    size_t length;
    for (int i = 0; i < count; i++)
        if (!line_next(reader, &line, &length))
            return 0;
    return 1;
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
                           unsigned long long model_fingerprint, const char *previous,
                           size_t previous_length)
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
    /* Line by line, so that the line ends are those of this file. */
    struct line_reader reader = {previous, previous_length, 0};
    const char *line;
    size_t length;
    while (previous_length > 0 && line_next(&reader, &line, &length))
        file_writer_printf(writer, "%.*s\n", (int)length, line);
}

int statistics_file_section(const char *text, size_t length,
                            unsigned long long model_fingerprint, const char **section,
                            size_t *section_length)
{
    char method[LINE_SIZE], columns[LINE_SIZE], fingerprint[LINE_SIZE];
    header_numbers(method, columns, fingerprint, 0, 0, model_fingerprint);
    struct line_reader reader = {text, length, 0};
    if (!line_is(&reader, title))
        return 0;
    for (;;) {
        size_t start = reader.at;
        struct section_header header;
        if (!section_header_read(&reader, &header) ||
            !lines_skip(&reader, header.column_count))
            return 0;
        if (same_text(header.fingerprint, header.fingerprint_length, fingerprint)) {
            *section = text + start;
            *section_length = reader.at - start;
            return 1;
        }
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
    if (!line_is(&reader, title))
        return STATISTICS_FILE_REFUSED;
    /* The section for this method, column count and model; the others are
       passed over. */
    for (;;) {
        struct section_header header;
        if (!section_header_read(&reader, &header))
            return STATISTICS_FILE_REFUSED;
        if (same_text(header.method, header.method_length, method) &&
            same_text(header.columns, header.columns_length, column_count) &&
            same_text(header.fingerprint, header.fingerprint_length, fingerprint))
            break;
        if (!lines_skip(&reader, header.column_count))
            return STATISTICS_FILE_REFUSED;
    }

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
    /* Nothing but the header of another section may follow the last
       column. */
    size_t end = reader.at;
    struct section_header next;
    if (end != length && !(section_header_read(&reader, &next) &&
                           lines_skip(&reader, next.column_count) && reader.at == length)) {
        scaling_statistics_free(statistics);
        return STATISTICS_FILE_REFUSED;
    }
    return 0;
}
