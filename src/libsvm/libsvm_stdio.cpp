#include "libsvm/libsvm_stdio.h"

#include "platform/platform.h"

#include <stddef.h>
#include <string.h>

namespace {

struct thread_value current_input = THREAD_VALUE_INIT;

struct libsvm_input *input_current(void)
{
    return static_cast<struct libsvm_input *>(thread_value_get(&current_input));
}

}  // namespace

int libsvm_input_set(struct libsvm_input *input, struct libsvm_input **before)
{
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

FILE *libsvm_fopen(const char *name, const char *mode)
{
    if (mode[0] != 'r')
        return file_stream_open(name, mode);
    struct libsvm_input *input = input_current();
    return input != NULL ? input->stream : NULL;
}

int libsvm_fclose(FILE *file)
{
    struct libsvm_input *input = input_current();
    if (file != NULL && input != NULL && file == input->stream)
        return 0;
    return fclose(file);
}

/* As the C standard describes strtok: the token after any delimiters, cut
   off at the next delimiter, and the rest kept for a null text. */
char *libsvm_strtok(char *text, const char *delimiters)
{
    struct libsvm_input *input = input_current();
    if (text == NULL)
        text = input != NULL ? input->strtok_rest : NULL;
    if (text == NULL)
        return NULL;
    text += strspn(text, delimiters);
    char *rest = text;
    char *token = NULL;
    if (*text != '\0') {
        char *end = text + strcspn(text, delimiters);
        rest = *end != '\0' ? end + 1 : end;
        *end = '\0';
        token = text;
    }
    if (input != NULL)
        input->strtok_rest = rest;
    return token;
}
