#include "libsvm/libsvm_stdio.h"

#include "base/number_text.h"
#include "platform/platform.h"

#include <limits.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

namespace {

struct thread_value current_input = THREAD_VALUE_INIT;

struct libsvm_input *input_current(void)
{
    return static_cast<struct libsvm_input *>(thread_value_get(&current_input));
}

/* The stream that stands for an input: its address, which no FILE has. */
FILE *input_stream(struct libsvm_input *input)
{
    return reinterpret_cast<FILE *>(input);
}

/* The calling thread's input when stream stands for it, else null. */
struct libsvm_input *input_of(FILE *stream)
{
    struct libsvm_input *input = input_current();
    return input != NULL && stream == input_stream(input) ? input : NULL;
}

}  // namespace

int libsvm_input_set(struct libsvm_input *input, struct libsvm_input **before)
{
    // Fetched before the set replaces it; on failure *before stays unwritten.
    struct libsvm_input *held = input_current();
    if (thread_value_set(&current_input, input) != 0)
        return -1;
    if (before != NULL)
        *before = held;
    return 0;
}

char *libsvm_setlocale(int, const char *)
{
    return NULL;
}

int libsvm_fprintf(FILE *stream, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int length = text_vprint(stream, format, arguments);
    va_end(arguments);
    return length;
}

int libsvm_vsnprintf(char *text, size_t size, const char *format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    int length = text_vformat(text, size, format, arguments);
    if (length < 0)
        length = vsnprintf(text, size, format, copy);
    va_end(copy);
    return length;
}

namespace {

int is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/* Puts back the character c that libsvm_getc has just read. */
void unread(FILE *stream, int c)
{
    struct libsvm_input *input = input_of(stream);
    if (input != NULL)
        input->position--;
    else
        ungetc(c, stream);
}

/* The next word of stream, after white space, in word (size characters,
   the zero included); the character after it stays in the stream.  0 when
   the stream ends first, or the word does not fit. */
int word_read(FILE *stream, char *word, size_t size)
{
    int c;
    do
        c = libsvm_getc(stream);
    while (is_space(c));
    size_t length = 0;
    while (c != EOF && !is_space(c)) {
        if (length + 1 >= size)
            return 0;
        word[length++] = (char)c;
        c = libsvm_getc(stream);
    }
    if (c != EOF)
        unread(stream, c);
    word[length] = '\0';
    return length > 0;
}

}  // namespace

int libsvm_fscanf(FILE *stream, const char *format, void *target)
{
    /* libsvm's buffer for "%80s" holds 81 characters; a number of a model
       file is at most 24 characters long. */
    if (strcmp(format, "%80s") == 0)
        return word_read(stream, static_cast<char *>(target), 81);
    char word[64];
    if (!word_read(stream, word, sizeof word))
        return 0;
    char *end;
    if (strcmp(format, "%lf") == 0) {
        double value = number_parse(word, &end);
        if (end == word || *end != '\0')
            return 0;
        *static_cast<double *>(target) = value;
        return 1;
    }
    if (strcmp(format, "%d") == 0) {
        long value = strtol(word, &end, 10);
        if (end == word || *end != '\0' || value < INT_MIN || value > INT_MAX)
            return 0;
        *static_cast<int *>(target) = (int)value;
        return 1;
    }
    return 0;
}

double libsvm_strtod(const char *text, char **end)
{
    return number_parse(text, end);
}

FILE *libsvm_fopen(const char *name, const char *mode)
{
    if (mode[0] != 'r')
        return file_stream_open(name, mode);
    struct libsvm_input *input = input_current();
    return input != NULL ? input_stream(input) : NULL;
}

char *libsvm_fgets(char *text, int size, FILE *stream)
{
    struct libsvm_input *input = input_of(stream);
    if (input == NULL)
        return fgets(text, size, stream);
    if (size < 1 || input->position == input->length)
        return NULL;
    /* Up to and with the next line end, as much as fits before the zero. */
    size_t left = input->length - input->position;
    size_t span = left < (size_t)size - 1 ? left : (size_t)size - 1;
    const char *start = input->bytes + input->position;
    const char *line_end = static_cast<const char *>(memchr(start, '\n', span));
    size_t count = line_end != NULL ? (size_t)(line_end - start) + 1 : span;
    memcpy(text, start, count);
    text[count] = '\0';
    input->position += count;
    return text;
}

int libsvm_getc(FILE *stream)
{
    struct libsvm_input *input = input_of(stream);
    if (input == NULL)
        return getc(stream);
    if (input->position == input->length)
        return EOF;
    return (unsigned char)input->bytes[input->position++];
}

long libsvm_ftell(FILE *stream)
{
    struct libsvm_input *input = input_of(stream);
    if (input == NULL)
        return ftell(stream);
    return input->position <= (size_t)LONG_MAX ? (long)input->position : -1L;
}

int libsvm_fseek(FILE *stream, long offset, int origin)
{
    struct libsvm_input *input = input_of(stream);
    if (input == NULL)
        return fseek(stream, offset, origin);
    long long base = origin == SEEK_SET   ? 0
                     : origin == SEEK_CUR ? (long long)input->position
                     : origin == SEEK_END ? (long long)input->length
                                          : -1;
    long long position = base + offset;
    if (base < 0 || position < 0 || (unsigned long long)position > input->length)
        return -1;
    input->position = (size_t)position;
    return 0;
}

int libsvm_ferror(FILE *stream)
{
    return input_of(stream) != NULL ? 0 : ferror(stream);
}

int libsvm_fclose(FILE *file)
{
    if (file != NULL && input_of(file) != NULL)
        return 0;
    return fclose(file);
}

namespace {

/* The length of the start of text whose characters are all delimiters
   (delimiting 1) or none of them (delimiting 0): strspn and strcspn for the
   one or two delimiters of libsvm's calls, without the C runtime, whose
   versions in the DLL took a twentieth of a prediction's time. */
size_t delimiter_span(const char *text, const char *delimiters, int delimiting)
{
    size_t length = 0;
    for (; text[length] != '\0'; length++) {
        int is_delimiter = 0;
        for (const char *d = delimiters; *d != '\0' && !is_delimiter; d++)
            is_delimiter = text[length] == *d;
        if (is_delimiter != delimiting)
            break;
    }
    return length;
}

}  // namespace

/* As the C standard describes strtok: the token after any delimiters, cut
   off at the next delimiter, and the rest kept for a null text. */
char *libsvm_strtok(char *text, const char *delimiters)
{
    struct libsvm_input *input = input_current();
    if (text == NULL)
        text = input != NULL ? input->strtok_rest : NULL;
    if (text == NULL)
        return NULL;
    text += delimiter_span(text, delimiters, 1);
    char *rest = text;
    char *token = NULL;
    if (*text != '\0') {
        char *end = text + delimiter_span(text, delimiters, 0);
        rest = *end != '\0' ? end + 1 : end;
        *end = '\0';
        token = text;
    }
    if (input != NULL)
        input->strtok_rest = rest;
    return token;
}
