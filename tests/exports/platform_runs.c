/*
 * The same runs on every platform: training and prediction runs (run mode
 * 3) on fixed bars, one per scaling method, that between them write every
 * kind of file a run writes.  Built for Linux and for Windows; the Windows
 * build compares its files with those of the Linux build.
 *
 * usage: platform_runs OUTPUT_FOLDER [REFERENCE_FOLDER]
 *
 * Each run writes its files as OUTPUT_FOLDER/<run>.<ext> and its
 * predictions, one "%g" line each, as OUTPUT_FOLDER/<run>.pred.  Given a
 * REFERENCE_FOLDER holding the files of the same runs made elsewhere, it
 * compares them, line ends aside (text files end their lines with CR LF on
 * Windows):
 *
 * - the range, export, report and prediction files must be identical.  The
 *   bars are made with exact arithmetic, the scaling uses only operations
 *   that IEEE 754 rounds exactly (SSE2 on both platforms) and both C
 *   runtimes print by the ISO C rules.  The predictions are labels: the
 *   sign of decision values made with exp, which the two C runtimes may
 *   round differently in the last bit.  That moves a decision value by
 *   about 1e-16 of its size, which could only change a label for a bar that
 *   close to a class boundary; these bars have none, so the labels must
 *   agree exactly.
 * - the model files must hold the same lines and words, and each number
 *   must agree with its twin to a relative 1e-9 (the same last-bit
 *   allowance for exp during training).
 * - the statistics files (".scl") must be identical too: their numbers are
 *   exact and their fingerprint is that of the model file, line ends
 *   aside.  Only where the two model files differ in a last bit may the
 *   fingerprints differ.
 *
 * Prints each difference and returns 1 if there is any, 2 if a run or a
 * file failed, 0 otherwise.
 */
#include "barsvm.h"
#include "walk_bars.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <direct.h>
#define make_folder(path) _mkdir(path)
#else
#include <sys/stat.h>
#define make_folder(path) mkdir(path, 0777)
#endif

enum { HISTORY_BARS = 500, PREDICT_BARS = 60, PREDICTIONS = PREDICT_BARS - 2 };
enum { EXTENSIONS_MAX = 7 };

static const struct platform_run {
    const char *name;
    int scaling_method, export_format, extra_output;
    double svm_gamma;
    const char *extensions[EXTENSIONS_MAX]; /* the files compared */
} runs[] = {
    {"standardised", 1, 3, 2, 0.0, {".rg1", ".rg2", ".mod", ".trn", ".tst", ".pred"}},
    {"training_statistics", 2, 2, 2, 0.0, {".rg1", ".rg2", ".mod", ".scl", ".csv", ".pred"}},
    {"range", 3, 1, 1, 0.5, {".mod", ".csv", ".out", ".pred"}},
    {"training_range", 4, 3, 2, 0.0,
     {".rg1", ".rg2", ".mod", ".scl", ".trn", ".tst", ".pred"}},
};

static void path_make(char *path, size_t size, const char *folder, const char *run,
                      const char *extension)
{
    snprintf(path, size, "%s/%s%s", folder, run, extension);
}

/* Run r into folder; 0, or -1 after saying what failed. */
static int run_write(const struct walk_bars *b, const struct platform_run *r,
                     const char *folder)
{
    char base_name[512], path[520];
    double predictions[PREDICTIONS];
    path_make(base_name, sizeof base_name, folder, r->name, "");
    int result = Example5(b->stamp, b->entry, b->low, b->high, b->series[0], b->series[1],
                          b->series[2], b->series[3], b->series[4], b->series[5],
                          b->series[6], b->series[7], b->series[8], HISTORY_BARS,
                          PREDICT_BARS, 10, 8, 8, 0.0001, 2, base_name, 100.0, r->svm_gamma,
                          predictions, r->export_format, r->scaling_method,
                          BARSVM_TRAIN_AND_PREDICT, r->extra_output);
    if (result != 0) {
        printf("run %s: Example5 returned %d\n", r->name, result);
        return -1;
    }
    path_make(path, sizeof path, folder, r->name, ".pred");
    FILE *file = fopen(path, "w");
    if (file == NULL) {
        printf("can't open file %s\n", path);
        return -1;
    }
    for (int j = 0; j < PREDICTIONS; j++)
        fprintf(file, "%g\n", predictions[j]);
    fclose(file);
    return 0;
}

/* The whole file at path with every CR before an LF removed, or null. */
static char *text_read(const char *path)
{
    FILE *file = fopen(path, "rb");
    if (file == NULL)
        return NULL;
    size_t size = 0, capacity = 4096;
    char *text = malloc(capacity + 1);
    int c;
    while (text != NULL && (c = fgetc(file)) != EOF) {
        if (size == capacity) {
            char *larger = realloc(text, 2 * capacity + 1);
            if (larger == NULL) {
                free(text);
                text = NULL;
                break;
            }
            text = larger;
            capacity *= 2;
        }
        if (c == '\n' && size > 0 && text[size - 1] == '\r')
            size--;
        text[size++] = (char)c;
    }
    fclose(file);
    if (text != NULL)
        text[size] = '\0';
    return text;
}

/* The line number of offset in text. */
static int line_of(const char *text, size_t offset)
{
    int line = 1;
    for (size_t i = 0; i < offset; i++)
        line += text[i] == '\n';
    return line;
}

/* The next word at *at: a run of characters other than space and LF, or a
   single LF.  Returns its length, 0 at the end of the text. */
static size_t word_next(const char *text, size_t *at)
{
    while (text[*at] == ' ')
        (*at)++;
    if (text[*at] == '\n')
        return 1;
    size_t length = 0;
    while (text[*at + length] != '\0' && text[*at + length] != ' ' &&
           text[*at + length] != '\n')
        length++;
    return length;
}

/* Two model words agree when equal, or when they are numbers, each
   perhaps after an "index:" that both share, within a relative 1e-9. */
static int model_words_agree(const char *a, size_t a_length, const char *b, size_t b_length)
{
    if (a_length == b_length && memcmp(a, b, a_length) == 0)
        return 1;
    char x[64], y[64];
    if (a_length >= sizeof x || b_length >= sizeof y)
        return 0;
    memcpy(x, a, a_length);
    x[a_length] = '\0';
    memcpy(y, b, b_length);
    y[b_length] = '\0';
    const char *x_number = strchr(x, ':'), *y_number = strchr(y, ':');
    if ((x_number == NULL) != (y_number == NULL))
        return 0;
    if (x_number != NULL && (x_number - x != y_number - y || memcmp(x, y, x_number - x) != 0))
        return 0;
    x_number = x_number != NULL ? x_number + 1 : x;
    y_number = y_number != NULL ? y_number + 1 : y;
    char *x_end, *y_end;
    double u = strtod(x_number, &x_end), v = strtod(y_number, &y_end);
    if (x_end == x_number || *x_end != '\0' || y_end == y_number || *y_end != '\0')
        return 0;
    return fabs(u - v) <= 1e-9 * fmax(fabs(u), fabs(v));
}

/* Overwrites the fingerprint of a statistics file's model line with
   zeros. */
static void fingerprint_blank(char *text)
{
    char *line = strstr(text, "\nmodel ");
    if (line != NULL)
        for (char *digit = line + 7; *digit != '\0' && *digit != '\n'; digit++)
            *digit = '0';
}

/* 1 when the model files of run in both folders hold the same text. */
static int models_identical(const char *folder, const char *reference_folder, const char *run)
{
    char path[520], reference_path[520];
    path_make(path, sizeof path, folder, run, ".mod");
    path_make(reference_path, sizeof reference_path, reference_folder, run, ".mod");
    char *text = text_read(path), *reference = text_read(reference_path);
    int identical = text != NULL && reference != NULL && strcmp(text, reference) == 0;
    free(text);
    free(reference);
    return identical;
}

/* Compares the file of run r with extension ext in both folders; 0 when
   they agree, else 1 after printing the first difference. */
static int file_compare(const char *folder, const char *reference_folder, const char *run,
                        const char *extension)
{
    char path[520], reference_path[520];
    path_make(path, sizeof path, folder, run, extension);
    path_make(reference_path, sizeof reference_path, reference_folder, run, extension);
    char *text = text_read(path), *reference = text_read(reference_path);
    int differs = 0;
    if (text == NULL || reference == NULL) {
        printf("%s: can't read %s\n", run, text == NULL ? path : reference_path);
        differs = 1;
    } else if (strcmp(extension, ".mod") != 0) {
        if (strcmp(extension, ".scl") == 0 && !models_identical(folder, reference_folder, run)) {
            fingerprint_blank(text);
            fingerprint_blank(reference);
        }
        size_t i = 0;
        while (text[i] != '\0' && text[i] == reference[i])
            i++;
        if (text[i] != reference[i]) {
            printf("%s%s differs from the reference in line %d\n", run, extension,
                   line_of(text, i));
            differs = 1;
        }
    } else {
        size_t i = 0, k = 0;
        for (;;) {
            size_t length = word_next(text, &i), reference_length = word_next(reference, &k);
            if (length == 0 && reference_length == 0)
                break;
            if (!model_words_agree(text + i, length, reference + k, reference_length)) {
                printf("%s.mod differs from the reference in line %d: \"%.*s\", not \"%.*s\"\n",
                       run, line_of(text, i), (int)length, text + i, (int)reference_length,
                       reference + k);
                differs = 1;
                break;
            }
            i += length;
            k += reference_length;
        }
    }
    free(text);
    free(reference);
    return differs;
}

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: platform_runs OUTPUT_FOLDER [REFERENCE_FOLDER]\n");
        return 2;
    }
    const char *folder = argv[1];
    make_folder(folder);
    static struct walk_bars bars;
    walk_bars_make(&bars, HISTORY_BARS, 20261222u);

    const int run_count = (int)(sizeof runs / sizeof runs[0]);
    for (int r = 0; r < run_count; r++)
        if (run_write(&bars, &runs[r], folder) != 0)
            return 2;
    if (argc == 2) {
        printf("%d runs written, nothing to compare with\n", run_count);
        return 0;
    }

    int differences = 0, files = 0;
    for (int r = 0; r < run_count; r++)
        for (int e = 0; e < EXTENSIONS_MAX && runs[r].extensions[e] != NULL; e++, files++)
            differences += file_compare(folder, argv[2], runs[r].name, runs[r].extensions[e]);
    printf("%d of %d files differ from the reference\n", differences, files);
    return differences != 0;
}
